/*
 * Stages the arena scene with a logged-in player and prepared server replies. SetUp loads the
 * sheets, puts the player into StaticVars and registers two default replies, but does not open the
 * scene, so a test can still swap the player or a reply before it calls open(). The answer
 * builders nest: cards go into opponents, and opponents and the daily text go into a whole answer.
 * All of them join plain strings without escaping, so a name holding a quote or backslash would
 * break the JSON.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Common/PopupView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/ArenaScene.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneStage.h"

// One opponent of a list answer: the id, the name and the dragon ids of the deck.
struct Opponent {
    int id;
    std::string name;
    // The defaults let a test write just {501, "Rival"} and get a level-12 opponent with one card,
    // the same dragon 1032 that setUser gives the player.
    std::vector<int> deck = {1032};
    int level = 12;
};

// The arena's daily record and next reward as an answer carries them; a negative streak leaves it out.
struct DailyAndReward {
    int dailyStreak = 0;
    int rewardStreak = 1;
    int coins = 100;
    int bronze = 0, silver = 0, gold = 0, energyPotions = 0, battlePotions = 0;
    // Clearing a flag drops that member from the answer altogether, which is not the same as
    // sending it with zeros.
    bool withDaily = true;
    bool withReward = true;
};

// The arena against the stub server: a level-12 player with one card in slot 1, and answers to build.
class ArenaTest : public SceneStage<ArenaScene> {
protected:
    // dailyJson spells this id out as text in its user_id, so change both together.
    static constexpr int kUserId = 42;

    void SetUp() override {
        // A fatal failure inside the base SetUp returns only from that function; the wrapper makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(SceneStage::SetUp());
        ASSERT_TRUE(loadSheets());
        // Two battle points and one potion match the defaults of userAnswer, so the user/reload
        // reply below agrees with the stored player.
        setUser(2, 1);
        server.reply("tournament/get_arena_list", listAnswer({{501, "Rival"}}, {}, {}));
        server.reply("user/reload", userAnswer().str());
    }
    // The shared sheets and the card pictures; the thumbnails are the arena's own to load.
    static bool loadSheets() {
        bool all = SceneHarness::loadCommonSheets();
        auto* cache = engine::SpriteFrameCache::getInstance();
        for (int i = 1; i <= 7; ++i) {
            std::string sheet = "dragon_" + std::to_string(i) + ".plist";
            // The cache is shared, so sheets loaded earlier are skipped. The load stands left of
            // && so that one failed sheet does not keep the later ones from being tried.
            if (!cache->isSpriteFramesWithFileLoaded(sheet))
                all = cache->addSpriteFramesWithFile(sheet) && all;
        }
        return all;
    }

    static void setUser(int battlePoints, int battlePotions) {
        UserPacket* user = UserPacket::create();
        user->user_id = kUserId;
        user->user_name = "Tester";
        user->level = 12;
        user->slot_size = 3;
        user->card_limit = 50;
        user->battle_point = battlePoints;
        user->battle_time = 900;
        // Battle potions travel as item_8 here, in userAnswer and in the reward of dailyJson.
        user->item_8 = battlePotions;
        user->got_first_dragon = 1;
        StaticVars::setLoginUserPacket(user);
        DragonListPacket* cards = DragonListPacket::create();
        DragonPacket* card = DragonPacket::create();
        card->id = 7;
        card->dragon_id = 1032;
        card->level = 5;
        card->start_rank = 2;
        card->slot_num = 1;
        card->skill_type = 2;
        card->max_level = 30;
        cards->list.pushBack(card);
        StaticVars::setLoginDragonPacket(cards);
    }

    // The card id is the dragon id plus the slot, so a deck that repeats a dragon still gets
    // separate ids: {1032, 1032} yields 1033 and 1034.
    static std::string cardJson(int dragonId, int slot) {
        return "{\"id\":\"" + std::to_string(dragonId + slot) + "\",\"dragon_id\":\"" +
               std::to_string(dragonId) +
               "\",\"level\":\"5\",\"exp\":\"0\",\"start_rank\":\"2\",\"star_count\":\"1\","
               "\"total_star_count\":\"3\",\"skill_type\":\"2\",\"max_level\":\"30\",\"slot_num\":\"" +
               std::to_string(slot) + "\"}";
    }
    // An empty list yields "[]", so the member is still present in the answer. Slots count from 1
    // in deck order.
    static std::string opponentsJson(const std::vector<Opponent>& opponents) {
        std::string out = "[";
        for (size_t i = 0; i < opponents.size(); ++i) {
            const Opponent& o = opponents[i];
            std::string deck;
            for (size_t c = 0; c < o.deck.size(); ++c)
                deck += std::string(c ? "," : "") + cardJson(o.deck[c], static_cast<int>(c) + 1);
            out += std::string(i ? "," : "") + "{\"user_id\":\"" + std::to_string(o.id) +
                   "\",\"ally_code\":\"A" + std::to_string(o.id) + "\",\"user_name\":\"" + o.name +
                   "\",\"level\":\"" + std::to_string(o.level) + "\",\"dragons\":[" + deck + "]}";
        }
        return out + "]";
    }
    // Each part starts with its own comma because the text is appended after other members; with
    // both flags off the result is empty and adds nothing.
    static std::string dailyJson(const DailyAndReward& r) {
        std::string out;
        if (r.withDaily)
            out +=
                ",\"arena_daily_packet\":{\"_id\":\"1\",\"user_id\":\"42\",\"win\":\"3\",\"lose\":\"1\","
                "\"win_streak\":\"" +
                std::to_string(r.dailyStreak) + "\"}";
        if (r.withReward) {
            // Index i becomes item_(i+1): bronze at index 3 goes out as item_4, battle potions at
            // index 7 as item_8.
            const int items[8] = {0, 0, 0, r.bronze, r.silver, r.gold, r.energyPotions, r.battlePotions};
            out += ",\"arena_reward_packet\":{\"_id\":\"1\",\"win_streak\":\"" +
                   std::to_string(r.rewardStreak) + "\",\"coins\":\"" + std::to_string(r.coins) +
                   "\",\"gems\":\"3\"";
            for (int i = 0; i < 8; ++i)
                out += ",\"item_" + std::to_string(i + 1) + "\":\"" + std::to_string(items[i]) + "\"";
            out += "}";
        }
        return out;
    }
    static fixtures::Answer userAnswer(int battlePoints = 2, int battlePotions = 1) {
        return fixtures::okWithUser()
            .set("user_packet.level", 12)
            .set("user_packet.battle_point", battlePoints)
            .set("user_packet.item_8", battlePotions);
    }
    static std::string listAnswer(const std::vector<Opponent>& battle, const std::vector<Opponent>& revenge,
                                  const DailyAndReward& daily, int battlePoints = 2, int battlePotions = 1) {
        return fixtures::withMembers(userAnswer(battlePoints, battlePotions),
                                     ",\"arena_packet\":" + opponentsJson(battle) +
                                         ",\"revenge_packet\":" + opponentsJson(revenge) + dailyJson(daily));
    }
    // The user comes back with 1 battle point, one fewer than SetUp gave. The log names opponent
    // 501, the default rival, and carries an empty battle_log; without it only the user, daily and
    // reward parts are sent.
    static std::string battleAnswer(bool withLog) {
        std::string members = dailyJson({});
        if (withLog)
            members +=
                ",\"do_mission_packet\":{\"spot_type\":1,\"battle_win\":1,\"opponent_id\":501,"
                "\"dragons\":[" +
                cardJson(1032, 1) + "],\"battle_log\":[]}";
        return fixtures::withMembers(userAnswer(1), members);
    }

    ArenaScene* open() { return openScene(ArenaScene::scene()); }
    ArenaScene* arena() const { return running(); }
};
