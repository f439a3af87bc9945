// The arena: opponent lists, battles for battle points, daily results, streak rewards, news and the black
// list.
#include "tests/server/BattleCheck.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// Plays the arena through the client against a running server, with the outcome of battles fixed
// by the cards written into the database. Each test starts with two players at arena level, weak
// and strong, whose cards make strong the winner. Tests read a player's state with a reload, send
// a request, and compare the packets of the answer with that earlier state. Where a request must
// be refused, most also compare a snapshot of the database from before and after, to show that
// nothing was written. Time passes only when a test advances the server's clock.
class ArenaTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip raised in the base class ends only the base SetUp, so without this return the
        // server would be started for a test that will not run.
        if (IsSkipped()) return;
        ASSERT_TRUE(server.start());
        weak = client.newPlayer("weak", "Weakling");
        strong = client.newPlayer("strong", "Champion");
        // Level 10 is the lowest that opens the arena. The other player gets a different level,
        // 12, which the news test recognises again as the opponent's level.
        setLevel(weak, 10);
        setLevel(strong, 12);
        // The champion's cards are legends at a high level: every battle against them is lost.
        execSql(server.db(),
                "UPDATE cards SET dragon_id = 1032, level = 70, slot_num = id % 3 + 1 WHERE user_id = ?",
                {strong});
    }

    // Writes the level and its matching total experience together, straight into the database, so
    // that the two never disagree.
    void setLevel(int userId, int level) {
        int exp = 0;
        // Going from level l to the next takes 15 * l + 15, so the total is the sum over the
        // levels already passed: 0 for level 1, 660 for level 9, 810 for level 10 and 1155 for
        // level 12.
        for (int l = 1; l < level; ++l) exp += 15 * l + 15;
        execSql(server.db(), "UPDATE users SET level = ?, exp = ? WHERE id = ?", {level, exp, userId});
    }

    // Has to stay above client: members are constructed in the order of declaration, and the
    // client is built from the server.
    TestServer server{"arena"};
    Client client{server};
    int weak = 0;
    int strong = 0;
};

TEST_P(ArenaTest, theListHoldsFiveOpponentsWithDecksTheDailyRecordAndTheNextReward) {
    Answer list = client.send(Endpoint::kGetArenaList, {weak});
    ASSERT_EQ(list.status(), 0) << list.body;
    auto* opponents = list.get<ArenaListPacket>("ARENA_PACKET");
    ASSERT_NE(opponents, nullptr);
    // Fatal, because the comparison at the end of the test indexes five entries.
    ASSERT_EQ(opponents->list.size(), 5u);
    bool champion = false;
    for (size_t i = 0; i < opponents->list.size(); ++i) {
        ArenaPacket* o = opponents->list.at(i);
        EXPECT_NE(o->user_id, weak);
        // Every opponent, generated ones included, must be at least at the level that opens the
        // arena.
        EXPECT_GE(o->level, 10);
        EXPECT_FALSE(o->user_name.empty());
        EXPECT_FALSE(o->ally_code.empty());
        EXPECT_GT(o->dragons.size(), 0u);
        for (size_t c = 0; c < o->dragons.size(); ++c)
            EXPECT_GT(o->dragons.at(c)->level, 1);  // levels as strings
        champion = champion || o->user_id == strong;
    }
    EXPECT_TRUE(champion);  // real players come before generated ones
    auto* revenge = list.get<ArenaListPacket>("REVENGE_PACKET");
    ASSERT_NE(revenge, nullptr);
    EXPECT_EQ(revenge->list.size(), 0u);
    auto* daily = list.get<ArenaDailyPacket>("ARENA_DAILY_PACKET");
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->user_id, weak);
    // Three counters in one check: as none of them can be negative, a sum of 0 means that each is
    // 0.
    EXPECT_EQ(daily->win + daily->lose + daily->win_streak, 0);
    auto* reward = list.get<ArenaRewardPacket>("ARENA_REWARD_PACKET");
    ASSERT_NE(reward, nullptr);
    // With no win yet, the reward on show is the one for a streak of 1, worth 100 coins.
    EXPECT_EQ(reward->win_streak, 1);
    EXPECT_EQ(reward->coins, 100);

    // The same list comes back: generated opponents are kept.
    Answer again = client.send(Endpoint::kGetArenaList, {weak});
    // Compared position by position, so the order has to stay the same as well as the choice of
    // opponents.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(again.get<ArenaListPacket>("ARENA_PACKET")->list.at(i)->user_id,
                  opponents->list.at(i)->user_id);
}

