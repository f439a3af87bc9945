// Login by device, the user name, the first cards and the switches of the server config file.
#include <set>

#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// Element 0 names the device and element 5 comes back as the player's bundle_id. Tests that need
// another player copy this payload and change only element 0.
const Payload kDevice = {"device-1", "Desktop PC", "Linux 6", "en", "com.kestrum.orvanta", "1.0.0", ""};

class LoginTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so it has to be asked
        // for here, or the server would start for a test that will not run. A fatal failure in
        // SetUp also keeps the test body from running, so the bodies can rely on a started server.
        if (IsSkipped()) return;
        ASSERT_TRUE(server.start());
    }
    // Declared before client, which takes it in its constructor: members are built in order of
    // declaration and destroyed in reverse, so the server is there for the client's whole life.
    TestServer server{"login"};
    Client client{server};
};

TEST_P(LoginTest, aNewDeviceGetsAFreshPlayerAndEveryPacketOfTheLoginAnswer) {
    Answer login = client.send(Endpoint::kLoginUser, kDevice);
    ASSERT_EQ(login.status(), 0) << login.body;
    UserPacket* user = login.user();
    ASSERT_NE(user, nullptr);
    EXPECT_GT(user->user_id, 0);
    EXPECT_EQ(user->got_first_dragon, 0);
    EXPECT_EQ(user->user_name, "");
    EXPECT_EQ(user->level, 1);
    EXPECT_EQ(user->energy_point, 30);
    EXPECT_EQ(user->battle_point, 3);
    // Seconds until the bar is full, so the full bar of 30 gives 0. In MissionTest three missing
    // points, at 300 seconds each, give 900.
    EXPECT_EQ(user->energy_time, 0);
    EXPECT_EQ(user->slot_size, 1);
    EXPECT_EQ(user->card_limit, 30);
    EXPECT_EQ(user->need_exp, 30);  // read only from a JSON number
    EXPECT_GT(user->coins, 0);
    EXPECT_GT(user->cash, 0);
    EXPECT_FALSE(user->user_code.empty());
    EXPECT_FALSE(user->update_date.empty());
    EXPECT_EQ(user->bundle_id, "com.kestrum.orvanta");

    DragonListPacket* cards = login.cards();
    // A player without cards still gets the card packet, only with an empty list; null would mean
    // that the packet itself was left out.
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->list.size(), 0u);
    EnhanceListPacket* enhance = login.get<EnhanceListPacket>("ENHANCE_PACKET");
    ASSERT_NE(enhance, nullptr);
    ASSERT_GT(enhance->list.size(), 0u);
    EnhancePacket* row = enhance->list.at(0);
    EXPECT_EQ(row->rank, 1);
    EXPECT_EQ(row->enhance_count, 1);
    EXPECT_GT(row->enhance_probability, 0.0);
    EXPECT_GT(row->enhance_scale, 1.0);
    RewardPacket* reward = login.get<RewardPacket>("REWARD_PACKET");
    ASSERT_NE(reward, nullptr);  // always sent, so a returning player's login always moves on
    EXPECT_EQ(reward->has_reward, 0);
    EXPECT_NE(login.get<ReviewPacket>("REVIEW_PACKET"), nullptr);
    EXPECT_NE(login.get<EventListPacket>("EVENT_PACKET"), nullptr);
    EXPECT_NE(login.get<PromotionListPacket>("PROMOTION_PACKET"), nullptr);
}

TEST_P(LoginTest, theSameDeviceComesBackAsTheSamePlayerAndAnotherDeviceDoesNot) {
    int first = client.send(Endpoint::kLoginUser, kDevice).user()->user_id;
    EXPECT_EQ(client.send(Endpoint::kLoginUser, kDevice).user()->user_id, first);
    Payload other = kDevice;
    other[0] = "device-2";
    EXPECT_NE(client.send(Endpoint::kLoginUser, other).user()->user_id, first);
}

