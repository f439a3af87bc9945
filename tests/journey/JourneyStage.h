/*
 * Shared fixture for tests of the journey scenes. It holds a player, a list of cards and a mission
 * as plain structs and turns each into two forms: a packet stored in StaticVars, which stands for
 * what the client already knows, and JSON text for the stub server's answers. The setters update
 * the fixture's copy together with the packet, so answers built later from that copy agree with
 * the client's state. The remaining helpers drive the harness: they wait for answers, let game
 * time pass and look up layers, sprites and buttons.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Common/PopupView.h"
#include "Classes/CommonLayer.h"
#include "Classes/Config.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxButton.h"
#include "tests/afterplay/Sounds.h"
#include "tests/lobby/CardStage.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneStage.h"

// The player as the stub server reports them in every answer.
struct Player {
    int level = 7;
    int energy = 20;
    int energyPotions = 0;
    int types = 1;     // available_mission_type
    int subTypes = 1;  // available_mission_sub_type
    // Highest mission id that a zone lists: with 2, a zone holding missions 1, 2 and 3 shows the
    // first two.
    int available = 1;
    std::string updateDate = "2026-01-01 00:00:00";
};

// One card of the player's list: its slot, whether it gained a level, its strength and level.
struct Card {
    int id;
    int slot;
    int levelup = 0;
    int strength = 100;
    int level = 5;
};

// The running mission as the tests set it up and the server answers it.
struct Mission {
    int id = 3;
    // The mission's area, with subType as the zone inside it: type 2 and subType 5 mean area 2,
    // zone 5.
    int type = 1;
    int subType = 1;
    int steps = 10;
    int current = 2;
    int last = 42;
    std::string name = "Forest Path";
};

// The journey scenes against the stub server: the player, their cards and mission, canned answers and
// helpers that state the game time they let pass.
class JourneyTest : public SceneStage<CommonLayer> {
protected:
    void SetUp() override {
        // A fatal assertion leaves only the function it stands in, so this check is what stops the
        // setup here when the base setup fails.
        ASSERT_NO_FATAL_FAILURE(SceneStage::SetUp());
        ASSERT_TRUE(loadCardSheets());
        setPlayer(player);
        setCards({{1, 1}});
        replyReload();
    }
    // ---- state and answers
    void setPlayer(const Player& p) {
        player = p;
        UserPacket* user = UserPacket::create();
        user->user_id = 42;
        user->user_name = "Tester";
        user->level = p.level;
        user->energy_point = p.energy;
        // Grows by 300 for each point below 30: an energy of 20 gives 3000 and a full 30 gives 0.
        // userJson repeats this formula, so change both together.
        user->energy_time = (30 - p.energy) * 300;
        user->item_7 = p.energyPotions;
        user->available_mission_type = p.types;
        user->available_mission_sub_type = p.subTypes;
        user->available_mission = p.available;
        user->update_date = p.updateDate;
        user->need_exp = 100;
        StaticVars::setLoginUserPacket(user);
    }
    // Replaces the whole list; an empty one stores a packet without cards.
    void setCards(const std::vector<Card>& list) {
        cards = list;
        DragonListPacket* packet = DragonListPacket::create();
        for (const Card& c : list) packet->list.pushBack(cardOf(c));
        StaticVars::setLoginDragonPacket(packet);
    }
    static DragonPacket* cardOf(const Card& c) {
        // The number 1032 is also the dragon_id that cardJson writes, which keeps both forms of a
        // card the same.
        DragonPacket* card = makeCard(1032, c.level);
        card->id = c.id;
        card->slot_num = c.slot;
        card->is_levelup = c.levelup;
        card->origin_strength = c.strength;
        card->enhance_ratio = 1.0;
        return card;
    }
    void setMission(const Mission& m) {
        mission = m;
        MissionPacket* packet = MissionPacket::create();
        packet->mission_id = m.id;
        packet->mission_name = m.name;
        packet->mission_type = m.type;
        packet->mission_sub_type = m.subType;
        packet->step_count = m.steps;
        packet->current_step = m.current;
        packet->last_mission = m.last;
        StaticVars::replace(StaticVars::s_missionPacket, static_cast<const MissionPacket*>(packet));
    }

    static std::string str(int value) { return std::to_string(value); }
    std::string userJson(const Player& p) const {
        fixtures::Answer user{{"u", "user"}};
        user.set("u.level", p.level)
            .set("u.energy_point", p.energy)
            .set("u.energy_time", (30 - p.energy) * 300)
            .set("u.item_7", p.energyPotions)
            .set("u.available_mission_type", p.types)
            .set("u.available_mission_sub_type", p.subTypes)
            .set("u.available_mission", p.available)
            .set("u.update_date", p.updateDate);
        // The text has the shape {"u":{...}}. Skipping 5 characters removes the opening {"u": and
        // a length of size minus 6 also drops the last brace: {"u":{"a":1}} has 13 characters, so
        // 7 remain, {"a":1}. This relies on "u" being the only outer key and on text without
        // spaces.
        const std::string text = user.str();
        return text.substr(5, text.size() - 6);  // the object under "u"
    }
    static std::string cardJson(const Card& c) {
        return "{\"id\":\"" + str(c.id) + "\",\"dragon_id\":\"1032\",\"name\":\"Drake\",\"level\":\"" +
               str(c.level) +
               "\",\"exp\":\"0\",\"start_rank\":\"2\",\"star_count\":\"1\",\"total_star_count\":\"3\","
               "\"skill_type\":\"2\",\"max_level\":\"30\",\"enhance_ratio\":\"1.0\",\"value\":\"100\","
               "\"origin_strength\":\"" +
               str(c.strength) + "\",\"slot_num\":\"" + str(c.slot) + "\",\"is_levelup\":\"" +
               str(c.levelup) + "\"}";
    }
    static std::string cardsJson(const std::vector<Card>& list) {
        return fixtures::jsonArray(list, cardJson);
    }
    // The name goes in unescaped, so it must not contain quotes or backslashes. Numbers are
    // written as JSON strings.
    static std::string missionJson(const Mission& m) {
        return "{\"mission_id\":\"" + str(m.id) + "\",\"mission_name\":\"" + m.name +
               "\",\"mission_type\":\"" + str(m.type) + "\",\"mission_sub_type\":\"" + str(m.subType) +
               "\",\"mission_data\":[],\"step_count\":\"" + str(m.steps) + "\",\"current_step\":\"" +
               str(m.current) +
               "\",\"got_exp\":\"0\",\"got_coins\":\"0\",\"got_chest\":\"0\",\"is_clear\":\"0\",\"last_"
               "mission\":\"" +
               str(m.last) + "\"}";
    }
    // Returns one member without outer braces, so the caller wraps it and may append more members
    // after a comma. Status 0 is a success; the tests use 1 for a refusal.
    static std::string result(int status, const std::string& message = "") {
        return "\"result_packet\":{\"status\":" + str(status) + ",\"title\":\"\",\"message\":\"" + message +
               "\"}";
    }
    // A success with the player and the cards as the tests hold them, and whatever else the answer carries.
    std::string okAnswer(const std::string& rest = "") const {
        // The rest is given without a leading comma, which is added here only when there is
        // something to append.
        return "{" + result(0) + ",\"user_packet\":" + userJson(player) +
               ",\"dragon_packet\":" + cardsJson(cards) + (rest.empty() ? "" : "," + rest) + "}";
    }
    void replyReload() {
        // The answer is built when a request arrives, not here, so a later setPlayer or setCards
        // changes what a reload returns.
        server.on("user/reload", [this](const StubRequest&) { return StubReply{200, okAnswer()}; });
    }

    // ---- driving
    template <class Layer>
    Layer* layer() const {
        return scenewaits::runningLayer<Layer>(harness);
    }
    CommonLayer* current() const { return running(); }
    // Waits, without letting game time pass on purpose, until every answer has been handled.
    bool answered() {
        // The outcome is kept before the extra frame runs, so a wait that failed is still reported
        // to the caller.
        const bool done = scenewaits::quiet<CommonLayer>(harness);
        harness.frame();
        return done;
    }
    // A fade change of scenes takes half a second.
    void fadeOver() { harness.advance(0.6f); }
    // False also when the sprite is null or the frame is not in the cache, so a missing sheet
    // cannot pass as a match.
    static bool shows(const engine::Sprite* sprite, const std::string& frame) {
        auto* cached = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        return sprite && cached && sprite->isFrameDisplayed(cached);
    }
    // Presses the labelled button on the front-most view of the layer.
    bool pressLabel(const std::string& text) {
        harness.advance(0.4f);
        // Labels with this text whose parent is not a button are skipped. The first button found
        // decides the result, and without one nothing is tapped.
        for (engine::Label* label : harness.labelsWithText(text)) {
            if (auto* button = dynamic_cast<LxButton*>(label->getParent())) return harness.tap(button);
        }
        return false;
    }
    int effects(const std::string& name) const { return effectsPlayed(harness.audio(), name); }

    Player player;
    std::vector<Card> cards;
    Mission mission;
};
