/*
 * Writes the members of an answer document, one function per kind of packet, in the order of the
 * calls to JsonOut. Each public function adds a keyed member, so the caller must already have an
 * object open and must close it afterwards. Card lists and single cards both end in dragonFields,
 * where a DragonForm picks the optional fields. Energy, card stats, values and level progress are
 * worked out by rules while writing, not read from stored rows. Nothing is remembered between
 * calls except in the writer, so every begin needs its matching end.
 */
#include "server/game/Packets.h"

#include "server/game/JsonOut.h"
#include "server/game/Rules.h"

namespace server::packets {

namespace {

// Both stat key tables are indexed by the same number as CardStats::origin and increase, so
// reordering a table would label one stat's number with another's name.
constexpr const char* kOriginKeys[kStatCount] = {"origin_strength", "origin_attack", "origin_defense",
                                                 "origin_intelligence", "origin_speed"};
constexpr const char* kIncreaseKeys[kStatCount] = {"increase_strength", "increase_attack", "increase_defense",
                                                   "increase_intelligence", "increase_speed"};
constexpr const char* kSkillKeys[4] = {"skill1", "skill2", "skill3", "skill4"};
constexpr const char* kUserItemKeys[8] = {"item_1", "item_2", "item_3", "item_4",
                                          "item_5", "item_6", "item_7", "item_8"};
constexpr const char* kStepItemKeys[8] = {"item1", "item2", "item3", "item4",
                                          "item5", "item6", "item7", "item8"};

// kFull adds the card's value, kListed adds value and is_levelup, and kShort adds neither.
enum class DragonForm { kFull, kListed, kShort };

// The card fields every form shares; the short form (opponents' decks) has no value and no is_levelup.
void dragonFields(JsonOut& out, const CardRef& ref, DragonForm form) {
    const Card& c = ref.card;
    // A CardRef starts with a null kind, so whoever builds one must set it before it gets here;
    // the kind must also outlive the call.
    const CardKind& k = *ref.kind;
    rules::CardStats stats = rules::cardStats(k, c);
    out.textInt("id", c.id);
    out.textInt("dragon_id", c.dragonId);
    out.text("name", k.name);
    out.textInt("exp", c.exp);
    out.textInt("level", c.level);
    out.textInt("star_count", c.starCount);
    out.textInt("total_star_count", k.totalStarCount);
    out.textInt("start_rank", k.startRank);
    out.textInt("max_level", rules::cardMaxLevel(k, c));
    out.textInt("skill_type", k.skillType);
    out.textInt("skill_exp", c.skillExp);
    out.textInt("skill_level", c.skillLevel);
    for (int i = 0; i < 4; ++i) out.textInt(kSkillKeys[i], k.skill[i]);
    out.textDouble("skill_per", rules::skillChance(k, c));
    // Origin and increase go out separately, with enhance_ratio as a third field, because the
    // client computes the current stat from them: origin 40, increase 6.5 and ratio 1.2 give 55.8,
    // cut to 55.
    for (int s = 0; s < kStatCount; ++s) out.textInt(kOriginKeys[s], stats.origin[s]);
    for (int s = 0; s < kStatCount; ++s) out.textDouble(kIncreaseKeys[s], stats.increase[s]);
    out.textDouble("speed_value", k.speedValue);
    if (form != DragonForm::kShort) out.textInt("value", rules::cardValue(k, c));
    out.textInt("last_enhance_count", c.lastEnhanceCount);
    out.textInt("enhance_count", c.enhanceCount);
    out.textDouble("enhance_ratio", c.enhanceRatio);
    out.textInt("slot_num", c.slotNum);
    // Only lists carry this flag. It is set in memory by the request that levelled the card, so a
    // card freshly loaded from storage shows 0.
    if (form == DragonForm::kListed) out.textInt("is_levelup", c.isLevelup ? 1 : 0);
}

// An empty list still writes its key with an empty array, so the field is present in either case.
void dragonArray(JsonOut& out, const char* key, const std::vector<CardRef>& cards, DragonForm form) {
    out.beginArray(key);
    for (const CardRef& ref : cards) {
        out.beginObject();
        dragonFields(out, ref, form);
        out.endObject();
    }
    out.endArray();
}

// "item_1".. as strings in user and reward packets, "item1".. as numbers in a step's answer.
void itemFields(JsonOut& out, const std::array<int, 8>& items, bool asText) {
    // The loop bound, both key tables and the item array all have length 8 and must change
    // together.
    for (int i = 0; i < 8; ++i) {
        if (asText)
            out.textInt(kUserItemKeys[i], items[i]);
        else
            out.number(kStepItemKeys[i], items[i]);
    }
}

}  // namespace

// The writer does not look for repeated keys, so calling this twice within one object would write
// result_packet twice.
void result(JsonOut& out, int status, const std::string& title, const std::string& message) {
    out.beginObject("result_packet");
    out.number("status", status);
    out.text("title", title);
    out.text("message", message);
    out.endObject();
}

void user(JsonOut& out, const User& u, const UserExtras& x) {
    // The level bar needs progress within the level, while User::exp is a running total. Level 3
    // starts at 75, so a player with 100 gets init_exp 25 and need_exp 60.
    int start = rules::userLevelStart(u.level);
    out.beginObject("user_packet");
    out.textInt("user_id", u.id);
    out.text("user_code", rules::userCode(u.id));
    out.text("user_name", u.name);
    // The ally code is the same string as user_code, and arenaList builds an opponent's code in
    // the same way.
    out.text("ally_code", rules::userCode(u.id));
    out.text("facebook_id", "");
    out.text("facebook_name", "");
    out.text("facebook_pic", "");
    out.text("bundle_id", u.bundleId);
    out.number("need_exp", rules::userLevelSpan(u.level));
    out.number("init_exp", u.exp - start);
    out.textInt("exp", u.exp);
    out.textInt("level", u.level);
    out.textInt("coins", u.coins);
    out.textInt("cash", u.cash);
    out.textInt("slot_size", rules::slotSize(u.level));
    out.textInt("card_limit", rules::cardLimit(u.level));
    out.textInt("revenge_limit", rules::kRevengeLimit);
    // Points and countdowns all use the one x.now, so they describe the same moment. With energy
    // full in 600 seconds this writes 28 points, and energy_time below writes 600.
    out.textInt("energy_point", rules::energyPoint(u, x.now));
    out.textInt("battle_point", rules::battlePoint(u, x.now));
    itemFields(out, u.items, true);
    out.textInt("available_mission", u.availableMission);
    // The stored row knows only the mission's number, so the caller supplies its type and sub type
    // through UserExtras; left unset, both are 1.
    out.textInt("available_mission_type", x.missionType);
    out.textInt("available_mission_sub_type", x.missionSubType);
    out.textInt("win_count", u.winCount);
    out.textInt("lose_count", u.loseCount);
    out.textInt("got_first_dragon", u.gotFirstDragon);
    out.textInt("review", u.review);
    out.textInt("energy_time", rules::energyTime(u, x.now));
    out.textInt("battle_time", rules::battleTime(u, x.now));
    out.text("update_date", rules::updateDate(u.updatedAt));
    out.number("news_count", x.newsCount);
    out.endObject();
}

void dragonList(JsonOut& out, const char* key, const std::vector<CardRef>& cards) {
    dragonArray(out, key, cards, DragonForm::kListed);
}

void dragon(JsonOut& out, const char* key, const CardRef& card) {
    out.beginObject(key);
    dragonFields(out, card, DragonForm::kFull);
    out.endObject();
}

// The name, types and step count come from info and the progress from running. The two ids are not
// compared here, so the caller must pass the catalogue entry that belongs to running.missionId.
void mission(JsonOut& out, const RunningMission& running, const MissionInfo& info, int lastMission) {
    out.beginObject("mission_packet");
    out.textInt("mission_id", info.id);
    out.text("mission_name", info.name);
    out.textInt("mission_type", info.type);
    out.textInt("mission_sub_type", info.subType);
    out.beginArray("mission_data");
    // Spots are written as JSON numbers, unlike the counters around them, which are strings.
    for (int spot : running.path) out.element(static_cast<long long>(spot));
    out.endArray();
    // This count is the catalogue's, not running.path.size(), so it matches mission_data only when
    // the path was made with one spot per step.
    out.textInt("step_count", info.stepCount);
    out.textInt("current_step", running.currentStep);
    out.textInt("got_exp", running.gotExp);
    out.textInt("got_coins", running.gotCoins);
    out.textInt("got_chest", running.gotChest);
    out.textInt("is_clear", running.isClear);
    out.textInt("last_mission", lastMission);
    out.endObject();
}

// The pointers are followed without a null test, so the list must hold only live catalogue
// entries.
void baseMissions(JsonOut& out, const std::vector<const MissionInfo*>& missions) {
    out.beginArray("base_mission_packet");
    for (const MissionInfo* m : missions) {
        out.beginObject();
        out.textInt("id", m->id);
        out.textInt("type", m->type);
        out.textInt("sub_type", m->subType);
        out.textInt("zone", m->zone);
        out.text("mission_name", m->name);
        out.textInt("step_count", m->stepCount);
        out.textInt("battle_count", m->battleCount);
        out.textInt("dragon_count", m->dragonCount);
        out.textInt("coin_count", m->coinCount);
        out.textInt("chest_count", m->chestCount);
        // The catalogue holds experience per step; the packet shows the whole walk, so 4 per step
        // over 10 steps is written as 40.
        out.textInt("total_exp", m->expPerStep * m->stepCount);
        out.endObject();
    }
    out.endArray();
}

// Step results are JSON numbers, but the cards inside still use strings because they go through
// dragonFields. A step without a battle can leave the defaults, which give an empty battle_log and
// zeros.
void doMission(JsonOut& out, const DoMission& step) {
    out.beginObject("do_mission_packet");
    out.number("spot_type", step.spotType);
    dragonArray(out, "dragons", step.dragons, DragonForm::kShort);
    out.beginArray("battle_log");
    for (const BattleRow& row : step.battleLog) {
        out.beginArray();
        // Rows hold doubles even for kinds and targets. elementReal writes 12.0 as 12 and keeps
        // 12.5, so whole fields reach the client as integers.
        for (double v : row) out.elementReal(v);
        out.endArray();
    }
    out.endArray();
    out.number("battle_win", step.battleWin);
    out.number("opponent_id", step.opponentId);
    out.number("exp", step.exp);
    out.number("coins", step.coins);
    itemFields(out, step.items, false);
    out.number("mission_finish", step.missionFinish);
    out.number("is_levelup", step.isLevelup);
    out.endObject();
}

// Opponent carries a complete User, device id included. Only the id, code, name and level are
// written, so think about what other players may see before adding a field.
void arenaList(JsonOut& out, const char* key, const std::vector<Opponent>& opponents) {
    out.beginArray(key);
    for (const Opponent& o : opponents) {
        out.beginObject();
        out.textInt("user_id", o.user.id);
        out.text("ally_code", rules::userCode(o.user.id));
        out.text("user_name", o.user.name);
        out.textInt("level", o.user.level);
        dragonArray(out, "dragons", o.deck, DragonForm::kShort);
        out.endObject();
    }
    out.endArray();
}

// ArenaDaily also has a day number, which is not part of the packet.
void arenaDaily(JsonOut& out, const ArenaDaily& d) {
    out.beginObject("arena_daily_packet");
    out.textInt("_id", d.id);
    out.textInt("user_id", d.userId);
    out.textInt("win", d.win);
    out.textInt("lose", d.lose);
    out.textInt("win_streak", d.winStreak);
    out.endObject();
}

// The streak comes from the caller rather than from the reward entry, so the packet shows whatever
// streak is passed in.
void arenaReward(JsonOut& out, const ArenaReward& r, int winStreak) {
    out.beginObject("arena_reward_packet");
    out.textInt("_id", r.id);
    out.textInt("win_streak", winStreak);
    out.textInt("coins", r.coins);
    out.textInt("gems", r.gems);
    itemFields(out, r.items, true);
    out.endObject();
}

// Rows keep the order of the vector; nothing is sorted or filtered here. Probability and scale go
// through formatDouble, so 0.15 is sent as the string "0.15".
void enhanceTable(JsonOut& out, const std::vector<EnhanceRow>& rows) {
    out.beginArray("enhance_packet");
    for (const EnhanceRow& r : rows) {
        out.beginObject();
        out.textInt("id", r.id);
        out.textInt("rank", r.rank);
        out.textInt("enhance_count", r.enhanceCount);
        out.textInt("enhance_item_count", r.itemCount);
        out.textDouble("enhance_probability", r.probability);
        out.textDouble("enhance_scale", r.scale);
        out.text("enhance_description", r.description);
        out.endObject();
    }
    out.endArray();
}

// The notice is written on every call, so whether to show one is decided by the caller. The same
// holds for update and review below.
void maintenance(JsonOut& out, const std::string& notice) {
    out.beginObject("maintenance_notice");
    out.text("notice", notice);
    out.endObject();
}

void update(JsonOut& out, const ServerConfig& c) {
    out.beginObject("update_notice");
    out.text("notice", c.updateNotice);
    out.text("url", c.updateUrl);
    out.text("version", c.updateVersion);
    // The flag is a string here, while review_status below turns its bool into a JSON number.
    out.textInt("force_upgrade", c.forceUpdate ? 1 : 0);
    out.endObject();
}

void review(JsonOut& out, const ServerConfig& c) {
    out.beginObject("review_packet");
    out.number("review_status", c.review ? 1 : 0);
    out.number("review_for_open", c.reviewForOpen);
    out.text("review_noti", c.reviewNotice);
    out.text("review_url", c.reviewUrl);
    out.endObject();
}

// The product, position and name arrays are written one after another, each at its own length.
// Nothing here pairs a button name with its position, so the config must keep their order in step.
void events(JsonOut& out, const std::vector<EventInfo>& list) {
    out.beginArray("event_notice");
    for (const EventInfo& e : list) {
        out.beginObject();
        out.textInt("id", e.id);
        out.text("event_type", e.eventType);
        out.textInt("event_count", e.eventCount);
        out.textInt("open_probability", e.openProbability);
        out.beginArray("product_id");
        for (const std::string& p : e.productIds) out.element(p);
        out.endArray();
        out.beginArray("button_position");
        for (const auto& [x, y] : e.buttonPositions) {
            out.beginObject();
            // Coordinates are true JSON numbers, and one that is not finite becomes 0, which keeps
            // the document valid.
            out.real("x", x);
            out.real("y", y);
            out.endObject();
        }
        out.endArray();
        out.beginArray("button_name");
        for (const std::string& n : e.buttonNames) out.element(n);
        out.endArray();
        out.text("picture", e.picture);
        out.endObject();
    }
    out.endArray();
}

// The whole list is sent with its open_probability values; no random draw is made here.
void promotions(JsonOut& out, const std::vector<PromotionInfo>& list) {
    out.beginArray("promotion_packet");
    for (const PromotionInfo& p : list) {
        out.beginObject();
        out.text("picture", p.picture);
        out.textInt("open_probability", p.openProbability);
        out.text("url", p.url);
        out.text("promotion_game_id", p.promotionGameId);
        out.endObject();
    }
    out.endArray();
}

// The description is written even when hasReward is false.
void reward(JsonOut& out, bool hasReward, const std::string& description) {
    out.beginObject("reward_packet");
    out.textInt("has_reward", hasReward ? 1 : 0);
    out.text("description", description);
    out.endObject();
}

void games(JsonOut& out, const std::vector<PromotedGame>& list, const std::vector<bool>& installed) {
    out.beginArray("game_packet");
    for (size_t i = 0; i < list.size(); ++i) {
        const PromotedGame& g = list[i];
        out.beginObject();
        out.text("game_title", g.title);
        out.text("icon_url", g.iconUrl);
        out.text("download_url", g.downloadUrl);
        out.text("reward_description", g.rewardDescription);
        out.text("game_id", g.gameId);
        out.text("url_scheme", g.urlScheme);
        // Flags are matched to games by index, and a missing flag counts as not installed: with
        // three games and one flag, the last two get false. The caller must keep both lists in the
        // same order.
        out.boolean("isInstalled", i < installed.size() && installed[i]);
        out.endObject();
    }
    out.endArray();
}

// The opponent's name and level come from the news item itself, with no lookup of the opponent's
// current row.
void news(JsonOut& out, const std::vector<NewsItem>& items) {
    out.beginArray("news_packet");
    for (const NewsItem& n : items) {
        out.beginObject();
        out.textInt("id", n.id);
        out.textInt("user_id", n.userId);
        out.textInt("opponent_id", n.opponentId);
        out.text("opponent_name", n.opponentName);
        out.textInt("opponent_level", n.opponentLevel);
        out.text("comment", n.comment);
        out.endObject();
    }
    out.endArray();
}

}  // namespace server::packets