// SetUp leaves the player exactly at the threshold, so one level less is enough to be refused both
// the list and a battle.
TEST_P(ArenaTest, belowLevelTenTheArenaIsClosed) {
    setLevel(weak, 9);
    EXPECT_EQ(client.send(Endpoint::kGetArenaList, {weak}).status(), 1);
    // Taken after the level change and the list request, so that only the refused battle can make
    // a difference.
    std::string before = snapshot(server.db());
    EXPECT_EQ(client.send(Endpoint::kStartBattle, {weak, strong}).status(), 1);
    EXPECT_EQ(snapshot(server.db()), before);
}

TEST_P(ArenaTest, aLostBattleCostsAPointCountsInTheDayAndLetsTheWinnerOntoTheBlackList) {
    // The deck is read before the fight, because checkBattleLog is given the player's cards as
    // they were when the battle began.
    Answer before = client.send(Endpoint::kUserReload, {weak});
    Answer battle = client.send(Endpoint::kStartBattle, {weak, strong});
    ASSERT_EQ(battle.status(), 0) << battle.body;
    auto* fight = battle.get<DoMissionPacket>("DO_MISSION_PACKET");
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->opponent_id, strong);
    EXPECT_EQ(fight->battle_win, 0);
    checkBattleLog(*fight, weak, listOf(before.cards()));
    // One of three points is spent, and the time until the store is full again is 900 seconds for
    // the one missing point.
    EXPECT_EQ(battle.user()->battle_point, 2);
    EXPECT_EQ(battle.user()->battle_time, 900);
    EXPECT_EQ(battle.user()->lose_count, 1);
    auto* daily = battle.get<ArenaDailyPacket>("ARENA_DAILY_PACKET");
    EXPECT_EQ(daily->lose, 1);
    EXPECT_EQ(daily->win_streak, 0);
    EXPECT_NE(battle.get<ArenaRewardPacket>("ARENA_REWARD_PACKET"), nullptr);

    // Only an opponent one lost to goes on the black list, and only once.
    int bystander = client.newPlayer("bystander", "Bystander");
    // Creating the bystander writes to the database, so the snapshot has to come after it.
    std::string unchanged = snapshot(server.db());
    EXPECT_EQ(client.send(Endpoint::kAddUserRevenge, {weak, bystander}).status(), 1);
    EXPECT_EQ(snapshot(server.db()), unchanged);
    Answer listed = client.send(Endpoint::kAddUserRevenge, {weak, strong});
    ASSERT_EQ(listed.status(), 0) << listed.body;
    Answer twice = client.send(Endpoint::kAddUserRevenge, {weak, strong});
    // A repeated entry has its own status, 2 with a message for the player, distinct from the
    // plain refusal with 1.
    EXPECT_EQ(twice.status(), 2);
    EXPECT_FALSE(twice.message().empty());
    Answer list = client.send(Endpoint::kGetArenaList, {weak});
    auto* revenge = list.get<ArenaListPacket>("REVENGE_PACKET");
    ASSERT_EQ(revenge->list.size(), 1u);
    EXPECT_EQ(revenge->list.at(0)->user_id, strong);
    EXPECT_GT(revenge->list.at(0)->dragons.size(), 0u);

    Answer revengeBattle = client.send(Endpoint::kStartRevenge, {weak, strong});
    ASSERT_EQ(revengeBattle.status(), 0);
    // A revenge costs a point like any other battle, which takes the store from 2 to 1. Who wins
    // is not checked here.
    EXPECT_EQ(revengeBattle.user()->battle_point, 1);
    EXPECT_EQ(client.send(Endpoint::kStartRevenge, {weak, bystander}).status(), 1);  // not on the list
}

