// After the banner: the black-list offer and its request, the entry reload's failure, the player's and the
// cards' level-ups, the reward popups and the way out of the battle.
#include "Classes/Battle/AfterBattle.h"
#include "Classes/Common/AfterPlay/GrowthBar.h"
#include "Classes/Common/AfterPlay/LevelUpBanner.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Scenes/ArenaScene.h"
#include "Classes/Scenes/FieldMapScene.h"
#include "Classes/Scenes/MissionMapScene.h"
#include "engine/scene/Label.h"
#include "tests/battle/BattleStage.h"

using namespace engine;

namespace {

// Shared steps for the tests below, which first set up the deck, battle and packets, then open the
// battle, and then press through the popups. Time passes only through the harness, so each helper
// that waits also moves the scene forward.
class AfterBattleTest : public BattleTest {
protected:
    // Opens the battle and runs it up to the end of the result banner.
    BattleScene* openAndFinish(int mode) {
        BattleScene* scene = open(mode);
        // A replay that does not reach its result is reported but does not stop the helper, since
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(replayToResult());
        harness.advance(2.2f);
        return scene;
    }
    // Taps the button whose label shows the text, once its popup has grown in.
    bool press(const std::string& text) {
        harness.advance(0.5f);
        Label* label = harness.findLabel(text);
        if (!label) return false;
        // The label is only the caption; the tap goes to its parent, the button. A missing label
        // gives false, so callers can assert on the press.
        const bool tapped = harness.tap(label->getParent());
        harness.frame();
        return tapped;
    }
    bool shows(const std::string& text) const { return harness.findLabel(text) != nullptr; }
    // The layer of the next scene once the battle has handed over to it, when it is of that class.
    template <class Layer>
    Layer* leftFor() {
        // Each call lets another 0.7 s pass. The result is null while the battle is still there,
        // when the running scene has no children, or when its first child is of another class.
        harness.advance(0.7f);
        Scene* running = Director::getInstance()->getRunningScene();
        if (battle() || !running || running->getChildren().empty()) return nullptr;
        return dynamic_cast<Layer*>(running->getChildren().at(0));
    }
    void setArena(int winStreakToday, int rewardStreak, int coins, int bronze = 0, int gems = 0) {
        ArenaRewardPacket* reward = ArenaRewardPacket::create();
        reward->win_streak = rewardStreak;
        reward->coins = coins;
        reward->item_4 = bronze;
        reward->gems = gems;
        // The packet holds a potion count whatever the case, so the arena test also notices a
        // popup for a reward that should not be shown.
        reward->item_1 = 3;
        StaticVars::replace(StaticVars::s_arenaRewardPacket, static_cast<const ArenaRewardPacket*>(reward));
        ArenaDailyPacket* daily = ArenaDailyPacket::create();
        daily->win_streak = winStreakToday;
        StaticVars::replace(StaticVars::s_arenaDailyPacket, static_cast<const ArenaDailyPacket*>(daily));
    }
    void setTotals(int coins, int combine, int bronze = 0) {
        // Writes into the current user packet, so there must be one. The values are totals after
        // the battle, with its rewards already included.
        StaticVars::s_userPacket->coins = coins;
        StaticVars::s_userPacket->item_1 = combine;
        StaticVars::s_userPacket->item_4 = bronze;
    }
    // The player's cards before (origin) and after (current) the battle; the after list flags level-ups.
    void setCardsBeforeAndAfter(const std::vector<std::pair<int, int>>& levels,
                                const std::vector<int>& flagged, bool originShorter = false) {
        DragonListPacket* before = DragonListPacket::create();
        DragonListPacket* after = DragonListPacket::create();
        for (size_t i = 0; i < levels.size(); ++i) {
            // Both versions are built from the same number, i + 1, so an entry of the new list can
            // be matched with its old one.
            DragonPacket* then = cardOf({static_cast<int>(i) + 1});
            then->level = levels[i].first;
            DragonPacket* now = cardOf({static_cast<int>(i) + 1});
            now->level = levels[i].second;
            // A fixed gain of 25 gives the level-up popup a strength difference to show.
            now->origin_strength = then->origin_strength + 25;
            for (int index : flagged)
                if (index == static_cast<int>(i)) now->is_levelup = 1;
            // With originShorter the last card is left out of the old list only: of three cards,
            // index 2 fails 3 < 3 and is not added.
            if (!originShorter || i + 1 < levels.size()) before->list.pushBack(then);
            after->list.pushBack(now);
        }
        StaticVars::setLoginDragonPacket(before);
        StaticVars::replace(StaticVars::s_dragonPacket, static_cast<const DragonListPacket*>(after));
    }
};

TEST_F(AfterBattleTest, OnlyALostChallengeOffersTheBlackList) {
    const struct {
        int mode;
        int win;
        bool offered;
    } cases[] = {{0, 0, true}, {-2, 0, true}, {-1, 0, false}, {3, 0, false}, {0, 1, false}, {-2, 1, false}};
    // Only modes 0 and -2 with a loss make the offer. A loss in mode -1 or 3, or a win, must go
    // straight on.
    for (const auto& c : cases) {
        setDeck({{1}});
        setBattle({{1}}, {}, c.win);
        BattleScene* scene = openAndFinish(c.mode);
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(c.offered, shows(AfterBattle::kBlackListTitle)) << c.mode << " " << c.win;
        // The offer holds the chain back until it is answered, so exactly one of the two can be
        // seen at this point.
        EXPECT_EQ(!c.offered, chainStartedOrLeft()) << c.mode << " " << c.win;
        EXPECT_EQ(c.win == 1, scene->getBattleView()->getChildByTag(BattleScene::kTagBanner) == nullptr)
            << "a won battle takes its banner away";
        // Lets outstanding requests finish, so that a late answer does not reach the battle of the
        // next round.
        drainRequests();
    }
}

TEST_F(AfterBattleTest, ALostBattleThatLevelsThePlayerUpShowsItsBannerAndTheLevelUpBannerOneAfterTheOther) {
    const struct {
        int mode;
        const char* answer;  // to the black-list offer, when there is one
    } cases[] = {{3, nullptr}, {-1, nullptr}, {0, "NO"}, {-2, "NO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        setUser(12);
        setDeck({{1}});
        setBattle({{1}}, {}, 0)->is_levelup = 1;
        BattleScene* scene = open(c.mode);
        ASSERT_NE(nullptr, scene);
        ASSERT_TRUE(replayToResult());
        Node* view = scene->getBattleView();
        // From the result on: the loss, the offer when there is one, then the player's level-up.
        bool resultSeen = false, levelUpSeen = false, answered = !c.answer;
        // Goes frame by frame, because a longer step could jump over a short overlap of the two
        // banners. The time spent inside press() is not counted in t, so rounds with an offer run
        // a little longer.
        for (float t = 0; t < 2.1f + LevelUpBanner::kSecondsToNextStep + 1.0f; t += 1.0f / 60) {
            if (!answered && shows(AfterBattle::kBlackListTitle)) {
                ASSERT_TRUE(press(c.answer));
                answered = true;
            }
            const bool result = view->getChildByTag(BattleScene::kTagBanner) != nullptr;
            const bool levelUp = view->getChildByTag(LevelUpBanner::kTag) != nullptr;
            ASSERT_FALSE(result && levelUp) << "both banners on screen at " << t << " s";
            // Checks the order: once the level-up banner has been seen, the result banner may not
            // appear again.
            ASSERT_FALSE(result && levelUpSeen) << "the loss came back after the level-up";
            // The flags stay set after a banner has gone, so the checks after the loop can tell
            // that each was shown.
            resultSeen = resultSeen || result;
            levelUpSeen = levelUpSeen || levelUp;
            harness.frame();
        }
        EXPECT_TRUE(resultSeen);
        EXPECT_TRUE(levelUpSeen);
        EXPECT_EQ("Level up/Recharged Energy Points!\nBattle Points!", popupText());
        drainRequests();
    }
}

TEST_F(AfterBattleTest, NoOnTheOfferSendsNothingAndLeavesForTheArena) {
    setDeck({{1}});
    setBattle({{1}}, {}, 0);
    openAndFinish(0);
    ASSERT_TRUE(press("NO"));
    EXPECT_TRUE(leftFor<ArenaScene>());
    // Checked after the scene has changed, so a request sent on the way out would be counted too.
    EXPECT_EQ(0u, server.count("tournament/add_user_revenge"));
}

TEST_F(AfterBattleTest, YesListsTheOpponentAndEveryAnswerLeadsOn) {
    const struct {
        const char* name;
        std::string answer;
        std::string popup;
    } cases[] = {
        {"accepted", fixtures::okWithUser().set("user_packet.coins", "777").str(), ""},
        {"refused", fixtures::Answer{{"result_packet", "result_refused"}}.str(), "Warning/Not allowed"},
        {"broken", "{not json", "Warning/Network Error"},
    };
    for (const auto& c : cases) {
        server.reply("tournament/add_user_revenge", c.answer);
        // The count below must be 1 for this round alone, so requests of earlier rounds are
        // dropped.
        server.clearRequests();
        setUser(7);
        setDeck({{1}});
        setBattle({{1}}, {}, 0);
        openAndFinish(-2);
        ASSERT_TRUE(press("YES")) << c.name;
        // Waits until the request has reached the server; its answer is dealt with later, in
        // drainRequests(), before the outcome is checked.
        ASSERT_TRUE(harness.waitFor([this] { return server.count("tournament/add_user_revenge") == 1; }));
        const auto sent = server.requestsTo("tournament/add_user_revenge");
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ("mission_data", sent[0].field);
        EXPECT_EQ("42::1000", sent[0].payload);
        drainRequests();
        // An empty popup text marks the accepted case, which leaves for the arena without a
        // further press.
        if (c.popup.empty()) {
            EXPECT_EQ(777, StaticVars::s_userPacket->coins) << c.name;
            // Shows that the answer's packet took the place of the old one instead of being
            // written into it, which would make both read 777.
            EXPECT_NE(777, StaticVars::s_originUserPacket->coins) << "the old user packet becomes the origin";
            EXPECT_TRUE(leftFor<ArenaScene>()) << c.name;
            drainRequests();  // the arena's own requests, before the next battle opens
            continue;
        }
        EXPECT_EQ(c.popup, popupText()) << c.name;
        EXPECT_FALSE(chainStartedOrLeft()) << "the chain waits for the popup's OK";
        // A refusal and an unreadable answer both end in a popup, and its OK must still lead to
        // the arena, so that a failed request does not strand the player.
        ASSERT_TRUE(harness.pressPopupButton("OK"));
        EXPECT_TRUE(leftFor<ArenaScene>()) << c.name;
        drainRequests();
    }
}

TEST_F(AfterBattleTest, AFailedEntryReloadStartsTheChainOnceAndTheSceneChangesOnce) {
    server.replyStatus("user/reload", 500);
    setDeck({{1, 100}});
    // A long battle, so the reload's answer arrives while it is still being replayed.
    std::vector<LogRow> rows(20, mine(0, 0, 0, 1, 99));
    // The 30 coins give the chain a reward popup to stop at, which makes a second start of the
    // chain visible.
    setBattle({{1, 100}}, rows, 1)->coins = 30;
    setTotals(1000, 0);
    BattleScene* scene = open(1);
    ASSERT_TRUE(harness.waitFor([this] { return popup() != nullptr; }));
    EXPECT_EQ("Warning/Network Error", popupText());
    // Proves that the failure came in the middle of the replay; otherwise the test would not cover
    // a chain started before the result.
    EXPECT_FALSE(scene->isResultShown());
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    // Pressing OK starts the chain although the log has not been played to its end.
    EXPECT_TRUE(scene->hasChainStarted());
    EXPECT_TRUE(shows("Item Received"));
    // The log's end shows the banner and asks for the chain again, which is already under way.
    ASSERT_TRUE(replayToResult());
    harness.advance(2.5f);
    // A chain started twice would put up the reward popup twice, so the labels are counted instead
    // of only looked for.
    EXPECT_EQ(1u, harness.labelsWithText("Item Received").size());
    ASSERT_TRUE(press("OK"));
    ASSERT_TRUE(leftFor<FieldMapScene>());
    // Remembers the layer by its address; a second change of scene within the next two seconds
    // would put another layer there.
    Node* next = Director::getInstance()->getRunningScene()->getChildren().at(0);
    harness.advance(2.0f);
    EXPECT_EQ(next, Director::getInstance()->getRunningScene()->getChildren().at(0)) << "one change of scene";
}

TEST_F(AfterBattleTest, CardLevelUpsShowOnlyCardsThatRoseAndHaveTheirCardFromBefore) {
    // Index 0 rose, index 1 is flagged but kept its level, index 2 rose but is missing from the old list.
    setCardsBeforeAndAfter({{4, 5}, {6, 6}, {2, 3}}, {0, 1, 2}, true);
    setBattle({{1}}, {}, 1);
    BattleScene* scene = openAndFinish(2);
    ASSERT_TRUE(scene->hasChainStarted());
    ASSERT_TRUE(shows("5/30")) << "the level of the card that rose";
    EXPECT_TRUE(shows("25)")) << "its strength gain";
    ASSERT_TRUE(press("OK"));
    // After the first card's OK neither the unchanged card at level 6 nor the card without an old
    // entry may follow.
    EXPECT_FALSE(shows("6/30"));
    EXPECT_FALSE(shows("3/30"));
    EXPECT_TRUE(leftFor<FieldMapScene>()) << "no rewards: the battle ends after the last card";
}

TEST_F(AfterBattleTest, TheLevelBarIsInSinglePrecisionByTheRanksGrowth) {
    DragonPacket* card = makeCard(1032, 4, 3);
    card->exp = 130;
    // Calls the calculation directly, without opening a battle. The tolerance accepts about 41.17
    // to 41.19, so a slip in the growth value shows up.
    EXPECT_NEAR(41.18f, GrowthBar::percent(*card, GrowthBar::Kind::kLevel), 0.01f);
}

TEST_F(AfterBattleTest, MissionRewardsCountFromTheNewTotalsBack) {
    setDeck({{1}});
    DoMissionPacket* step = setBattle({{1}}, {}, 1);
    step->coins = 120;
    step->item1 = 2;
    // The totals include the rewards: 1620 - 120 gives the 1,500 coins shown as the old count, and
    // 5 - 2 gives the 3 potions.
    setTotals(1620, 5);
    openAndFinish(4);
    ASSERT_TRUE(shows("Coins"));
    EXPECT_TRUE(shows("1,500"));
    EXPECT_TRUE(shows("1,620"));
    // Counted while the first reward is still on screen, so one popup must have played the sound
    // exactly once.
    EXPECT_EQ(1, soundsPlayed("sound/item_drop.mp3"));
    ASSERT_TRUE(press("OK"));
    ASSERT_TRUE(shows("Combine Potion"));
    EXPECT_TRUE(shows("3"));
    EXPECT_TRUE(shows("5"));
    // The second popup opens only after the OK of the first, so the order of the presses is also
    // the order of the rewards.
    ASSERT_TRUE(press("OK"));
    EXPECT_TRUE(leftFor<FieldMapScene>());
}

TEST_F(AfterBattleTest, ArenaRewardsFollowTheStreak) {
    const struct {
        const char* name;
        int today, needed, coins, bronze, win;
        bool daily;
        std::vector<std::string> popups;
    } cases[] = {
        {"below the streak: coins only, even none", 1, 3, 0, 4, 1, true, {"Coins"}},
        {"at the streak: coins and chips, no gems or potions 1..3",
         3,
         3,
         2500,
         4,
         1,
         true,
         {"Coins", "Bronze Chip"}},
        {"a loss goes back at once", 3, 3, 2500, 4, 0, true, {}},
        {"a win without the day's record goes back at once", 3, 3, 2500, 4, 1, false, {}},
    };
    // The streak is reached when today's wins equal the needed number: 1 of 3 gives coins only, 3
    // of 3 adds the bronze chips. The 50 gems are in each packet and must never bring up a popup.
    for (const auto& c : cases) {
        setUser(12);
        setTotals(12500, 0, 9);
        setDeck({{1}});
        setBattle({{1}}, {}, c.win);
        setArena(c.today, c.needed, c.coins, c.bronze, 50);
        // Removed after setArena() has set it and before the battle opens, so the chain finds no
        // record of the day.
        if (!c.daily) StaticVars::clear(StaticVars::s_arenaDailyPacket);
        openAndFinish(-1);
        for (const std::string& name : c.popups) {
            ASSERT_TRUE(shows(name)) << c.name << ": " << name;
            if (name == "Coins") {
                // The popup shows the count before the reward: 12,500 - 2,500 is 10,000, while a
                // reward of 0 leaves 12,500.
                EXPECT_TRUE(shows(c.coins ? "10,000" : "12,500")) << c.name;
            }
            ASSERT_TRUE(press("OK")) << c.name;
        }
        // Once the expected popups are closed no other may follow; for the cases with an empty
        // list this is the only popup check.
        EXPECT_FALSE(shows("Item Received")) << c.name;
        EXPECT_TRUE(leftFor<ArenaScene>()) << c.name;
        drainRequests();
    }
}

TEST_F(AfterBattleTest, LevelTenOffersTheArenaAndYesLeavesAtOnce) {
    setUser(10);
    // The risen card and the 50 coins below would each bring a popup later in the chain, so there
    // is something for YES to skip.
    setCardsBeforeAndAfter({{4, 5}}, {0});
    DoMissionPacket* step = setBattle({{1}}, {}, 1);
    step->is_levelup = 1;
    step->coins = 50;
    openAndFinish(2);
    // The first popup comes only after the level-up banner has had its time; the extra 0.1 s
    // carries the test safely past that moment.
    harness.advance(LevelUpBanner::kSecondsToNextStep + 0.1f);
    EXPECT_EQ("Level up/Recharged Energy Points!\nBattle Points!", popupText());
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    EXPECT_EQ("Notice/3rd card slot has been opened.\nYou may now possess more cards now.", popupText());
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    ASSERT_TRUE(shows(
        "Arena is now opened!\nStreak more wins to get better rewards!\nDo you want to participate now?"));
    // YES ends the chain here, so neither the card nor the coins may still be shown before the
    // arena opens.
    ASSERT_TRUE(press("YES"));
    EXPECT_FALSE(shows("5/30")) << "no card popups";
    EXPECT_TRUE(leftFor<ArenaScene>());
}

TEST_F(AfterBattleTest, AWonMissionGoesOnOnTheAreasFieldMapAndALostOneBackToItsMissionMap) {
    for (int win : {1, 0}) {
        // Each round starts with a mission packet in place, so the null check in the lost round
        // shows that the battle's end has cleared it.
        StaticVars::replace(StaticVars::s_missionPacket,
                            static_cast<const MissionPacket*>(MissionPacket::create()));
        setDeck({{1}});
        setBattle({{1}}, {}, win);
        openAndFinish(3);
        if (win == 1) {
            FieldMapScene* field = leftFor<FieldMapScene>();
            ASSERT_NE(nullptr, field);
            // For a mission the mode is the number of its area, so opening with 3 must lead to the
            // map of area 3.
            EXPECT_EQ(3, field->getArea());
            EXPECT_NE(nullptr, StaticVars::s_missionPacket) << "the mission goes on";
        } else {
            // The mission map asks for the player's missions again.
            EXPECT_EQ(nullptr, StaticVars::s_missionPacket);
            // Time moves on only here, after the packet was checked, because the map's own request
            // could fill it again.
            MissionMapScene* missions = leftFor<MissionMapScene>();
            ASSERT_NE(nullptr, missions);
            EXPECT_EQ(3, missions->getArea());
        }
        drainRequests();
    }
}

}  // namespace