TEST_P(LoginTest, aRefusedNameGetsStatusTwoWithAMessageAndChangesNothing) {
    // Made first so that the name is in use. The last case below asks for it in lower case, so the
    // check for taken names has to ignore case.
    client.newPlayer("device-taken", "Emberlord");
    int userId = client.send(Endpoint::kLoginUser, kDevice).user()->user_id;
    struct Case {
        const char* name;
        const char* message;
    };
    // Each row breaks one rule: nothing at all, four spaces that count as nothing, a name one over
    // the limit (8 letters, a space and 4 letters make 13) and a name in use.
    const Case cases[] = {
        {"", "Please enter a user name."},
        {"    ", "Please enter a user name."},
        {"Thirteen char", "User name must be 12 characters or less."},
        {"emberlord", "This user name is already taken."},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, and after the login that writes the player, so a difference
        // points at this one request.
        std::string before = snapshot(server.db());
        Answer answer = client.send(Endpoint::kCheckUserName, {userId, c.name});
        EXPECT_EQ(answer.status(), 2) << c.name;
        EXPECT_EQ(answer.message(), c.message) << c.name;
        EXPECT_EQ(answer.user(), nullptr) << c.name;
        EXPECT_EQ(snapshot(server.db()), before) << c.name;
    }
}

TEST_P(LoginTest, anAcceptedNameKeepsItsSpacesAndDealsTheFirstCards) {
    int userId = client.send(Endpoint::kLoginUser, kDevice).user()->user_id;
    // The name is what brings the cards: the login before it has none to show. got_first_dragon
    // stays 0 until the kCheckNewDragon request further down.
    Answer named = client.send(Endpoint::kCheckUserName, {userId, "Red Dragon"});
    ASSERT_EQ(named.status(), 0) << named.body;
    EXPECT_EQ(named.user()->user_name, "Red Dragon");
    EXPECT_EQ(named.user()->got_first_dragon, 0);
    DragonListPacket* cards = named.cards();
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->list.size(), 3u);
    // A set drops repeats, so slot numbers 1, 0 and 0 give {0, 1}. Slot 0 means that the card is
    // outside the deck.
    std::set<int> slots;
    for (size_t i = 0; i < cards->list.size(); ++i) {
        DragonPacket* card = cards->list.at(i);
        EXPECT_GT(card->id, 0);
        EXPECT_GE(card->dragon_id, 1010);
        EXPECT_FALSE(card->name.empty());
        EXPECT_GE(card->start_rank, 1);
        EXPECT_LE(card->start_rank, 2);
        EXPECT_EQ(card->level, 1);
        EXPECT_EQ(card->skill_level, 1);
        EXPECT_GT(card->skill_per, 0.0);
        EXPECT_GT(card->getCurrentSTR(), 0);
        EXPECT_GT(card->value, 0);
        EXPECT_DOUBLE_EQ(card->enhance_ratio, 1.0);
        slots.insert(card->slot_num);
    }
    EXPECT_EQ(slots, (std::set<int>{0, 1}));  // one card in the first slot

    // This request, not the naming, ends the choice of a name: once got_first_dragon is set, a new
    // name gets status 2. Before that a second name is still answered with the cards, as "Tester2"
    // shows in the starting profile test.
    Answer first = client.send(Endpoint::kCheckNewDragon, {userId});
    ASSERT_EQ(first.status(), 0);
    EXPECT_EQ(first.user()->got_first_dragon, 1);
    EXPECT_EQ(client.send(Endpoint::kCheckUserName, {userId, "Blue Dragon"}).status(), 2);
    // A login now brings the same cards.
    EXPECT_EQ(client.send(Endpoint::kLoginUser, kDevice).cards()->list.size(), 3u);
}

TEST_P(LoginTest, aMissingOrUnknownPlayerIsRefusedWithoutAnAnswerPacket) {
    // An id that belongs to no player gets status 1. The known player below gets status 2 and a
    // message, because only the naming that deals the cards is still to come.
    Answer unknown = client.send(Endpoint::kCheckNewDragon, {999});
    EXPECT_EQ(unknown.status(), 1);
    EXPECT_EQ(unknown.user(), nullptr);
    // A player who has no card yet cannot take the first cards.
    int userId = client.send(Endpoint::kLoginUser, kDevice).user()->user_id;
    Answer early = client.send(Endpoint::kCheckNewDragon, {userId});
    EXPECT_EQ(early.status(), 2);
    EXPECT_FALSE(early.message().empty());
}

TEST_P(LoginTest, theReviewRequestSetsTheReviewFlag) {
    int userId = client.newPlayer("device-review", "Reviewer");
    EXPECT_EQ(client.send(Endpoint::kGetUserPacket, {userId}).user()->review, 0);
    ASSERT_EQ(client.send(Endpoint::kUpdateUserReview, {userId}).status(), 0);
    EXPECT_EQ(client.send(Endpoint::kGetUserPacket, {userId}).user()->review, 1);
}