TEST_P(ArenaTest, aWinRaisesTheStreakPaysTheRewardAndTellsTheLoserWithARevengeOffer) {
    Answer before = client.send(Endpoint::kUserReload, {strong});
    Answer battle = client.send(Endpoint::kStartBattle, {strong, weak});
    ASSERT_EQ(battle.status(), 0) << battle.body;
    auto* fight = battle.get<DoMissionPacket>("DO_MISSION_PACKET");
    EXPECT_EQ(fight->battle_win, 1);
    checkBattleLog(*fight, strong, listOf(before.cards()));
    auto* daily = battle.get<ArenaDailyPacket>("ARENA_DAILY_PACKET");
    auto* reward = battle.get<ArenaRewardPacket>("ARENA_REWARD_PACKET");
    EXPECT_EQ(daily->win, 1);
    EXPECT_EQ(daily->win_streak, 1);
    EXPECT_EQ(reward->win_streak, 1);  // the reward this win counted towards
    // The coins shown in the reward packet must be exactly what was added to the account.
    EXPECT_EQ(battle.user()->coins, before.user()->coins + reward->coins);
    EXPECT_EQ(battle.user()->win_count, 1);

    // The loser hears of it and can answer from the lobby: the news goes, the battle starts.
    Answer login = client.send(Endpoint::kUserReload, {weak});
    EXPECT_EQ(login.user()->news_count, 1);
    Answer newsAnswer = client.send(Endpoint::kGetUserNews, {weak});
    auto* news = newsAnswer.get<NewsList>("NEWS_LIST");
    ASSERT_EQ(news->list.size(), 1u);
    NewsPacket* item = news->list.at(0);
    EXPECT_EQ(item->opponent_id, strong);
    EXPECT_EQ(item->opponent_name, "Champion");
    EXPECT_EQ(item->opponent_level, 12);
    // Reading the news comes first, so the comparison covers only the attempt to delete another
    // player's entry.
    std::string unchanged = snapshot(server.db());
    EXPECT_EQ(client.send(Endpoint::kDeleteUserNews, {strong, item->id}).status(),
              1);  // not the champion's news
    EXPECT_EQ(snapshot(server.db()), unchanged);
    ASSERT_EQ(client.send(Endpoint::kDeleteUserNews, {weak, item->id}).status(), 0);
    EXPECT_EQ(client.send(Endpoint::kStartBattle, {weak, item->opponent_id}).status(), 0);
    // The deleted entry was the only one, and the battle just started by this player adds none to
    // their own news.
    EXPECT_EQ(client.send(Endpoint::kUserReload, {weak}).user()->news_count, 0);
}

TEST_P(ArenaTest, battlePointsRunOutComeBackEvery900SecondsAndPotionsRefillThem) {
    // Uses up the full store of three points, so the fourth battle must be refused without
    // changing anything.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(client.send(Endpoint::kStartBattle, {strong, weak}).status(), 0);
    std::string before = snapshot(server.db());
    EXPECT_EQ(client.send(Endpoint::kStartBattle, {strong, weak}).status(), 1);
    EXPECT_EQ(snapshot(server.db()), before);
    Answer empty = client.send(Endpoint::kUserReload, {strong});
    EXPECT_EQ(empty.user()->battle_point, 0);
    // Three missing points at 900 seconds each. Advancing the clock by 900 therefore gives back
    // exactly one.
    EXPECT_EQ(empty.user()->battle_time, 2700);
    server.advance(900);
    EXPECT_EQ(client.send(Endpoint::kUserReload, {strong}).user()->battle_point, 1);

    int potions = empty.user()->item_8;
    // The refill below spends one potion, so the test means nothing without at least one in stock.
    ASSERT_GT(potions, 0);
    Answer filled = client.send(Endpoint::kFillBattle, {strong, 3});
    ASSERT_EQ(filled.status(), 0);
    // The refill goes from 1 to the full 3 for a single potion and clears the waiting time.
    EXPECT_EQ(filled.user()->battle_point, 3);
    EXPECT_EQ(filled.user()->battle_time, 0);
    EXPECT_EQ(filled.user()->item_8, potions - 1);
    EXPECT_EQ(client.send(Endpoint::kFillBattle, {strong, 3}).status(), 1);  // already full
}

