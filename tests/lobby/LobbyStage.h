/*
 * Puts a lobby scene on a test stage with a player, cards and canned server replies, then lets a
 * test look into the scene and tap it. SetUp prepares the card sheets, a fresh writable folder and
 * the replies. The player and cards go into the shared StaticVars packets, which the tests fill
 * before they open the scene. From then on the scene is looked up through the running scene on
 * each call, so the readers follow whatever is on stage.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/Common/PopupView.h"
#include "Classes/Config.h"
#include "Classes/DCardSprite.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/StaticVars.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/ui/LxButton.h"
#include "tests/lobby/CardStage.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneStage.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedHost.h"

// One card of the player's list as the tests set it up.
struct OwnedCard {
    // The field order matters, as tests write rows as plain lists: {5, 0, 300} is card 5, in no
    // slot, with value 300 and the default dragonId.
    int id;
    int slot;
    int value;
    int dragonId = 1032;
};

// The lobby against the stub server: a player, cards, the servers' usual answers, and helpers to read
// and drive the scene.
class LobbyTest : public SceneStage<LobbyScene> {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only leaves that function, so the wrapper is what
        // stops this one from going on with a half-built stage.
        ASSERT_NO_FATAL_FAILURE(SceneStage::SetUp());
        ASSERT_TRUE(loadCardSheets());
        writable = freshTestFolder("lobby").string() + "/";
        engine::FileUtils::getInstance()->setWritablePath(writable);
        server.reply("play/check_mission", fixtures::okWith());
        server.reply("check/checkPromotion", fixtures::okWith(R"("promotion_packet":[])"));
        server.reply("check/checkEvent", fixtures::okWith(R"("event_notice":[])"));
    }
    // Fills the packet anew on each call, so nothing carries over from an earlier one. Fields
    // without a parameter get fixed values, such as a card limit of 100.
    void setUser(int level, int slotSize, int gotFirstDragon = 1, int newsCount = 0) {
        UserPacket* user = UserPacket::create();
        user->user_id = 42;
        user->user_name = "Tester";
        user->level = level;
        user->slot_size = slotSize;
        user->got_first_dragon = gotFirstDragon;
        user->news_count = newsCount;
        user->card_limit = 100;
        user->energy_point = 10;
        user->energy_time = 600;
        user->need_exp = 100;
        StaticVars::setLoginUserPacket(user);
    }

    static DragonPacket* cardOf(const OwnedCard& row) {
        DragonPacket* card = makeCard(row.dragonId);
        card->id = row.id;
        card->slot_num = row.slot;
        card->value = row.value;
        return card;
    }

    void setCards(const std::vector<OwnedCard>& rows) {
        DragonListPacket* list = DragonListPacket::create();
        for (const OwnedCard& row : rows) list->list.pushBack(cardOf(row));
        StaticVars::setLoginDragonPacket(list);
    }

    // A number of unslotted cards, for the card-limit cases.
    void setCardCount(int count) {
        std::vector<OwnedCard> rows;
        // Ids count up from 1. The first card takes slot 1 and the others slot 0, so a count of 3
        // gives {1, 1, 100}, {2, 0, 100} and {3, 0, 100}.
        for (int i = 1; i <= count; ++i) rows.push_back({i, i == 1 ? 1 : 0, 100});
        setCards(rows);
    }

    static std::string cardJson(const OwnedCard& row) {
        // Numbers are written as quoted strings. Only id, dragonId, value and slot come from the
        // row; name, level and the rest are the same for every card.
        return "{\"id\":\"" + std::to_string(row.id) + "\",\"dragon_id\":\"" + std::to_string(row.dragonId) +
               "\",\"name\":\"Drake\",\"level\":\"5\",\"exp\":\"0\",\"start_rank\":\"2\",\"star_count\":"
               "\"1\","
               "\"total_star_count\":\"3\",\"skill_type\":\"2\",\"max_level\":\"30\",\"enhance_ratio\":\"1."
               "0\","
               "\"value\":\"" +
               std::to_string(row.value) + "\",\"slot_num\":\"" + std::to_string(row.slot) + "\"}";
    }
    static std::string cardsJson(const std::vector<OwnedCard>& rows) {
        return fixtures::jsonArray(rows, cardJson);
    }

    LobbyScene* open() {
        harness.runScene(LobbyScene::scene());
        return lobby();
    }
    LobbyScene* lobby() const { return running(); }
    // Opens the lobby and lets the start-up sequence finish.
    LobbyScene* openAndSettle() {
        LobbyScene* scene = open();
        // These are EXPECT checks because the function returns a value, and the ASSERT macros work
        // only in functions returning void.
        EXPECT_TRUE(settle());
        EXPECT_TRUE(harness.waitFor([] { return !StaticVars::s_isShowShop; }));
        harness.advance(0.5f);
        return scene;
    }
    engine::Node* view(int tag) const { return lobby() ? lobby()->getChildByTag(tag) : nullptr; }
    engine::Node* mainButton(int tag) const {
        return lobby() && lobby()->getMainView() ? lobby()->getMainView()->getChildByTag(tag) : nullptr;
    }
    // The id of the card the slot shows, or 0 for an empty slot.
    int shownIn(int slot) const {
        LxButton* button = lobby()->getSlot(slot);
        // A slot without a button gives -1, which a test can tell from 0, a button that holds no
        // card.
        if (!button) return -1;
        for (engine::Node* child : button->getChildren()) {
            if (auto* card = dynamic_cast<CardSprite*>(child)) return card->getPacket()->id;
        }
        return 0;
    }
    ScriptedHost* host() const { return harness.host(); }
    PopupView* popup() const { return harness.topPopup(); }
    // Taps a button of the popup frame by its label text.
    bool tapLabel(const std::string& text) {
        engine::Label* label = harness.findLabel(text);
        if (!label) return false;
        // The label is a child of the button, so the tap goes to its parent. With no such label
        // the method returns false before it gets here.
        return harness.tap(label->getParent());
    }

    std::string writable;
};
