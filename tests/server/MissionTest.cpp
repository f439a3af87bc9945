// Missions: the area lists, starting, giving up, every kind of step, battles, finishing and the next mission.
#include <map>
#include <set>

#include "tests/server/BattleCheck.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// Gives each test a named player with cards, one of them in the deck, and no running mission.
// Tests that need to win battles call makeStrong first; the others walk with the weak deck on
// purpose.
class MissionTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(server.start());
        userId = client.newPlayer("walker", "Walker");
        ASSERT_GT(userId, 0);
    }

    // Level 10 opens three slots; every card goes in, raised to level 30, so mission battles are won.
    void makeStrong() {
        // exp is the total over all levels, so it has to be set together with the level. Costs of
        // 30 for level 1 and 15 more for each further level add up to 810 for levels 1 to 9, and
        // to the 74235 used further down for levels 1 to 98.
        execSql(server.db(), "UPDATE users SET level = 10, exp = 810 WHERE id = ?", {userId});
        execSql(server.db(), "UPDATE cards SET level = 30 WHERE user_id = ?", {userId});
        Answer reload = client.send(Endpoint::kUserReload, {userId});
        // With one card in slot 1 and two outside the deck, the first of the two skips slot 1 and
        // goes to 2, the other to 3. reload is not refreshed in the loop, so slotTaken does not
        // see the cards just placed; the ++slot after each request keeps two cards out of the same
        // slot.
        int slot = 1;
        for (DragonPacket* card : listOf(reload.cards())) {
            if (card->slot_num != 0) continue;
            while (slot <= 3 && slotTaken(reload.cards(), slot)) ++slot;
            ASSERT_EQ(client.send(Endpoint::kUpdateDragonSlotNum, {userId, card->id, slot}).status(), 0);
            ++slot;
        }
    }

    static bool slotTaken(DragonListPacket* cards, int slot) {
        for (DragonPacket* card : listOf(cards))
            if (card->slot_num == slot) return true;
        return false;
    }

    // Asks for the step after the one in the packet, so the packet has to be the latest: an older
    // one asks for a step already walked and is refused. The date may be older; the energy test
    // walks three steps with one date. Callers check the status themselves.
    Answer step(const MissionPacket& mission, const std::string& updateDate) {
        return client.send(Endpoint::kDoMission,
                           {userId, mission.mission_id, mission.current_step + 1, updateDate});
    }

    TestServer server{"mission"};
    Client client{server};
    int userId = 0;
};

TEST_P(MissionTest, everyAreaListsEighteenMissionsOverItsSixZones) {
    // Seven areas of 18 missions make 126, the number that a started mission reports as
    // last_mission.
    for (int area = 1; area <= 7; ++area) {
        Answer answer = client.send(Endpoint::kGetMission, {area});
        ASSERT_EQ(answer.status(), 0);
        auto* list = answer.get<BaseMissionListPacket>("BASE_MISSION_PACKET");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->list.size(), 18u) << area;
        // Counts the missions of each zone. Comparing whole maps also fails on a zone outside 1 to
        // 6, which six single lookups would miss.
        std::map<int, int> perZone;
        for (size_t i = 0; i < list->list.size(); ++i) {
            BaseMissionPacket* m = list->list.at(i);
            EXPECT_EQ(m->type, area);
            EXPECT_FALSE(m->mission_name.empty());
            EXPECT_GT(m->step_count, 0);
            EXPECT_GT(m->total_exp, 0);
            EXPECT_GT(m->battle_count, 0);
            ++perZone[m->sub_type];
        }
        EXPECT_EQ(perZone, (std::map<int, int>{{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}));
    }
    for (int area : {0, 8, -1}) EXPECT_EQ(client.send(Endpoint::kGetMission, {area}).status(), 1) << area;
}

