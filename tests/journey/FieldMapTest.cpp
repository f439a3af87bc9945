/*
 * Plays the field map against a stubbed server with game time moved on by hand, and checks what GO
 * leads to: a walk, one step request at its end, then a popup, a fight, another scene or the next
 * walk. The stub handlers read step, mission, player and cards when a request arrives, so a change
 * made after open() reaches the game only with the next answer. That is how tests let a step spend
 * energy or raise a level. Results are read from the scene on show, the popup texts, the recorded
 * requests and StaticVars, where answers are stored.
 */
#include <functional>

#include "Classes/Common/AfterPlay/LevelUpBanner.h"
#include "Classes/Common/AfterPlay/SlotNotices.h"
#include "Classes/Journey/DeckStrip.h"
#include "Classes/Journey/Landscape.h"
#include "Classes/Journey/StepEffects.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Scenes/ArenaScene.h"
#include "Classes/Scenes/BattleScene.h"
#include "Classes/Scenes/FieldMapScene.h"
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/Scenes/MissionMapScene.h"
#include "engine/scene/ProgressTimer.h"
#include "tests/journey/JourneyStage.h"

using namespace engine;

namespace {

// One step as the server answers it.
struct Step {
    // Tests fill the fields by position, as in Step{4, 12, 0, 1, 1}: a big chest, 12 experience,
    // no coins and one each of item1 and item6. Moving a field changes what those lines mean.
    int spot = 0;
    int exp = 12;
    int coins = 0;
    int item1 = 0;
    int item6 = 0;
    int finish = 0;
    int levelup = 0;
};

// Prepares the server for a good run, so a test changes just what it is about. The helpers go in
// the order open(), go(), walk(); after that a test advances the clock through the effect and
// reads the result.
class FieldMapTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        setMission(Mission{});
        server.on("play/do_mission", [this](const StubRequest& request) {
            // Counted before the answer is built, so the answer holds the progress after the step:
            // 2 of 10 becomes 3 of 10.
            ++mission.current;
            return StubReply{200, stepBody ? stepBody(request) : stepAnswer(step)};
        });
        server.on("play/finish_mission", [this](const StubRequest&) { return StubReply{200, okAnswer()}; });
        server.on("play/fill_energy", [this](const StubRequest&) {
            player.energy = 30;
            return StubReply{200, okAnswer()};
        });
        server.on("play/get_mission", [this](const StubRequest&) {
            return StubReply{200, "{" + result(0) + ",\"base_mission_packet\":[]}"};
        });
        server.reply("play/check_mission", "{" + result(0) + "}");
    }
    // Seven fields come from the step; the other item counts stay 0 and the fight data is fixed.
    std::string stepJson(const Step& s) const {
        return "{\"spot_type\":" + str(s.spot) + ",\"dragons\":[],\"battle_log\":[],\"battle_win\":1," +
               "\"opponent_id\":0,\"exp\":" + str(s.exp) + ",\"coins\":" + str(s.coins) +
               ",\"item1\":" + str(s.item1) +
               ",\"item2\":0,\"item3\":0,\"item4\":0,\"item5\":0,\"item6\":" + str(s.item6) +
               ",\"item7\":0,\"item8\":0,\"mission_finish\":" + str(s.finish) +
               ",\"is_levelup\":" + str(s.levelup) + "}";
    }
    // The mission and the step travel in separate packets, so a test can leave the step out and
    // still send a good answer.
    std::string stepAnswer(const Step& s) const {
        return okAnswer("\"mission_packet\":" + missionJson(mission) +
                        ",\"do_mission_packet\":" + stepJson(s));
    }
    FieldMapScene* open() {
        harness.runScene(FieldMapScene::scene(mission.type));
        EXPECT_TRUE(answered());
        return layer<FieldMapScene>();
    }
    // The same button is GO and STOP, so a second tap during a walk asks it to stop.
    void go(FieldMapScene* field) { harness.tap(field->getGoButton()); }
    // The walk's 1.8 s, then the step's answer.
    void walk() {
        // The extra 0.05 s carries the clock past the end of the walk, where rounding could leave
        // it just short.
        harness.advance(Landscape::kWalkSeconds + 0.05f);
        EXPECT_TRUE(answered());
    }
    LobbyPopupView* afterPlayView() const {
        CommonLayer* now = current();
        LobbyPopupView* found = nullptr;
        for (Node* child : now ? now->getChildren() : Vector<Node*>())
            if (auto* view = dynamic_cast<LobbyPopupView*>(child)) found = view;
        return found;
    }
    // False also when no view is open, so a false result does not tell that from a missing text.
    bool viewSays(const std::string& text) const {
        LobbyPopupView* view = afterPlayView();
        return view && harness.findLabel(text, view);
    }

    Step step;
    // When set, it takes the place of the answer built from step; an empty function goes back to
    // that one.
    std::function<std::string(const StubRequest&)> stepBody;
};

}  // namespace

