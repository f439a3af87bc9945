// The promotion server's four endpoints, and the device reports of the game server (push token, badge count).
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// The two ids match the entries of the config written in SetUp. The tests send kOurGame as the
// game that asks and kOtherGame as the one being promoted.
const char* const kOurGame = "100000001";
const char* const kOtherGame = "200000002";

class PromotionTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // GTEST_SKIP in the base SetUp leaves only that function. Without this check the set-up
        // would go on to start a PostgreSQL server with an empty connection string.
        if (IsSkipped()) return;
        // In the raw string the JSON holds an escaped backslash and then an n, so the description
        // is a backslash and an n, not a line break. The list test expects those two characters
        // unchanged.
        server.writeConfig(R"({"promotion_reward":{"coins":0,"gems":10},"promotion_games":[
          {"game_id":"200000002","game_title":"Skyforge","icon_url":"http://x/i.png","download_url":"http://x/d",
           "reward_description":"Get\\n10 gems","url_scheme":"sky://,skyforge://"},
          {"game_id":"100000001","game_title":"Orvanta","icon_url":"","download_url":"","reward_description":"",
           "url_scheme":"orvanta://"}]})");
        ASSERT_TRUE(server.start());
    }

    // The pointers are borrowed from the packets that lastList holds, so use them before the next
    // call, which replaces that answer. Without a GAME_LIST packet the result is an empty vector.
    std::vector<GameData*> games(const std::string& device) {
        Answer answer = client.send(Endpoint::kGetGameList, {device, kOurGame, "android", "en"});
        EXPECT_EQ(answer.status(), 0);
        lastList = std::move(answer);
        std::vector<GameData*> out;
        auto* list = lastList.get<GameList>("GAME_LIST");
        for (size_t i = 0; list && i < list->list.size(); ++i) out.push_back(list->list.at(i));
        return out;
    }

    // Declared before the client, which keeps a reference to it; members are built in this order
    // and destroyed in reverse.
    TestServer server{"promotion"};
    Client client{server};
    Answer lastList;
};

TEST_P(PromotionTest, theGameListShowsTheOtherGamesAndWhichAreInstalled) {
    std::vector<GameData*> list = games("phone-1");
    ASSERT_EQ(list.size(), 1u);  // not the game that asks
    EXPECT_EQ(list[0]->game_id, kOtherGame);
    EXPECT_EQ(list[0]->game_title, "Skyforge");
    EXPECT_EQ(list[0]->url_scheme, "sky://,skyforge://");
    EXPECT_EQ(list[0]->reward_description, "Get\\n10 gems");
    EXPECT_FALSE(list[0]->isInstalled);
    ASSERT_EQ(client.send(Endpoint::kSetUserGame, {"phone-1", kOtherGame}).status(), 0);
    EXPECT_TRUE(games("phone-1")[0]->isInstalled);  // read only from a JSON boolean
    // The install was reported for phone-1 only, so another device must still see the game as not
    // installed.
    EXPECT_FALSE(games("phone-2")[0]->isInstalled);
}

