/*
 * Prepares the combination scene for a test and drives it the way a player would. SetUp readies
 * the sheets, the server's reply and a user; a test then adds its cards and enhance rows, which
 * like the user go into StaticVars, and calls open() last so that the scene starts with them in
 * place. From there the touch helpers and act() tap through the harness, while marked, grey,
 * slotId and lastEffect read back what the taps changed. A Card describes the same dragon on both
 * sides: as the packet the scene starts from and as the JSON of a server answer.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Common/PopupView.h"
#include "Classes/Config.h"
#include "Classes/DThumbSprite.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/CombinationScene.h"
#include "Classes/StaticVars.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxButton.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneStage.h"

// One card of the player's list as a test sets it up.
struct Card {
    // No default here, so a test names the id itself. Use values other than 0, because slotId()
    // returns 0 for an empty slot.
    int id;
    int rank = 1;
    int slot = 0;
    int value = 100;
    int dragonId = 1010;
    int skillLevel = 1;
    int stars = 0;
    int totalStars = 3;
    int enhance = 0;
    int attack = 100;
    int skillExp = 0;
};

// The combination scene against the stub server: a player with cards and the enhance table, the reload
// the scene sends on entering, and helpers to read and drive the pages.
class CombinationTest : public SceneStage<CombinationScene> {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp returns from that function alone; the wrapper
        // makes this one stop as well.
        ASSERT_NO_FATAL_FAILURE(SceneStage::SetUp());
        ASSERT_TRUE(SceneHarness::loadCommonSheets());
        auto* cache = engine::SpriteFrameCache::getInstance();
        for (int i = 1; i <= 7; ++i) {
            const std::string sheet = "dragon_" + std::to_string(i) + ".plist";
            // The cache is a shared instance and may still hold a sheet from earlier, so it is
            // asked before loading.
            if (!cache->isSpriteFramesWithFileLoaded(sheet)) {
                ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet));
            }
        }
        server.reply("user/reload", fixtures::okWith());
        setUser();
    }
    // May be called again before open() to swap in another player, as the new packet replaces the
    // login user. One number fills all three item counts, so setUser(0) leaves none of the three.
    void setUser(int potions = 10, int cash = 20) {
        UserPacket* user = UserPacket::create();
        user->user_id = 42;
        user->level = 20;
        user->slot_size = 3;
        user->card_limit = 50;
        user->item_1 = user->item_2 = user->item_3 = potions;
        user->cash = cash;
        user->coins = 1000;
        user->energy_point = 30;
        user->need_exp = 100;
        StaticVars::setLoginUserPacket(user);
    }

    // Level 5, skill type 2, maximum level 30 and enhance ratio 1.0 are fixed here and again in
    // cardJson; change both together, or a card will differ between the login list and a server
    // answer. The names differ as it is: id 7 is "Drake 7" here and plain "Drake" there.
    static DragonPacket* packetOf(const Card& c) {
        DragonPacket* card = DragonPacket::create();
        card->id = c.id;
        card->dragon_id = c.dragonId;
        card->name = "Drake " + std::to_string(c.id);
        card->level = 5;
        card->start_rank = c.rank;
        card->slot_num = c.slot;
        card->value = c.value;
        card->skill_type = 2;
        card->skill_level = c.skillLevel;
        card->skill_exp = c.skillExp;
        card->star_count = c.stars;
        card->total_star_count = c.totalStars;
        card->enhance_count = c.enhance;
        card->origin_attack = c.attack;
        card->enhance_ratio = 1.0;
        card->max_level = 30;
        return card;
    }
    void setCards(const std::vector<Card>& cards) {
        DragonListPacket* list = DragonListPacket::create();
        for (const Card& c : cards) list->list.pushBack(packetOf(c));
        StaticVars::setLoginDragonPacket(list);
    }
    // Rows of (rank, count, potions, probability, scale).
    void setEnhanceTable(const std::vector<std::tuple<int, int, int, double, double>>& rows) {
        // A new table is built on each call, so rows do not add up over calls. The row {2, 1, 3,
        // 0.5, 1.2} reads as rank 2, enhance count 1, 3 potions, probability 0.5 and scale 1.2.
        EnhanceListPacket* table = EnhanceListPacket::create();
        for (const auto& [rank, count, potions, probability, scale] : rows) {
            EnhancePacket* row = EnhancePacket::create();
            row->rank = rank;
            row->enhance_count = count;
            row->enhance_item_count = potions;
            row->enhance_probability = probability;
            row->enhance_scale = scale;
            table->list.pushBack(row);
        }
        StaticVars::replace(StaticVars::s_enhancePacket, static_cast<const EnhanceListPacket*>(table));
    }

    static std::string cardJson(const Card& c) {
        // Numbers travel as quoted strings, so Card{7} begins with {"id":"7","dragon_id":"1010".
        auto s = [](auto v) { return "\"" + std::to_string(v) + "\""; };
        return "{\"id\":" + s(c.id) + ",\"dragon_id\":" + s(c.dragonId) +
               ",\"name\":\"Drake\",\"level\":\"5\"," + "\"exp\":\"0\",\"start_rank\":" + s(c.rank) +
               ",\"star_count\":" + s(c.stars) + ",\"total_star_count\":" + s(c.totalStars) +
               ",\"skill_type\":\"2\",\"skill_level\":" + s(c.skillLevel) +
               ",\"skill_exp\":" + s(c.skillExp) + ",\"max_level\":\"30\"," +
               "\"origin_attack\":" + s(c.attack) + ",\"enhance_count\":" + s(c.enhance) +
               ",\"enhance_ratio\":\"1.0\",\"value\":" + s(c.value) + ",\"slot_num\":" + s(c.slot) + "}";
    }
    static std::string cardsJson(const std::vector<Card>& cards) {
        return fixtures::jsonArray(cards, cardJson);
    }
    // The answer of a card operation: the cards after it, and the base before and after.
    static std::string operationAnswer(const std::vector<Card>& cards, const Card& before,
                                       const Card& after) {
        // The members are joined without outer braces, as a fragment for okWith. The two base
        // cards are written as given and need not occur in the list.
        return fixtures::okWith("\"dragon_packet\":" + cardsJson(cards) + ",\"origin_dragon\":" +
                                cardJson(before) + ",\"current_dragon\":" + cardJson(after));
    }

    CombinationScene* open(int tab = 1) {
        // Set before the scene is created, so that it does not come up with a tab left by an
        // earlier test.
        StaticVars::s_currentTab = tab;
        return openScene(CombinationScene::scene());
    }
    CombinationScene* scene() const { return running(); }

    bool touchCard(int id) {
        LxButton* button = scene()->getListButton(id);
        // Records the failure but goes on, which is why the tap below still has to be guarded
        // against null.
        EXPECT_NE(button, nullptr) << "card " << id;
        return button && harness.tap(button);
    }
    bool touchSlot(size_t slot) { return harness.tap(scene()->getSlotButton(slot)); }
    bool marked(int id) const {
        ThumbSprite* thumb = scene()->getListThumb(id);
        // Also false when the card has no thumb in the list, so a false result alone does not
        // prove that the card is shown.
        return thumb && thumb->isSelected();
    }
    bool grey(int id) const {
        LxButton* button = scene()->getListButton(id);
        return button && button->getButtonType() == kButtonTypePlain;
    }
    int slotId(size_t slot) const {
        DragonPacket* card = scene()->getSlotCard(slot);
        return card ? card->id : 0;
    }
    // Taps the action button and, when a confirmation asks, YES.
    void act(bool confirm = true) {
        harness.tap(scene()->getPage()->getChildByTag(CombinationScene::kTagActionButton));
        // Pass confirm = false when the tap asks nothing, or when the test wants to answer the
        // popup itself.
        if (confirm) harness.pressPopupButton("YES");
    }

    // The last effect played, by its file name.
    std::string lastEffect() const {
        const auto* call = harness.audio()->last(engine::RecordingAudioEngine::Kind::kPlayEffect);
        if (!call) return "";
        // The search runs from the end and the folder stays in the result, so compare with
        // "sound/woosh.mp3", not "woosh.mp3". A path without that folder comes back whole.
        const size_t slash = call->path.rfind("sound/");
        return slash == std::string::npos ? call->path : call->path.substr(slash);
    }
};