TEST_P(ArenaTest, aWinStreakCompletesTheStreakRewardWithItsItems) {
    // Three wins in a row reach the second reward row (a streak of 3: coins, a bronze chip, an energy
    // potion).
    Answer start = client.send(Endpoint::kUserReload, {strong});
    // Chips and coins are noted before the first win, so the checks after the third cover the
    // whole streak and not just the last battle.
    int chips = start.user()->item_4;
    int coins = start.user()->coins;
    int paid = 0;
    for (int i = 0; i < 3; ++i) {
        Answer battle = client.send(Endpoint::kStartBattle, {strong, weak});
        ASSERT_EQ(battle.get<DoMissionPacket>("DO_MISSION_PACKET")->battle_win, 1);
        paid += battle.get<DoMissionPacket>("DO_MISSION_PACKET")->coins;
        if (i == 2) {
            EXPECT_EQ(battle.get<ArenaRewardPacket>("ARENA_REWARD_PACKET")->win_streak, 3);
            EXPECT_EQ(battle.get<ArenaRewardPacket>("ARENA_REWARD_PACKET")->item_4, 1);
            EXPECT_EQ(battle.get<ArenaDailyPacket>("ARENA_DAILY_PACKET")->win_streak, 3);
            // Only one chip more than before the first win: the second win already pays the coins
            // of the streak of 3 but brings no item, which comes when the streak is complete.
            EXPECT_EQ(battle.user()->item_4, chips + 1);
            EXPECT_EQ(battle.user()->coins, coins + paid);
        }
        // Each battle costs one point and 900 seconds bring one back, so the store is never
        // drained during the streak.
        server.advance(900);
    }
    // The first win completes the streak of 1 and pays 100. The second and third both count
    // towards the streak of 3 and pay 300 each, 700 in all.
    EXPECT_EQ(paid, 100 + 300 + 300);
    Answer list = client.send(Endpoint::kGetArenaList, {strong});
    // With the streak of 3 complete, the list moves on to the next reward, for a streak of 5.
    EXPECT_EQ(list.get<ArenaRewardPacket>("ARENA_REWARD_PACKET")->win_streak, 5);
}

TEST_P(ArenaTest, aWonRevengeCarriesItsBonusInTheRewardItCredits) {
    // The loss is needed first, because only an opponent one lost to can be put on the black list.
    // The decks are changed after that.
    ASSERT_EQ(client.send(Endpoint::kStartBattle, {weak, strong}).status(), 0);  // lost
    ASSERT_EQ(client.send(Endpoint::kAddUserRevenge, {weak, strong}).status(), 0);
    // The tables turn: the weakling's deck becomes the legends, the champion's drops to level 1.
    execSql(server.db(),
            "UPDATE cards SET dragon_id = 1032, level = 70, slot_num = id % 3 + 1 WHERE user_id = ?", {weak});
    execSql(server.db(), "UPDATE cards SET level = 1 WHERE user_id = ?", {strong});
    // Read after the lost battle and the change of decks, so the coin comparison sees only what
    // the revenge pays.
    Answer before = client.send(Endpoint::kUserReload, {weak});
    Answer revenge = client.send(Endpoint::kStartRevenge, {weak, strong});
    ASSERT_EQ(revenge.status(), 0) << revenge.body;
    auto* fight = revenge.get<DoMissionPacket>("DO_MISSION_PACKET");
    ASSERT_EQ(fight->battle_win, 1);
    auto* reward = revenge.get<ArenaRewardPacket>("ARENA_REWARD_PACKET");
    // The streak's 100 coins and the revenge bonus of 300, as credited.
    EXPECT_EQ(reward->coins, 400);
    // The bonus must be part of both packets and of the account, not added to just one of them.
    EXPECT_EQ(fight->coins, reward->coins);
    EXPECT_EQ(revenge.user()->coins, before.user()->coins + reward->coins);
}

TEST_P(ArenaTest, anOpponentWithAGapInTheDeckComesInSlotOrderWithoutGaps) {
    // The champion's cards in slots 1 and 3 only.
    execSql(server.db(), "UPDATE cards SET slot_num = 0 WHERE user_id = ? AND slot_num = 2", {strong});
    Answer before = client.send(Endpoint::kUserReload, {weak});
    Answer battle = client.send(Endpoint::kStartBattle, {weak, strong});
    ASSERT_EQ(battle.status(), 0);
    auto* fight = battle.get<DoMissionPacket>("DO_MISSION_PACKET");
    // Two cards and not three: the empty slot 2 is left out of the packet instead of being sent as
    // a blank entry.
    ASSERT_EQ(fight->dragons.size(), 2u);
    EXPECT_GT(checkBattleLog(*fight, weak, listOf(before.cards())), 0u);
    // Nothing of the champion's own deck changes.
    EXPECT_EQ(
        queryInt(server.db(), "SELECT COUNT(*) FROM cards WHERE user_id = ? AND slot_num = 3", {strong}), 1);
}

SERVER_TEST_ON_EVERY_BACKEND(ArenaTest);

}  // namespace
}  // namespace servertest
