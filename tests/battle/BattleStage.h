#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Common/PopupView.h"
#include "Classes/CommonView.h"
#include "Classes/Config.h"
#include "Classes/DCardSprite.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/BattleScene.h"
#include "Classes/StaticVars.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/network/LxHttpClient.h"
#include "tests/lobby/CardStage.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneStage.h"

// One card of a side as a test lays it out: its deck slot, its full strength and its first skill code.
struct Fighter {
    int slot;
    int strength = 100;
    int skill1 = 0;
    int dragonId = 1032;
};

using LogRow = std::vector<double>;

// The battle scene against the stub server: the player 42, both decks, the server's battle answer in
// StaticVars, and helpers that drive the replay on the game clock.
class BattleTest : public SceneStage<BattleScene> {
protected:
    static constexpr int kUser = 42;
    static constexpr int kOpponent = 1000;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneStage::SetUp());
        ASSERT_TRUE(loadCardSheets());
        // The entry reload answers without packets unless a test says otherwise, so the values a test
        // sets stay in place.
        server.reply("user/reload", fixtures::okWith());
        setUser(7);
        StaticVars::s_isEffectOn = true;
    }
    void setUser(int level) {
        UserPacket* user = UserPacket::create();
        user->user_id = kUser;
        user->user_name = "Tester";
        user->level = level;
        user->slot_size = 5;
        StaticVars::setLoginUserPacket(user);
    }

    static DragonPacket* cardOf(const Fighter& fighter) {
        DragonPacket* card = makeCard(fighter.dragonId);
        card->slot_num = fighter.slot;
        card->origin_strength = fighter.strength;
        card->enhance_ratio = 1.0;
        card->skill1 = fighter.skill1;
        return card;
    }

    // The player's deck as it was before the step and is now (a mission battle reads the first).
    void setDeck(const std::vector<Fighter>& fighters) {
        DragonListPacket* list = DragonListPacket::create();
        for (const Fighter& fighter : fighters) list->list.pushBack(cardOf(fighter));
        StaticVars::setLoginDragonPacket(list);
    }

    DoMissionPacket* setBattle(const std::vector<Fighter>& opponents, const std::vector<LogRow>& rows,
                               int win = 1, int opponentId = kOpponent) {
        DoMissionPacket* step = DoMissionPacket::create();
        for (const Fighter& fighter : opponents) step->dragons.pushBack(cardOf(fighter));
        step->battle_log = rows;
        step->battle_win = win;
        step->opponent_id = opponentId;
        StaticVars::replace(StaticVars::s_domissionPacket, static_cast<const DoMissionPacket*>(step));
        return StaticVars::s_domissionPacket;
    }

    // owner, actor, kind, target, amount, hp, covered, cover, cover amount, cover hp
    static LogRow mine(int kind, int actorPlace, int targetPlace, double amount, double hp,
                       int opponentId = kOpponent) {
        return {kUser,
                double(kUser + actorPlace),
                double(kind),
                double(opponentId + targetPlace),
                amount,
                hp,
                0,
                0,
                0,
                0};
    }
    static LogRow theirs(int kind, int actorPlace, int targetPlace, double amount, double hp,
                         int opponentId = kOpponent) {
        return {double(opponentId),
                double(opponentId + actorPlace),
                double(kind),
                double(kUser + targetPlace),
                amount,
                hp,
                0,
                0,
                0,
                0};
    }

    // Opens the battle and lets its entry reload be answered: on a phone the answer is in long before the
    // opening ends, and a test must not depend on how fast this machine's threads happen to be.
    BattleScene* open(int mode) {
        harness.runScene(BattleScene::scene(mode));
        harness.waitFor([] { return LxHttpClient::getInstance()->getRequestCount() == 0; });
        engine::Director::getInstance()->mainLoop(0.0f);  // delivers the answer without moving the clock
        return battle();
    }
    BattleScene* battle() const { return running(); }
    // The opening takes 1.7 s plus 0.3 s for each card of the larger side; the first step runs after it.
    static float openingSeconds(int cards) { return 1.7f + 0.3f * cards; }

    // Runs frames until the condition holds, for at most that much game time.
    bool advanceUntil(const std::function<bool()>& condition, float limitSeconds = 10) {
        for (float t = 0; t < limitSeconds; t += 1 / 60.0f) {
            if (condition()) return true;
            harness.frame();
        }
        return condition();
    }
    // Runs until the first row of the log is under way.
    bool untilFirstStep() {
        return advanceUntil([this] { return battle() && battle()->getReplay().cursor() > 0; });
    }

    // Runs until the replay has passed its last row and the banner is up; false when it stalls.
    bool replayToResult(float limitSeconds = 60) {
        for (float t = 0; t < limitSeconds; t += 0.1f) {
            if (battle() && battle()->isResultShown()) return true;
            harness.advance(0.1f);
        }
        return false;
    }

    // The chain has begun when the battle still shows it, or it has already led to the next scene.
    bool chainStartedOrLeft() const { return !battle() || battle()->hasChainStarted(); }

    int soundsPlayed(const std::string& file) const {
        int count = 0;
        for (const auto& call : harness.audio()->calls())
            if (call.kind == engine::RecordingAudioEngine::Kind::kPlayEffect &&
                call.path.size() >= file.size() &&
                call.path.compare(call.path.size() - file.size(), file.size(), file) == 0)
                ++count;
        return count;
    }

    PopupView* popup() const { return harness.topPopup(); }
};