// The same fixture under a second suite name, for the tests that write the config file. A
// parameterized suite needs its own instantiation, hence its own line at the end of the file.
class ConfigTest : public LoginTest {};

TEST_P(ConfigTest, maintenanceAndUpdateNoticesFollowTheConfigFile) {
    struct Case {
        const char* config;
        bool maintenance;
        bool update;
        int force;
    };
    // The request carries no client version, so in these rows the update notice follows from the
    // file alone; force true or false arrives as 1 or 0.
    const Case cases[] = {
        {R"({})", false, false, 0},
        {R"({"maintenance":{"enabled":true,"notice":"Back at noon"}})", true, false, 0},
        {R"({"update":{"enabled":true,"version":"2.0.0","force":true,"notice":"Update now","url":"u"}})",
         false, true, 1},
        {R"({"update":{"enabled":true,"version":"1.5.0","force":false,"notice":"New version","url":"u"}})",
         false, true, 0},
    };
    for (const Case& c : cases) {
        // Rewritten while the server runs: the next request has to follow the new file without a
        // restart. Nothing of the case before may be left over, so the maintenance notice of the
        // second row must be gone in the third.
        server.writeConfig(c.config);
        Answer answer = client.send(Endpoint::kCheckMaintenanceData, {});
        ASSERT_EQ(answer.status(), 0) << c.config;
        // A notice that is switched off has no packet at all, and get returns null for it. The
        // status is 0 even during maintenance, so it does not tell the cases apart.
        MaintenancePacket* maintenance = answer.get<MaintenancePacket>("MAINTENANCE");
        UpdatePacket* update = answer.get<UpdatePacket>("UPDATE_PACKET");
        EXPECT_EQ(maintenance != nullptr, c.maintenance) << c.config;
        EXPECT_EQ(update != nullptr, c.update) << c.config;
        if (maintenance) {
            EXPECT_EQ(maintenance->notice, "Back at noon");
        }
        if (update) {
            EXPECT_EQ(update->force_upgrade, c.force);
            EXPECT_FALSE(update->version.empty());
            EXPECT_EQ(update->url, "u");
        }
    }
}

// A number past the range of a double reads as infinity, which JSON cannot carry: the answer stays JSON.
TEST_P(ConfigTest, aButtonPositionPastTheRangeOfADoubleIsSentAsZero) {
    // The largest double is about 1.8e308, so both numbers of the first position are out of range,
    // one with each sign. The second position shows that they do not cost the rest of the list.
    server.writeConfig(R"({"events":[{"id":1,"button_position":[{"x":8e308,"y":-8e308},{"x":3,"y":4}]}]})");
    Answer login = client.send(Endpoint::kLoginUser, kDevice);
    ASSERT_EQ(login.status(), 0) << login.body;
    EventListPacket* events = login.get<EventListPacket>("EVENT_PACKET");
    ASSERT_EQ(events->list.size(), 1u);
    const auto& positions = events->list.at(0)->button_position;
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0].x, 0.0f);
    EXPECT_EQ(positions[0].y, 0.0f);
    EXPECT_EQ(positions[1].x, 3.0f);
}