// Two answers are carried from round to round: current holds the running mission, state the player
// and cards as they were before the step. Every reward is checked as the difference between state
// and the new answer, so state has to move on after each step and again when the next mission
// starts.
TEST_P(MissionTest, walkingMissionsBringsEverySpotTypeRewardsAndTheNextMission) {
    makeStrong();
    Answer start = client.send(Endpoint::kStartMission, {userId, 1});
    ASSERT_EQ(start.status(), 0) << start.body;
    auto* mission = start.get<MissionPacket>("MISSION_PACKET");
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->mission_id, 1);
    EXPECT_EQ(mission->mission_type, 1);
    EXPECT_EQ(mission->current_step, 0);
    EXPECT_EQ(static_cast<int>(mission->mission_data.size()), mission->step_count);
    EXPECT_EQ(mission->last_mission, 126);

    Answer state = client.send(Endpoint::kUserReload, {userId});
    std::set<int> spots;
    int missionsDone = 0;
    Answer current = std::move(start);
    while (missionsDone < 6) {
        auto* running = current.get<MissionPacket>("MISSION_PACKET");
        ASSERT_NE(running, nullptr);
        UserFields before = *state.user();
        // An empty bar needs 30 points at 300 seconds each. before keeps the old energy value,
        // which does not matter because energy is not compared below.
        if (before.energy_point < 1) server.advance(30 * 300);  // wait for a full bar
        Answer walked = step(*running, before.update_date);
        ASSERT_EQ(walked.status(), 0) << walked.body;
        auto* result = walked.get<DoMissionPacket>("DO_MISSION_PACKET");
        auto* after = walked.get<MissionPacket>("MISSION_PACKET");
        ASSERT_NE(result, nullptr);
        ASSERT_NE(after, nullptr);
        spots.insert(result->spot_type);
        // Steps count from 1 and mission_data from 0, so walking step 1 must give the spot type at
        // index 0. The path is there from the start, with one entry for each step.
        EXPECT_EQ(after->mission_data.at(after->current_step - 1), result->spot_type);
        EXPECT_EQ(after->current_step, running->current_step + 1);
        UserPacket* user = walked.user();
        // Holds across a level-up too, because exp is a running total that does not restart with
        // the level.
        EXPECT_EQ(user->exp, before.exp + result->exp);
        EXPECT_EQ(user->coins, before.coins + result->coins);
        EXPECT_EQ(user->item_1, before.item_1 + result->item1);
        EXPECT_EQ(user->item_6, before.item_6 + result->item6);
        bool battle = result->spot_type == 1 || result->spot_type == 5;
        if (battle) {
            EXPECT_EQ(result->battle_win, 1);
            EXPECT_EQ(result->opponent_id, 0);
            // Checked against the cards from before the step, which fought the battle; those in
            // the new answer may already have gained a level from it.
            EXPECT_GT(checkBattleLog(*result, userId, listOf(state.cards())), 0u);
        } else {
            EXPECT_TRUE(result->battle_log.empty());
            EXPECT_GT(result->exp, 0);
        }
        // Which of the eight items drops is left open, so only the sum is checked: one for a spot
        // of type 3, two for type 4.
        int drops = result->item1 + result->item2 + result->item3 + result->item4 + result->item5 +
                    result->item6 + result->item7 + result->item8;
        if (result->spot_type == 2) {
            EXPECT_GT(result->coins, 0);
        }
        if (result->spot_type == 3 || result->spot_type == 4) {
            EXPECT_EQ(drops, result->spot_type == 3 ? 1 : 2);
        }
        bool last = after->current_step == after->step_count;
        // A battle as the last step clears the mission but reports mission_finish 0; a last step
        // of another type reports 1. is_clear is 1 in both cases, so that is the field that tells
        // whether the mission is done.
        EXPECT_EQ(result->mission_finish, last && !battle ? 1 : 0);
        EXPECT_EQ(after->is_clear, last ? 1 : 0);
        state = std::move(walked);
        current = client.send(Endpoint::kCheckMission, {userId});
        if (!last) continue;

        // A cleared mission opens the next one; the next-mission request starts it at once.
        int finished = after->mission_id;
        Answer next = client.send(Endpoint::kNextMission, {userId, finished});
        ASSERT_EQ(next.status(), 0) << next.body;
        EXPECT_EQ(next.user()->available_mission, finished + 1);
        ASSERT_NE(next.get<MissionPacket>("MISSION_PACKET"), nullptr);
        EXPECT_EQ(next.get<MissionPacket>("MISSION_PACKET")->mission_id, finished + 1);
        EXPECT_EQ(next.get<MissionPacket>("MISSION_PACKET")->current_step, 0);
        current = std::move(next);
        state = client.send(Endpoint::kUserReload, {userId});
        ++missionsDone;
    }
    EXPECT_EQ(spots, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_P(MissionTest, aCardThatGainsALevelIsFlaggedInThatAnswerOnly) {
    client.send(Endpoint::kStartMission, {userId, 1});
    Answer state = client.send(Endpoint::kUserReload, {userId});
    bool sawCardLevelup = false;
    // Not demanded at the end, unlike the card level-up: the player may or may not gain a level on
    // this walk, and the checks apply if it happens.
    bool sawUserLevelup = false;
    // No makeStrong here, so the walk can end early: a lost battle takes the mission away, and the
    // break at the end of the loop stops before the next step.
    for (int i = 0; i < 7; ++i) {
        Answer current = client.send(Endpoint::kCheckMission, {userId});
        auto* mission = current.get<MissionPacket>("MISSION_PACKET");
        if (!mission || mission->current_step == mission->step_count) break;
        Answer walked = step(*mission, state.user()->update_date);
        ASSERT_EQ(walked.status(), 0);
        for (DragonPacket* card : listOf(walked.cards())) {
            // Matched by id, so the order of the two lists does not matter. The flag speaks of
            // this step only: a card that rose one step earlier must be back at 0 unless it rises
            // again.
            DragonPacket* old = nullptr;
            for (DragonPacket* o : listOf(state.cards()))
                if (o->id == card->id) old = o;
            ASSERT_NE(old, nullptr);
            EXPECT_EQ(card->is_levelup, card->level > old->level ? 1 : 0) << card->id;
            if (card->is_levelup) {
                sawCardLevelup = true;
                EXPECT_NE(card->slot_num, 0);  // only deck cards gain experience
                EXPECT_GT(card->getCurrentSTR(), old->getCurrentSTR());
            }
        }
        auto* result = walked.get<DoMissionPacket>("DO_MISSION_PACKET");
        EXPECT_EQ(result->is_levelup, walked.user()->level > state.user()->level ? 1 : 0);
        if (result->is_levelup) {
            sawUserLevelup = true;
            EXPECT_EQ(walked.user()->energy_point, 30);  // a level-up refills energy
        }
        state = std::move(walked);
        if (result->battle_win == 0 && (result->spot_type == 1 || result->spot_type == 5)) break;
    }
    EXPECT_TRUE(sawCardLevelup);
    (void)sawUserLevelup;
}

TEST_P(MissionTest, atTheTopLevelExperienceStopsSoTheBarNeverRunsPastItsEnd) {
    makeStrong();
    const int topStart = 74235;  // experience of levels 1 to 98
    // One point below the start of level 99, so a reward over 1 would carry the total past 74235,
    // where it has to stop. This must follow makeStrong, which sets the level to 10.
    execSql(server.db(), "UPDATE users SET level = 99, exp = ? WHERE id = ?", {topStart - 1, userId});
    Answer start = client.send(Endpoint::kStartMission, {userId, 1});
    ASSERT_EQ(start.status(), 0);
    auto* mission = start.get<MissionPacket>("MISSION_PACKET");
    ASSERT_NE(mission, nullptr);
    Answer walked = step(*mission, client.send(Endpoint::kUserReload, {userId}).user()->update_date);
    ASSERT_EQ(walked.status(), 0) << walked.body;
    auto* result = walked.get<DoMissionPacket>("DO_MISSION_PACKET");
    // A reward of exactly 1 would reach 74235 by itself and show nothing about the stop.
    ASSERT_GT(result->exp, 1);
    EXPECT_EQ(walked.user()->level, 99);
    EXPECT_EQ(walked.user()->exp, topStart);
    // The total less the start of the level: 74235 - 74235 = 0.
    EXPECT_EQ(walked.user()->init_exp, 0);
    EXPECT_LE(walked.user()->init_exp, walked.user()->need_exp);
}

TEST_P(MissionTest, anEmptyDeckIsSentBackToTheLobbyToSetItsCards) {
    Answer start = client.send(Endpoint::kStartMission, {userId, 1});
    ASSERT_EQ(start.status(), 0);
    std::string date = client.send(Endpoint::kUserReload, {userId}).user()->update_date;
    // An evolve can take the last deck card away.
    execSql(server.db(), "UPDATE cards SET slot_num = 0 WHERE user_id = ?", {userId});
    // Taken after the slots are emptied, so it covers the step alone: a refused step spends no
    // energy and does not move the mission.
    std::string before = snapshot(server.db());
    Answer step = client.send(Endpoint::kDoMission, {userId, 1, 1, date});
    EXPECT_EQ(step.status(), 2);
    EXPECT_EQ(step.message(), "Please Set with Play Cards in slots");
    EXPECT_EQ(snapshot(server.db()), before);
}

TEST_P(MissionTest, aWrongStepOrMissionIsRefusedAndChangesNothing) {
    Answer start = client.send(Endpoint::kStartMission, {userId, 1});
    ASSERT_EQ(start.status(), 0);
    std::string date = client.send(Endpoint::kUserReload, {userId}).user()->update_date;
    // Progress the client does not share sends it to the lobby (status 2), which reads the mission anew.
    struct Case {
        const char* what;
        Payload payload;
        int status;
    };
    // The mission stands at step 0, so step 1 is the one it takes; 2 is ahead and 0 behind. userId
    // + 1 belongs to no player, which gives status 1 and not the 2 for progress that does not
    // match.
    const Case cases[] = {
        {"a step ahead", {userId, 1, 2, date}, 2},
        {"the step already walked", {userId, 1, 0, date}, 2},
        {"another mission", {userId, 2, 1, date}, 2},
        {"another player", {userId + 1, 1, 1, date}, 1},
    };
    for (const Case& c : cases) {
        std::string before = snapshot(server.db());
        Answer answer = client.send(Endpoint::kDoMission, c.payload);
        EXPECT_EQ(answer.status(), c.status) << c.what;
        if (c.status == 2) {
            EXPECT_FALSE(answer.message().empty()) << c.what;
        }
        EXPECT_EQ(answer.get<DoMissionPacket>("DO_MISSION_PACKET"), nullptr) << c.what;
        EXPECT_EQ(snapshot(server.db()), before) << c.what;
    }
    // Without energy the step is refused as well.
    execSql(server.db(), "UPDATE users SET energy_full_at = ? WHERE id = ?",
            {server.now() + 30 * 300, userId});
    std::string before = snapshot(server.db());
    // The bar is stored as the time at which it is full. With that time 30 * 300 = 9000 seconds
    // ahead no point is left, so even the payload that fits the mission is refused.
    EXPECT_EQ(client.send(Endpoint::kDoMission, {userId, 1, 1, date}).status(), 1);
    EXPECT_EQ(snapshot(server.db()), before);

    // A mission given up (on another device, say) no longer takes steps.
    ASSERT_EQ(client.send(Endpoint::kGiveupMission, {userId, 1}).status(), 0);
    // Taken again because giving up writes to the database. The energy is still used up, yet the
    // answer is 2 and not 1, so the missing mission is reported first.
    before = snapshot(server.db());
    EXPECT_EQ(client.send(Endpoint::kDoMission, {userId, 1, 1, date}).status(), 2);
    EXPECT_EQ(snapshot(server.db()), before);
}

TEST_P(MissionTest, startingGivingUpAndFinishingFollowTheRunningMission) {
    std::string before = snapshot(server.db());
    EXPECT_EQ(client.send(Endpoint::kStartMission, {userId, 2}).status(), 1);  // not open yet
    EXPECT_EQ(client.send(Endpoint::kStartMission, {userId, 999}).status(), 1);
    EXPECT_EQ(client.send(Endpoint::kFinishMission, {userId, 1}).status(), 1);  // nothing running
    EXPECT_EQ(snapshot(server.db()), before);

    ASSERT_EQ(client.send(Endpoint::kStartMission, {userId, 1}).status(), 0);
    std::string date = client.send(Endpoint::kUserReload, {userId}).user()->update_date;
    ASSERT_EQ(client.send(Endpoint::kDoMission, {userId, 1, 1, date}).status(), 0);
    // Starting the running mission again resumes it where it stands.
    Answer again = client.send(Endpoint::kStartMission, {userId, 1});
    ASSERT_EQ(again.status(), 0);
    EXPECT_EQ(again.get<MissionPacket>("MISSION_PACKET")->current_step, 1);
    EXPECT_EQ(client.send(Endpoint::kFinishMission, {userId, 1}).status(), 1);  // not cleared yet
    EXPECT_EQ(client.send(Endpoint::kGiveupMission, {userId, 2}).status(), 1);  // not the running one

    Answer gaveUp = client.send(Endpoint::kGiveupMission, {userId, 1});
    ASSERT_EQ(gaveUp.status(), 0);
    EXPECT_NE(gaveUp.user(), nullptr);
    // Having no running mission is not an error: the status is 0 and the packet is simply absent.
    Answer check = client.send(Endpoint::kCheckMission, {userId});
    EXPECT_EQ(check.status(), 0);
    EXPECT_EQ(check.get<MissionPacket>("MISSION_PACKET"), nullptr);
}

// A database file damaged in the running mission's path still lets the player go on with or give up it.
TEST_P(MissionTest, aDamagedPathOfTheRunningMissionDoesNotLockThePlayerOut) {
    ASSERT_EQ(client.send(Endpoint::kStartMission, {userId, 1}).status(), 0);
    // Of the five entries, x is not a number, 99999999999 is past the 2147483647 of a 32-bit int
    // and the fourth is empty. Reading the mission and giving it up must both get past them.
    execSql(server.db(), "UPDATE running_missions SET path = '1,x,99999999999,,2' WHERE user_id = ?",
            {userId});
    Answer check = client.send(Endpoint::kCheckMission, {userId});
    ASSERT_EQ(check.status(), 0) << check.body;
    EXPECT_NE(check.get<MissionPacket>("MISSION_PACKET"), nullptr);
    EXPECT_EQ(client.send(Endpoint::kGiveupMission, {userId, 1}).status(), 0);
}

TEST_P(MissionTest, finishingOpensTheNextMissionAndTheLastMissionHasNoNext) {
    // A cleared mission 1, as the last step leaves it.
    execSql(server.db(),
            "INSERT INTO running_missions (user_id, mission_id, current_step, is_clear, path) VALUES (?, 1, "
            "7, 1, "
            "'0,0,0,0,0,0,0')",
            {userId});
    // Finishing opens mission 2 without starting it and removes the running mission, which leaves
    // room for the row inserted next.
    Answer finished = client.send(Endpoint::kFinishMission, {userId, 1});
    ASSERT_EQ(finished.status(), 0) << finished.body;
    EXPECT_EQ(finished.user()->available_mission, 2);
    EXPECT_EQ(client.send(Endpoint::kCheckMission, {userId}).get<MissionPacket>("MISSION_PACKET"), nullptr);

    // The last mission of the game: no next one, only its finish.
    execSql(server.db(), "UPDATE users SET available_mission = 126 WHERE id = ?", {userId});
    execSql(server.db(),
            "INSERT INTO running_missions (user_id, mission_id, current_step, is_clear, path) VALUES (?, "
            "126, 13, 1, "
            "'0')",
            {userId});
    std::string before = snapshot(server.db());
    // Unlike a finish, this refusal leaves the cleared mission in place, so the kFinishMission
    // after it still has something to finish.
    Answer next = client.send(Endpoint::kNextMission, {userId, 126});
    EXPECT_EQ(next.status(), 2);
    EXPECT_EQ(next.message(), "You've completed all Areas!!");
    EXPECT_NE(next.user(), nullptr);  // the client takes the user packet before its notice
    EXPECT_EQ(next.get<MissionPacket>("MISSION_PACKET"), nullptr);
    EXPECT_EQ(snapshot(server.db()), before);
    Answer last = client.send(Endpoint::kFinishMission, {userId, 126});
    ASSERT_EQ(last.status(), 0);
    // Stays at 126, as there is no 127. Seven areas of six zones with three missions each put
    // number 126 in area 7, zone 6.
    EXPECT_EQ(last.user()->available_mission, 126);
    EXPECT_EQ(last.user()->available_mission_type, 7);
    EXPECT_EQ(last.user()->available_mission_sub_type, 6);
}

TEST_P(MissionTest, aLostBattleEndsTheMissionAndTheLogStillAddsUp) {
    // The last mission of the game against one fresh card: its boss cannot be beaten.
    execSql(server.db(), "UPDATE users SET available_mission = 126 WHERE id = ?", {userId});
    ASSERT_EQ(client.send(Endpoint::kStartMission, {userId, 126}).status(), 0);
    Answer state = client.send(Endpoint::kUserReload, {userId});
    // The full bar pays for 30 steps, so no waiting is needed. The first battle ends the test
    // through the return below; FAIL is reached only if none comes.
    for (int i = 0; i < 30; ++i) {
        auto check = client.send(Endpoint::kCheckMission, {userId});
        auto* mission = check.get<MissionPacket>("MISSION_PACKET");
        ASSERT_NE(mission, nullptr) << "the mission ended without a lost battle";
        Answer walked = step(*mission, state.user()->update_date);
        ASSERT_EQ(walked.status(), 0);
        auto* result = walked.get<DoMissionPacket>("DO_MISSION_PACKET");
        if (result->spot_type == 1 || result->spot_type == 5) {
            checkBattleLog(*result, userId, listOf(state.cards()));
            EXPECT_EQ(result->battle_win, 0);
            EXPECT_EQ(result->exp, 0);
            // Compared with the answer just before the battle, since the steps that led up to it
            // may have paid experience.
            EXPECT_EQ(walked.user()->exp, state.user()->exp);
            EXPECT_EQ(client.send(Endpoint::kCheckMission, {userId}).get<MissionPacket>("MISSION_PACKET"),
                      nullptr);
            return;
        }
        state = std::move(walked);
    }
    FAIL() << "no battle came";
}

TEST_P(MissionTest, energyComesBackOverTimeAndPotionsRefillIt) {
    ASSERT_EQ(client.send(Endpoint::kStartMission, {userId, 1}).status(), 0);
    std::string date = client.send(Endpoint::kUserReload, {userId}).user()->update_date;
    // Each step costs one point: 30 - 3 = 27, and three points at 300 seconds each leave 900
    // seconds to a full bar.
    for (int s = 1; s <= 3; ++s)
        ASSERT_EQ(client.send(Endpoint::kDoMission, {userId, 1, s, date}).status(), 0);
    Answer first = client.send(Endpoint::kUserReload, {userId});
    UserPacket* user = first.user();
    ASSERT_EQ(user->level, 1) << "a level-up would refill the energy";
    EXPECT_EQ(user->energy_point, 27);
    EXPECT_EQ(user->energy_time, 900);
    // 900 - 301 leaves 599 seconds. Two points are still missing, one of them partly recovered, so
    // the bar shows 28 while the time keeps the exact rest.
    server.advance(301);
    Answer later = client.send(Endpoint::kUserReload, {userId});
    user = later.user();
    EXPECT_EQ(user->energy_point, 28);
    EXPECT_EQ(user->energy_time, 599);

    int potions = user->item_7;
    ASSERT_GT(potions, 0);
    // One potion fills the bar and ends the wait, even with just two points missing. On a full bar
    // the same request is refused, and the snapshot shows that it uses up no potion.
    Answer filled = client.send(Endpoint::kFillEnergy, {userId, 30});
    ASSERT_EQ(filled.status(), 0);
    EXPECT_EQ(filled.user()->energy_point, 30);
    EXPECT_EQ(filled.user()->energy_time, 0);
    EXPECT_EQ(filled.user()->item_7, potions - 1);
    std::string before = snapshot(server.db());
    EXPECT_EQ(client.send(Endpoint::kFillEnergy, {userId, 30}).status(), 1);  // already full
    EXPECT_EQ(snapshot(server.db()), before);
}

SERVER_TEST_ON_EVERY_BACKEND(MissionTest);

}  // namespace
}  // namespace servertest