TEST_P(PromotionTest, installingAPromotedGamePaysTheRewardOnce) {
    int userId = client.newPlayer("phone-1", "Promoted");
    // The balance is read after newPlayer has finished, so the checks below measure the reward
    // alone, whatever a new player starts with.
    int cash = client.send(Endpoint::kUserReload, {userId}).user()->cash;
    // Taken before the refused check: status 1 must come with no change in any table.
    std::string before = snapshot(server.db());
    EXPECT_EQ(client.send(Endpoint::kCheckGameReward, {"phone-1", kOurGame}).status(), 1);  // nothing due yet
    EXPECT_EQ(snapshot(server.db()), before);

    // Sent from the lobby's promotion and from the game list alike: one click either way.
    ASSERT_EQ(client.send(Endpoint::kSetPromotionGameFromLobby, {"phone-1", kOtherGame, kOurGame}).status(),
              0);
    // This repeats the click for the same device and pair of games. If it counted twice, the 10
    // gems of the config could be paid twice and the balance would end at cash + 20.
    ASSERT_EQ(
        client.send(Endpoint::kSetPromotionGameFromGameList, {"phone-1", kOtherGame, kOurGame}).status(), 0);
    // Not installed yet.
    EXPECT_EQ(client.send(Endpoint::kCheckGameReward, {"phone-1", kOurGame}).status(), 1);
    ASSERT_EQ(client.send(Endpoint::kSetUserGame, {"phone-1", kOtherGame}).status(), 0);
    Answer reward = client.send(Endpoint::kCheckGameReward, {"phone-1", kOurGame});
    ASSERT_EQ(reward.status(), 0) << reward.body;
    // A fatal check, because the next line dereferences the user packet.
    ASSERT_NE(reward.user(), nullptr);
    EXPECT_EQ(reward.user()->cash, cash + 10);
    EXPECT_EQ(client.send(Endpoint::kCheckGameReward, {"phone-1", kOurGame}).status(), 1);
    // A separate read of the user shows that the 10 gems were stored once, and not just reported
    // in the reward answer.
    EXPECT_EQ(client.send(Endpoint::kGetUserPacket, {userId}).user()->cash, cash + 10);
}

TEST_P(PromotionTest, aDeviceIdentifierWithBlanksIsOneDeviceWhetherARequestStripsOrNot) {
    // The login and the reward check strip blanks from their payload, the game list and its install button
    // do not.
    int userId = client.newPlayer("my phone", "Blanks");
    ASSERT_EQ(
        client.send(Endpoint::kSetPromotionGameFromGameList, {"my phone", kOtherGame, kOurGame}).status(), 0);
    ASSERT_EQ(client.send(Endpoint::kSetUserGame, {"my phone", kOtherGame}).status(), 0);
    EXPECT_TRUE(games("my phone")[0]->isInstalled);
    int cash = client.send(Endpoint::kUserReload, {userId}).user()->cash;
    // This request strips the blank, while the install report kept it. The reward is found only if
    // both spellings lead to the same device; otherwise the status would be 1, as for a game not
    // installed.
    Answer reward = client.send(Endpoint::kCheckGameReward, {"my phone", kOurGame});
    ASSERT_EQ(reward.status(), 0) << reward.body;
    EXPECT_EQ(reward.user()->cash, cash + 10);
}

TEST_P(PromotionTest, thePushTokenAndTheBadgeCountAreKeptPerDevice) {
    ASSERT_EQ(
        client.send(Endpoint::kSetApnsToken, {"phone-1", "com.kestrum.orvanta", "en", "1.0.0", "token-1"})
            .status(),
        0);
    // The answer carries no token, so the check reads the devices table directly.
    EXPECT_EQ(queryInt(server.db(), "SELECT COUNT(*) FROM devices WHERE push_token = 'token-1'"), 1);
    // Turning notifications off sends an empty token.
    ASSERT_EQ(
        client.send(Endpoint::kSetApnsToken, {"phone-1", "com.kestrum.orvanta", "en", "1.0.0", ""}).status(),
        0);
    EXPECT_EQ(queryInt(server.db(), "SELECT COUNT(*) FROM devices WHERE push_token = ''"), 1);
    ASSERT_EQ(client.send(Endpoint::kSetBadgeCount, {"phone-1", 4}).status(), 0);
    // The query needs no WHERE, because this test has its own database and reports for phone-1
    // alone.
    EXPECT_EQ(queryInt(server.db(), "SELECT badge_count FROM devices"), 4);
    // A negative count is refused, and the query after it shows that the stored 4 survives.
    EXPECT_EQ(client.send(Endpoint::kSetBadgeCount, {"phone-1", -1}).status(), 1);
    EXPECT_EQ(queryInt(server.db(), "SELECT badge_count FROM devices"), 4);
}

// TEST_P only defines the cases; this line supplies the backends they run with. A new fixture
// needs its own such line.
SERVER_TEST_ON_EVERY_BACKEND(PromotionTest);

}  // namespace
}  // namespace servertest