TEST_F(FieldMapTest, TheStepRequestCarriesTheUpdateDateWithItsBlank) {
    FieldMapScene* field = open();
    go(field);
    EXPECT_TRUE(field->isWalking());
    EXPECT_TRUE(shows(field->getGoButton(), FieldMapScene::kStopFrame));
    // The tap alone sends nothing: the step is asked for when the walk is over.
    EXPECT_EQ(0u, server.count("play/do_mission"));
    walk();
    ASSERT_EQ(1u, server.count("play/do_mission"));
    EXPECT_EQ((std::vector<std::string>{"42", "3", "0", "3", "2026-01-01 00:00:00"}),
              server.requestsTo("play/do_mission")[0].fields);
    // The answer moved the progress on.
    EXPECT_EQ(3, StaticVars::s_missionPacket->current_step);
    EXPECT_EQ("30%", field->getProgressLabel()->getString());
    EXPECT_FLOAT_EQ(30, field->getProgressBar()->getPercentage());
}

TEST_F(FieldMapTest, EachAnswerLeadsWhereItShould) {
    // kLobby and kRebuilt show the same warning; they differ in the scene that OK leads to.
    enum class Then { kWalksOn, kBattle, kAreaClear, kCongratulation, kLobby, kRebuilt };
    struct Case {
        const char* what;
        Step step;
        // With 3 the finished mission is the game's last and the congratulation comes; with 42
        // there is a next area to ask about.
        int lastMission;
        std::string body;  // instead of the step, when set
        const char* sound;
        float seconds;  // game time the effect takes before what follows
        Then then;
    };
    Step finish;
    finish.finish = 1;
    const Step battle5{5};
    // A good result with a mission but no step, so the packet left from the previous step must not
    // be taken for a new one.
    const std::string noStep = okAnswer("\"mission_packet\":" + missionJson(Mission{}));
    const Case cases[] = {
        {"an experience spot", Step{0}, 42, "", "sound/get_exp.mp3", 0, Then::kWalksOn},
        {"an unknown spot", Step{9}, 42, "", "sound/get_exp.mp3", 0, Then::kWalksOn},
        {"coins", Step{2, 12, 30}, 42, "", "sound/get_coin.mp3", StepEffects::kCoinSeconds, Then::kWalksOn},
        {"a chest without drops", Step{3}, 42, "", "sound/open_chest.mp3", StepEffects::kChestSeconds,
         Then::kWalksOn},
        {"a big chest without drops", Step{4}, 42, "", "sound/open_chest.mp3", StepEffects::kChestSeconds,
         Then::kWalksOn},
        {"a battle", Step{1}, 42, "", "sound/battle.mp3", 0, Then::kBattle},
        {"a boss battle", battle5, 42, "", "sound/battle.mp3", 0, Then::kBattle},
        {"the mission's end", finish, 42, "", "sound/mission_clear.mp3", LevelUpBanner::kSecondsToNextStep,
         Then::kAreaClear},
        {"the game's last mission", finish, 3, "", "sound/mission_clear.mp3", 0, Then::kCongratulation},
        {"a refusal", Step{}, 42, "{" + result(2, "moved on") + "}", nullptr, 0, Then::kLobby},
        {"a broken body", Step{}, 42, "{\"result_packet\":", nullptr, 0, Then::kRebuilt},
        {"no step in a good answer", Step{}, 42, noStep, nullptr, 0, Then::kRebuilt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission m;
        m.last = c.lastMission;
        setMission(m);
        // The previous step was a battle: an answer without a step must not fight it again.
        DoMissionPacket* previous = DoMissionPacket::create();
        previous->spot_type = 1;
        StaticVars::replace(StaticVars::s_domissionPacket, static_cast<const DoMissionPacket*>(previous));
        step = c.step;
        stepBody = nullptr;
        if (!c.body.empty()) stepBody = [body = c.body](const StubRequest&) { return body; };
        // Drops earlier sounds, so the count of 1 below belongs to this case.
        harness.audio()->clear();
        FieldMapScene* field = open();
        go(field);
        walk();
        harness.advance(c.seconds + 0.05f);
        if (c.sound) {
            EXPECT_EQ(1, effects(c.sound));
        }
        switch (c.then) {
            case Then::kWalksOn:
                EXPECT_EQ(nullptr, harness.topPopup());
                EXPECT_TRUE(field->isWalking());
                EXPECT_TRUE(field->getGoButton()->isEnable());
                // The unknown spot 9 is kept as it came, yet it is treated like an experience
                // spot, with the same sound and the next walk.
                EXPECT_EQ(c.step.spot, StaticVars::s_domissionPacket->spot_type);
                break;
            case Then::kBattle:
                EXPECT_EQ(c.step.spot, StaticVars::s_domissionPacket->spot_type);
                fadeOver();
                ASSERT_NE(nullptr, layer<BattleScene>());
                EXPECT_EQ(mission.type, layer<BattleScene>()->getMode())
                    << "the battle is fought in the area";
                break;
            case Then::kAreaClear:
                EXPECT_EQ("Area clear/Move to next Area?", popupText());
                EXPECT_TRUE(field->isAreaClearPending());
                EXPECT_EQ(nullptr, field->getMainView()->getChildByTag(LevelUpBanner::kTag));
                break;
            case Then::kCongratulation:
                EXPECT_EQ("Congratulation!!/You've completed all Areas!!", popupText());
                ASSERT_TRUE(harness.pressPopupButton("OK"));
                ASSERT_TRUE(answered());
                EXPECT_EQ(1u, server.requestsTo("play/finish_mission").size());
                EXPECT_EQ(nullptr, StaticVars::s_missionPacket);
                fadeOver();
                EXPECT_NE(nullptr, layer<MissionMapScene>());
                break;
            case Then::kLobby:
                EXPECT_EQ("Warning/Network Error", popupText());
                ASSERT_TRUE(harness.pressPopupButton("OK"));
                fadeOver();
                EXPECT_NE(nullptr, layer<LobbyScene>());
                break;
            case Then::kRebuilt:
                EXPECT_EQ("Warning/Network Error", popupText());
                // Still 1, the battle set up above: the failed answer replaced nothing, and yet no
                // fight starts.
                EXPECT_EQ(1, StaticVars::s_domissionPacket->spot_type);
                ASSERT_TRUE(harness.pressPopupButton("OK"));
                fadeOver();
                ASSERT_NE(nullptr, layer<FieldMapScene>());
                // A rebuilt scene has the same class, so comparing pointers is what tells it from
                // one that stayed.
                EXPECT_NE(field, layer<FieldMapScene>());
                EXPECT_FALSE(layer<FieldMapScene>()->isMissionRunning());
                break;
        }
        // Finishes the requests still under way before the log is cleared, so that the counts of
        // the next case start at zero.
        drainRequests();
        server.clearRequests();
    }
}

TEST_F(FieldMapTest, StopEndsTheWalkWithoutARequestAndGoWithinTheWalkSendsOnce) {
    FieldMapScene* field = open();
    go(field);
    harness.advance(0.5f);
    go(field);  // STOP
    EXPECT_TRUE(field->isStopRequested());
    EXPECT_TRUE(shows(field->getGoButton(), FieldMapScene::kGoFrame));
    // Runs past the point where the walk would have asked for its step; the stop made at 0.5 s has
    // to hold until then.
    harness.advance(Landscape::kWalkSeconds);
    drainRequests();
    EXPECT_FALSE(field->isWalking());
    EXPECT_EQ(0u, server.count("play/do_mission"));

    go(field);  // GO: a new walk
    harness.advance(0.5f);
    go(field);  // STOP
    harness.advance(0.5f);
    // Takes the stop back 1.0 s into the walk of 1.8 s. Were a second walk started here, it would
    // end at 2.8 s, within the 2.85 s reached after walk(), and a second request would be counted.
    go(field);  // GO again, the same walk
    EXPECT_TRUE(field->isWalking());
    walk();
    EXPECT_EQ(1u, server.count("play/do_mission"));
}

TEST_F(FieldMapTest, WithoutEnergyGoOffersAPotionAndAnEmptyBagAsksToBuy) {
    // Set before open(), as GO goes by the energy the client already holds.
    player.energy = 0;
    setPlayer(player);
    FieldMapScene* field = open();
    go(field);
    EXPECT_FALSE(field->isMissionRunning());
    EXPECT_FALSE(field->isWalking());
    EXPECT_TRUE(shows(field->getGoButton(), FieldMapScene::kGoFrame));
    ASSERT_NE(nullptr, afterPlayView());
    EXPECT_TRUE(viewSays("Not Enough of Battle Points.\nUse Energy Potion?"));
    EXPECT_TRUE(viewSays("x 0"));
    ASSERT_TRUE(pressLabel("YES"));
    // The title and the message are joined by a slash. Without a potion, YES asks to buy some
    // instead of sending a refill.
    EXPECT_EQ("Warning/Not enough of potion.\nDo you want to buy potions now?", popupText());
    ASSERT_TRUE(harness.pressPopupButton("NO"));
    drainRequests();
    EXPECT_EQ(0u, server.count("play/fill_energy"));
}

TEST_F(FieldMapTest, ARefillWithTheAreaClearPendingAsksTheAreaClearQuestion) {
    player.energyPotions = 2;
    setPlayer(player);
    FieldMapScene* field = open();
    // The last step clears the mission and spends the last energy.
    step.finish = 1;
    // setPlayer() is not called again, so the client still has energy for GO and learns of the 0
    // from the step's answer.
    player.energy = 0;
    go(field);
    walk();
    harness.advance(LevelUpBanner::kSecondsToNextStep + 0.05f);
    // Two things are due at once: the potion offer comes first, and the area question waits behind
    // this flag.
    EXPECT_TRUE(field->isAreaClearPending());
    EXPECT_TRUE(viewSays("x 2"));
    ASSERT_TRUE(pressLabel("YES"));
    ASSERT_TRUE(answered());
    ASSERT_EQ(1u, server.count("play/fill_energy"));
    EXPECT_EQ((std::vector<std::string>{"42", "30"}), server.requestsTo("play/fill_energy")[0].fields);
    EXPECT_EQ(30, StaticVars::s_userPacket->energy_point);
    EXPECT_FALSE(field->isMissionRunning());
    // After the refill the pending question takes over, not a new walk.
    EXPECT_EQ("Area clear/Move to next Area?", popupText());
}

TEST_F(FieldMapTest, AChestShowsItsDropsInTableOrderAndThenWalksOn) {
    player.energy = 20;
    FieldMapScene* field = open();
    step = Step{4, 12, 0, 1, 1};
    go(field);
    walk();
    // Locked while the chest opens, so a tap cannot start a walk under the effect.
    EXPECT_FALSE(field->getGoButton()->isEnable());
    harness.advance(StepEffects::kChestSeconds + 0.05f);
    EXPECT_EQ(1, effects("sound/item_drop.mp3"));
    ASSERT_EQ(2u, field->getItems().size());
    EXPECT_TRUE(viewSays("Combine Potion"));
    // Drops come one view at a time: this OK opens the second, and closing that one lets the walk
    // go on.
    ASSERT_TRUE(pressLabel("OK"));
    EXPECT_TRUE(viewSays("Gold Chip"));
    EXPECT_FALSE(field->isWalking());
    ASSERT_TRUE(pressLabel("OK"));
    EXPECT_EQ(nullptr, afterPlayView());
    EXPECT_TRUE(field->isWalking());
}

TEST_F(FieldMapTest, LevelTenOffersTheArenaAndYesSkipsTheCardPopups) {
    FieldMapScene* field = open();
    // Raised after open(), so the client holds the old level until the step's answer brings the
    // new one.
    player.level = 10;
    cards = {{1, 1, 1, 130, 6}};
    step.levelup = 1;
    go(field);
    walk();
    harness.advance(LevelUpBanner::kSecondsToNextStep + 0.05f);
    EXPECT_EQ("Level up/Recharged Energy Points!\nBattle Points!", popupText());
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    EXPECT_EQ(std::string(SlotNotices::kTitle) + "/" + SlotNotices::forLevel(10)->message, popupText());
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    ASSERT_TRUE(viewSays("YES"));
    // The card's own popup is still waiting; YES leaves for the arena without showing it.
    EXPECT_EQ(1u, field->getLevelUpCards().size());
    ASSERT_TRUE(pressLabel("YES"));
    fadeOver();
    EXPECT_NE(nullptr, layer<ArenaScene>());
}

TEST_F(FieldMapTest, LevelElevenGoesStraightToTheCardPopupWithItsGains) {
    FieldMapScene* field = open();
    player.level = 11;
    // The second number is the slot, and 0 means outside the deck, so card 2 gets no popup
    // although the answer holds it.
    cards = {{1, 1, 1, 130, 6}, {2, 0, 1, 500, 6}};
    step.levelup = 1;
    go(field);
    walk();
    harness.advance(LevelUpBanner::kSecondsToNextStep + 0.05f);
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    // Level 11 brings neither a slot notice nor the arena question, so closing the level-up popup
    // leads to the card view.
    EXPECT_EQ(nullptr, harness.topPopup());
    // Only the deck card, against the card it was before the step.
    ASSERT_EQ(1u, field->getLevelUpCards().size());
    // The view shows the new 130 with the gain of 30 in brackets, counted from the 100 the card
    // had before the step.
    EXPECT_TRUE(viewSays("130("));
    EXPECT_TRUE(viewSays("30)"));
    EXPECT_TRUE(viewSays("6/30"));
    ASSERT_TRUE(pressLabel("OK"));
    EXPECT_EQ(nullptr, afterPlayView());
    EXPECT_TRUE(field->isWalking());
}

TEST_F(FieldMapTest, ProgressAndTheDeckStripFollowTheMissionAndTheSlots) {
    struct Case {
        int current, steps;
        const char* text;
        float percent;
    };
    // No steps at all give 0% rather than a division by zero. 7 of 9 is 77.78 percent: the text
    // cuts it to 77, the bar keeps the fraction.
    const Case cases[] = {{2, 10, "20%", 20}, {0, 0, "0%", 0}, {7, 9, "77%", 77.78f}};
    // The slots are 3, 0, 1 and 2: the card in slot 0 is no part of the deck, and the rest come
    // sorted as 1, 2, 3.
    setCards({{1, 3}, {2, 0}, {3, 1}, {4, 2}});
    for (const Case& c : cases) {
        Mission m;
        m.current = c.current;
        m.steps = c.steps;
        setMission(m);
        FieldMapScene* field = open();
        EXPECT_EQ(c.text, field->getProgressLabel()->getString());
        EXPECT_NEAR(c.percent, field->getProgressBar()->getPercentage(), 0.01f);
    }
    FieldMapScene* field = open();
    std::vector<int> slots;
    for (DragonPacket* card : DeckStrip::deckOf(StaticVars::s_dragonPacket)) slots.push_back(card->slot_num);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), slots);
    DeckStrip* strip = field->getDeckStrip();
    ASSERT_EQ(3u, strip->getChildren().size());
    // The cards are placed from an edge 480 left of the strip's middle, at 55, 130 and 205 from
    // there.
    const float left = strip->getContentSize().width / 2 - 480;
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(Vec2(left + 55 + 75 * j, 35), strip->getChildren().at(j)->getPosition());
        EXPECT_FLOAT_EQ(0.7f, strip->getChildren().at(j)->getScale());
    }
}