TEST_P(ConfigTest, eventsPromotionsReviewAndNoticesReachTheLoginAndTheLobbyChecks) {
    // All sections stand in one file, so a single login has to carry them together. The numbers
    // differ from each other, so a field filled from the wrong key shows up.
    server.writeConfig(R"({
      "events":[{"id":7,"event_type":"Summon","event_count":3,"open_probability":25,"picture":"http://x/e.png",
                 "product_id":["p.one","p.two"],"button_position":[{"x":100,"y":50.5},{"x":300,"y":50}],
                 "button_name":["A","B"]}],
      "promotions":[{"picture":"http://x/p.png","open_probability":40,"url":"http://x/go",
                     "promotion_game_id":"200000002"}],
      "review":{"enabled":true,"for_open":30,"notice":"Rate us","url":"http://x/review"},
      "notices":[{"id":"hello","comment":"Welcome to the arena"}]})");
    Answer login = client.send(Endpoint::kLoginUser, kDevice);
    ASSERT_EQ(login.status(), 0);
    EventListPacket* events = login.get<EventListPacket>("EVENT_PACKET");
    ASSERT_EQ(events->list.size(), 1u);
    EventPacket* event = events->list.at(0);
    EXPECT_EQ(event->id, 7);
    EXPECT_EQ(event->event_type, "Summon");
    EXPECT_EQ(event->event_count, 3);
    EXPECT_EQ(event->open_probability, 25);
    EXPECT_EQ(event->product_id, (std::vector<std::string>{"p.one", "p.two"}));
    ASSERT_EQ(event->button_position.size(), 2u);
    EXPECT_FLOAT_EQ(event->button_position[0].y, 50.5f);
    EXPECT_EQ(event->button_name.size(), 2u);
    PromotionListPacket* promotions = login.get<PromotionListPacket>("PROMOTION_PACKET");
    ASSERT_EQ(promotions->list.size(), 1u);
    EXPECT_EQ(promotions->list.at(0)->open_probability, 40);
    EXPECT_EQ(promotions->list.at(0)->promotion_game_id, "200000002");
    ReviewPacket* review = login.get<ReviewPacket>("REVIEW_PACKET");
    EXPECT_EQ(review->review_status, 1);  // read only from a JSON number
    EXPECT_EQ(review->review_for_open, 30);
    EXPECT_EQ(review->review_url, "http://x/review");
    EXPECT_EQ(login.user()->news_count, 1);  // the notice, read only from a JSON number

    EXPECT_EQ(client.send(Endpoint::kCheckEvent, {}).get<EventListPacket>("EVENT_PACKET")->list.size(), 1u);
    EXPECT_EQ(
        client.send(Endpoint::kCheckPromotion, {}).get<PromotionListPacket>("PROMOTION_PACKET")->list.size(),
        1u);
    // Delivered once: deleting the notice does not bring it back at the next login.
    int userId = login.user()->user_id;
    // The Answer is held in a variable so that it outlives the news pointer, which is read again
    // for the delete. The request also has an effect: news_count is 1 at the login before it and 0
    // at the reload after it.
    Answer newsAnswer = client.send(Endpoint::kGetUserNews, {userId});
    NewsList* news = newsAnswer.get<NewsList>("NEWS_LIST");
    ASSERT_EQ(news->list.size(), 1u);
    EXPECT_EQ(news->list.at(0)->opponent_id, 0);
    EXPECT_EQ(news->list.at(0)->comment, "Welcome to the arena");
    // Opened, it stays in the list but no longer counts, so the lobby does not open the news by itself.
    EXPECT_EQ(client.send(Endpoint::kUserReload, {userId}).user()->news_count, 0);
    EXPECT_EQ(client.send(Endpoint::kGetUserNews, {userId}).get<NewsList>("NEWS_LIST")->list.size(), 1u);
    // Deletes by the id of the player's own entry, not by the "hello" of the config file. The file
    // still holds the notice at the login that follows, which gives the 0 there its meaning.
    ASSERT_EQ(client.send(Endpoint::kDeleteUserNews, {userId, news->list.at(0)->id}).status(), 0);
    EXPECT_EQ(client.send(Endpoint::kLoginUser, kDevice).user()->news_count, 0);
}

TEST_P(ConfigTest, theLoginRewardIsOfferedAndCreditedOncePerPlayer) {
    server.writeConfig(
        R"({"login_reward":{"enabled":true,"id":"gift1","description":"Five gems","coins":100,"gems":5}})");
    Answer login = client.send(Endpoint::kLoginUser, kDevice);
    RewardPacket* reward = login.get<RewardPacket>("REWARD_PACKET");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->has_reward, 1);
    EXPECT_EQ(reward->description, "Five gems");
    int userId = login.user()->user_id;
    // Read before the claim because the check is a difference: gems are paid into cash, so a
    // reward of 5 gems must give cash + 5.
    int cash = login.user()->cash;
    Answer claim =
        client.send(Endpoint::kSetRewardFromGame, {userId, 1, "1.0.0", "en", "com.kestrum.orvanta"});
    ASSERT_EQ(claim.status(), 0) << claim.body;
    EXPECT_EQ(claim.user()->cash, cash + 5);
    // Taken after the first claim, so it shows that the repeat pays nothing. The login at the end
    // must say has_reward 0 although the config file still offers gift1.
    std::string before = snapshot(server.db());
    EXPECT_NE(
        client.send(Endpoint::kSetRewardFromGame, {userId, 1, "1.0.0", "en", "com.kestrum.orvanta"}).status(),
        0);
    EXPECT_EQ(snapshot(server.db()), before);
    EXPECT_EQ(client.send(Endpoint::kLoginUser, kDevice).get<RewardPacket>("REWARD_PACKET")->has_reward, 0);
}