TEST_F(FieldMapTest, AWalkedMissionAsksAreaClearAtTheFirstGoAndNoFinishesIt) {
    Mission m;
    m.current = 10;
    setMission(m);
    FieldMapScene* field = open();
    go(field);
    EXPECT_FALSE(field->isWalking());
    EXPECT_FALSE(field->getGoButton()->isEnable());
    harness.advance(LevelUpBanner::kSecondsToNextStep + 0.05f);
    EXPECT_TRUE(field->getGoButton()->isEnable());
    EXPECT_EQ("Area clear/Move to next Area?", popupText());
    // NO still finishes the mission on the server; it just leads to the mission map instead of the
    // next area.
    ASSERT_TRUE(harness.pressPopupButton("NO"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(0u, server.count("play/do_mission"));
    ASSERT_EQ(1u, server.count("play/finish_mission"));
    EXPECT_EQ((std::vector<std::string>{"42", "3"}), server.requestsTo("play/finish_mission")[0].fields);
    fadeOver();
    EXPECT_NE(nullptr, layer<MissionMapScene>());
}

TEST_F(FieldMapTest, BackStopsTheWalkAndReturnsToTheMissionMap) {
    FieldMapScene* field = open();
    go(field);
    harness.tap(field->getMainView()->getChildByTag(FieldMapScene::kTagBackButton));
    EXPECT_TRUE(field->isStopRequested());
    // Leaving counts as a stop, so even after the full walk time no step may be sent.
    harness.advance(Landscape::kWalkSeconds);
    drainRequests();
    EXPECT_EQ(0u, server.count("play/do_mission"));
    ASSERT_NE(nullptr, layer<MissionMapScene>());
    EXPECT_EQ(1, layer<MissionMapScene>()->getArea());
}

TEST_F(FieldMapTest, YesToTheNextAreaOpensItsFieldMapOrEndsWhereTheAnswerSays) {
    struct Case {
        const char* what;
        int status;
        Mission next;
        const char* popup;  // what the answer shows, "" for nothing
    };
    Mission second;
    second.id = 4;
    second.type = 2;
    second.current = 0;
    const Case cases[] = {
        {"the next mission", 0, second, ""},
        {"the last one", 2, second, "/You've completed all Areas!!"},
        {"a failure", 1, second, "Warning/Network Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission m;
        m.current = 10;
        setMission(m);
        // Replaces the handler of the case before. c is captured by copy, so the handler does not
        // depend on the loop variable.
        server.on("play/next_mission", [this, c](const StubRequest&) {
            const std::string rest = "\"mission_packet\":" + missionJson(c.next);
            if (c.status == 0) return StubReply{200, okAnswer(rest)};
            return StubReply{200, "{" + result(c.status, "You've completed all Areas!!") +
                                      ",\"user_packet\":" + userJson(player) + "}"};
        });
        FieldMapScene* field = open();
        go(field);
        harness.advance(LevelUpBanner::kSecondsToNextStep + 0.05f);
        ASSERT_TRUE(harness.pressPopupButton("YES"));
        ASSERT_TRUE(answered());
        EXPECT_EQ((std::vector<std::string>{"42", "3"}),
                  server.requestsTo("play/next_mission").back().fields);
        // The text is empty without a popup; the notice about the last area has no title, hence
        // its leading slash.
        EXPECT_EQ(c.popup, popupText());
        if (c.status == 0) {
            fadeOver();
            ASSERT_NE(nullptr, layer<FieldMapScene>());
            // The area follows from the mission's type, 2, and not from its id, 4.
            EXPECT_EQ(2, layer<FieldMapScene>()->getArea());
            EXPECT_EQ(4, StaticVars::s_missionPacket->mission_id);
        } else {
            ASSERT_TRUE(harness.pressPopupButton("OK"));
            fadeOver();
            // Status 2 says that no area is left and ends in the lobby; the other failure builds
            // the field map anew, so a different object is expected.
            if (c.status == 2) {
                EXPECT_NE(nullptr, layer<LobbyScene>());
            } else {
                ASSERT_NE(nullptr, layer<FieldMapScene>());
                EXPECT_NE(field, layer<FieldMapScene>());
            }
        }
        drainRequests();
    }
}