TEST_P(ConfigTest, aStartingProfileShapesNewPlayersOnlyAndDealsItsExtraCardsWithTheFirstOnes) {
    int before = client.newPlayer("device-early", "Early");
    server.writeConfig(R"({"starting_profile":{"level":12,"exp":40,"coins":90000,"gems":60,
      "chips":{"bronze":4,"silver":3,"gold":2},
      "potions":{"combine":30,"evolve":20,"enhance":25,"energy":6,"battle":5},
      "extra_cards":[{"rank":3,"count":2},{"dragon_id":1011,"count":2},{"dragon_id":99999,"rank":1}]}})");
    Answer login = client.send(Endpoint::kLoginUser, kDevice);
    ASSERT_EQ(login.status(), 0) << login.body;
    UserPacket* user = login.user();
    EXPECT_EQ(user->level, 12);
    // init_exp is the experience inside the current level, which is where the profile's exp of 40
    // goes; the running total is a separate field, exp.
    EXPECT_EQ(user->init_exp, 40);
    EXPECT_EQ(user->coins, 90000);
    EXPECT_EQ(user->cash, 60);
    // Items 1 to 3 are the combine, evolve and enhance potions, 4 to 6 the bronze, silver and gold
    // chips, 7 and 8 the energy and battle potions. The eight numbers all differ, so two swapped
    // fields would fail.
    EXPECT_EQ((std::vector<int>{user->item_1, user->item_2, user->item_3, user->item_4, user->item_5,
                                user->item_6, user->item_7, user->item_8}),
              (std::vector<int>{30, 20, 25, 4, 3, 2, 6, 5}));
    EXPECT_EQ(user->slot_size, 3);  // the profile's level opens its slots and card room
    EXPECT_EQ(user->card_limit, 40);
    EXPECT_EQ(login.cards()->list.size(), 0u);  // cards still come with the name, as for everyone

    int userId = user->user_id;
    Answer named = client.send(Endpoint::kCheckUserName, {userId, "Tester"});
    ASSERT_EQ(named.status(), 0) << named.body;
    DragonListPacket* cards = named.cards();
    // The extras are 2 cards of rank 3, 2 of dragon 1011 and 1 for the last entry, which gives no
    // count.
    ASSERT_EQ(cards->list.size(), 3u + 5u);
    int inSlots = 0, rare = 0, family101 = 0;
    for (DragonPacket* card : cards->list) {
        inSlots += card->slot_num != 0;
        rare += card->start_rank == 3;
        family101 += card->dragon_id == 1011;
    }
    EXPECT_EQ(inSlots, 1);  // the extra cards wait outside the deck
    EXPECT_EQ(rare, 2);
    EXPECT_EQ(family101, 2);
    // A name chosen again deals nothing more.
    EXPECT_EQ(client.send(Endpoint::kCheckUserName, {userId, "Tester2"}).cards()->list.size(), 8u);

    // The player made before the profile keeps what they had; an empty profile is the game's own start.
    EXPECT_EQ(client.send(Endpoint::kUserReload, {before}).user()->coins, 3000);
    server.writeConfig(R"({"starting_profile":{"level":500,"exp":100000,"coins":-5}})");
    // A profile acts only when a player is made, so this needs a device that has not logged in
    // before.
    Payload other = kDevice;
    other[0] = "device-clamped";
    Answer clampedLogin = client.send(Endpoint::kLoginUser, other);
    UserPacket* clamped = clampedLogin.user();
    // Values out of range are cut, not refused: level 500 becomes 99, the experience ends below
    // need_exp and -5 coins become 0.
    EXPECT_EQ(clamped->level, 99);
    EXPECT_LT(clamped->init_exp, clamped->need_exp);
    EXPECT_EQ(clamped->coins, 0);
    // This profile names no potions, so the count is the game's own start and not 0.
    EXPECT_EQ(clamped->item_1, 3);
}

SERVER_TEST_ON_EVERY_BACKEND(LoginTest);
SERVER_TEST_ON_EVERY_BACKEND(ConfigTest);

}  // namespace
}  // namespace servertest
