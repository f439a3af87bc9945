/*
 * Turns the game's JSON data files into tables in memory and answers lookups on them. Loading runs
 * through a fixed list of files, reading each one whole and handing its text to its own loader,
 * and stops at the first failure with a message. Absent fields take defaults and some numbers are
 * clamped, while a few faults, such as a repeated card id, refuse the file. Lookups return
 * pointers or references into the stored tables, so they are good only while those tables stay
 * unchanged, and loading has to come first.
 */
#include "libs/GameData/Catalogue.h"

#include <algorithm>
#include <set>

#include "libs/GameData/JsonRead.h"

namespace gamedata {

using json::doubleOr;
using json::intOr;
using json::stringOr;

namespace {

constexpr const char* kStatKeys[kStatCount] = {"strength", "attack", "defense", "intelligence", "speed"};

// Null stands both for an absent key and for a value that is not an array, so callers handle the
// two alike.
const rapidjson::Value* arrayMember(const rapidjson::Document& doc, const char* key) {
    const rapidjson::Value* v = json::member(doc, key);
    return v && v->IsArray() ? v : nullptr;
}

// Parses a document whose root is an object; false with a message naming what is wrong.
bool parseDocument(const std::string& json, rapidjson::Document* doc, std::string* error) {
    doc->Parse(json.c_str(), json.size());
    if (doc->HasParseError() || !doc->IsObject()) {
        if (error) *error = "not a JSON object";
        return false;
    }
    return true;
}

// Returns false in every case, so a caller can report and leave in one statement; a null error
// just drops the message.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::array<int, 8> readItems(const rapidjson::Value& obj) {
    std::array<int, 8> items{};
    const rapidjson::Value* v = json::member(obj, "items");
    if (!v) return items;
    // Keys count from 1 and the array from 0: "item_1" lands in items[0] and "item_8" in items[7].
    // An absent key leaves 0, as does a missing "items" object.
    for (int i = 0; i < 8; ++i) items[i] = intOr(*v, ("item_" + std::to_string(i + 1)).c_str(), 0);
    return items;
}

}  // namespace

bool readDataFile(const std::string& path, std::string* text, std::string* error) {
    if (json::readFile(path, text)) return true;
    return fail(error, "cannot read " + path);
}

// Tables filled before a failing file stay filled, so a false result means the catalogue is only
// partly loaded.
bool Catalogue::load(const std::string& dataDir, std::string* error) {
    using Loader = bool (Catalogue::*)(const std::string&, std::string*);
    struct File {
        const char* name;
        Loader load;
    };
    static constexpr File kFiles[] = {
        {"cards.json", &Catalogue::loadCards},
        {"missions.json", &Catalogue::loadMissions},
        {"enhance.json", &Catalogue::loadEnhance},
        {"products.json", &Catalogue::loadProducts},
        {"arena_rewards.json", &Catalogue::loadArenaRewards},
    };
    // An empty folder stays empty, which makes the names relative to the working directory; "data"
    // becomes "data/", and "data/" is left as it is.
    std::string dir = dataDir.empty() || dataDir.back() == '/' ? dataDir : dataDir + "/";
    for (const File& file : kFiles) {
        std::string text, message;
        if (!readDataFile(dir + file.name, &text, error)) return false;
        // Loaders know nothing of paths, so the file is named here, as in "data/missions.json: no
        // missions". A read failure already carries its path and is passed on untouched.
        if (!(this->*file.load)(text, &message)) return fail(error, dir + file.name + ": " + message);
    }
    return true;
}

// Cards are appended one by one, so on failure the list keeps those accepted before the bad one.
bool parseCards(const std::string& json, std::vector<CardKind>* kinds, std::string* error) {
    rapidjson::Document doc;
    if (!parseDocument(json, &doc, error)) return false;
    const rapidjson::Value* list = arrayMember(doc, "cards");
    if (!list || list->Empty()) return fail(error, "no cards");
    std::set<int> seen;
    for (const auto& c : list->GetArray()) {
        CardKind k;
        k.dragonId = intOr(c, "dragon_id", 0);
        // Needs dragonId read first: without a "family" key, card 123 falls into family 12 by
        // integer division.
        k.family = intOr(c, "family", k.dragonId / 10);
        k.name = stringOr(c, "name", "");
        k.colour = stringOr(c, "color", "");
        // The clamp keeps the rank usable as an index into the per-rank lists: 0 becomes 1 and 9
        // becomes 5.
        k.startRank = std::clamp(intOr(c, "start_rank", 1), 1, 5);
        k.totalStarCount = intOr(c, "total_star_count", 1);
        k.maxLevel = intOr(c, "max_level", 30);
        for (int s = 0; s < kStatCount; ++s) {
            k.origin[s] = intOr(c, (std::string("origin_") + kStatKeys[s]).c_str(), 1);
            k.growth[s] = doubleOr(c, (std::string("growth_") + kStatKeys[s]).c_str(), 0.0);
        }
        k.skillType = intOr(c, "skill_type", 1);
        for (int s = 0; s < 4; ++s) k.skill[s] = intOr(c, ("skill" + std::to_string(s + 1)).c_str(), 0);
        k.skillPer = doubleOr(c, "skill_per", 0.0);
        k.speedValue = doubleOr(c, "speed_value", 1.0);
        k.value = intOr(c, "value", 0);
        // A missing id reads as 0 and is refused here. The insert reports false for an id already
        // seen, which keeps the id index one-to-one.
        if (k.dragonId <= 0 || !seen.insert(k.dragonId).second)
            return fail(error, "bad or repeated dragon_id");
        kinds->push_back(k);
    }
    return true;
}

bool Catalogue::loadCards(const std::string& json, std::string* error) {
    if (!parseCards(json, &kinds_, error)) return false;
    // The index and the rank lists are built only after all cards are in. The rank lists hold
    // addresses of elements of kinds_, and a vector that grows may move them, so adding a card
    // later would leave those pointers dangling.
    for (size_t i = 0; i < kinds_.size(); ++i) kindIndex_[kinds_[i].dragonId] = i;
    for (const CardKind& k : kinds_) byRank_[k.startRank].push_back(&k);
    return true;
}

bool Catalogue::loadMissions(const std::string& json, std::string* error) {
    rapidjson::Document doc;
    if (!parseDocument(json, &doc, error)) return false;
    const rapidjson::Value* list = arrayMember(doc, "missions");
    if (!list || list->Empty()) return fail(error, "no missions");
    for (const auto& m : list->GetArray()) {
        MissionInfo info;
        info.id = intOr(m, "id", 0);
        info.type = intOr(m, "type", 1);
        info.subType = intOr(m, "sub_type", 1);
        info.zone = intOr(m, "zone", 1);
        info.name = stringOr(m, "mission_name", "");
        info.stepCount = std::max(1, intOr(m, "step_count", 1));
        info.battleCount = intOr(m, "battle_count", 0);
        info.coinCount = intOr(m, "coin_count", 0);
        info.chestCount = intOr(m, "chest_count", 0);
        info.dragonCount = std::clamp(intOr(m, "dragon_count", 1), 1, 5);
        info.boss = json::boolOr(m, "boss", false);
        info.expPerStep = intOr(m, "exp_per_step", 1);
        info.coinsPerSpot = intOr(m, "coins_per_spot", 0);
        info.monsterRank = std::clamp(intOr(m, "monster_rank", 1), 1, 5);
        info.monsterLevel = std::max(1, intOr(m, "monster_level", 1));
        // Ids must match positions, since mission() finds an entry by id - 1. With two missions
        // stored, only id 3 is accepted next; a gap, a repeat or a missing id fails the load.
        if (info.id != static_cast<int>(missions_.size()) + 1)
            return fail(error, "mission ids must run 1, 2, 3 ...");
        // Ends as the highest type seen, not as a count of distinct ones: types 1 and 4 give 4.
        areaCount_ = std::max(areaCount_, info.type);
        missions_.push_back(info);
    }
    return true;
}

bool Catalogue::loadEnhance(const std::string& json, std::string* error) {
    rapidjson::Document doc;
    if (!parseDocument(json, &doc, error)) return false;
    const rapidjson::Value* list = arrayMember(doc, "enhance");
    // Unlike cards and missions, an empty array is accepted here; the lookups then find no row.
    if (!list) return fail(error, "no enhance table");
    for (const auto& r : list->GetArray()) {
        EnhanceRow row;
        row.id = intOr(r, "id", 0);
        row.rank = intOr(r, "rank", 0);
        row.enhanceCount = intOr(r, "enhance_count", 0);
        row.itemCount = intOr(r, "enhance_item_count", 0);
        row.probability = doubleOr(r, "enhance_probability", 0.0);
        row.scale = doubleOr(r, "enhance_scale", 1.0);
        row.description = stringOr(r, "enhance_description", "");
        enhance_.push_back(row);
    }
    return true;
}

// Both lists are optional: one that is absent or not an array is skipped, and only text that is
// not a JSON object fails.
bool parseProducts(const std::string& json, Products* products, std::string* error) {
    rapidjson::Document doc;
    if (!parseDocument(json, &doc, error)) return false;
    if (const rapidjson::Value* list = arrayMember(doc, "potions")) {
        for (const auto& p : list->GetArray()) {
            PotionProduct product;
            product.productId = stringOr(p, "product_id", "");
            // Item numbers stay 1-based here, unlike the positions in the items array, so item 1
            // matches items[0].
            product.item = std::clamp(intOr(p, "item", 1), 1, 8);
            product.amount = intOr(p, "amount", 0);
            // Only the exact text "cash" selects cash; a missing or different currency means
            // coins.
            product.paidWithCash = stringOr(p, "currency", "coins") == "cash";
            product.price = intOr(p, "price", 0);
            products->potions.push_back(product);
        }
    }
    if (const rapidjson::Value* list = arrayMember(doc, "store")) {
        for (const auto& p : list->GetArray()) {
            StoreProduct product;
            product.productId = stringOr(p, "product_id", "");
            product.coins = intOr(p, "coins", 0);
            product.cash = intOr(p, "cash", 0);
            product.items = readItems(p);
            product.summon = stringOr(p, "summon", "");
            products->store.push_back(product);
        }
    }
    return true;
}

bool Catalogue::loadArenaRewards(const std::string& json, std::string* error) {
    rapidjson::Document doc;
    if (!parseDocument(json, &doc, error)) return false;
    const rapidjson::Value* list = arrayMember(doc, "rewards");
    if (!list || list->Empty()) return fail(error, "no arena rewards");
    for (const auto& r : list->GetArray()) {
        ArenaReward reward;
        reward.id = intOr(r, "_id", 0);
        reward.winStreak = intOr(r, "win_streak", 1);
        reward.coins = intOr(r, "coins", 0);
        reward.gems = intOr(r, "gems", 0);
        reward.items = readItems(r);
        arenaRewards_.push_back(reward);
    }
    // Puts the rewards in rising win streak whatever the file's order. Entries with equal streaks
    // may come out in either order.
    std::sort(arenaRewards_.begin(), arenaRewards_.end(),
              [](const ArenaReward& a, const ArenaReward& b) { return a.winStreak < b.winStreak; });
    return true;
}

// Null for an unknown id. The index gives a position in kinds_, so no scan is needed.
const CardKind* Catalogue::kind(int dragonId) const {
    auto it = kindIndex_.find(dragonId);
    return it == kindIndex_.end() ? nullptr : &kinds_[it->second];
}

// An out-of-range rank is answered with the nearest list, so 7 gives rank 5. The list may be empty
// if no card starts at that rank.
const std::vector<const CardKind*>& Catalogue::kindsOfRank(int rank) const {
    return byRank_[std::clamp(rank, 1, 5)];
}

const MissionInfo* Catalogue::mission(int id) const {
    if (id < 1 || id > static_cast<int>(missions_.size())) return nullptr;
    return &missions_[id - 1];
}

// Matches on the mission's type, not its zone, and keeps id order; an unknown area gives an empty
// list.
std::vector<const MissionInfo*> Catalogue::missionsOfArea(int area) const {
    std::vector<const MissionInfo*> out;
    for (const MissionInfo& m : missions_)
        if (m.type == area) out.push_back(&m);
    return out;
}

// All three values must match exactly; there is no fallback to a nearby row, so callers must
// handle null.
const EnhanceRow* Catalogue::enhanceRow(int rank, int enhanceCount, int itemCount) const {
    for (const EnhanceRow& row : enhance_)
        if (row.rank == rank && row.enhanceCount == enhanceCount && row.itemCount == itemCount) return &row;
    return nullptr;
}

// The item count is ignored: the first row in file order with this rank and enhance count decides.
// No enhancement, or no such row, gives 1.0, which leaves a multiplied value unchanged.
double Catalogue::enhanceScale(int rank, int enhanceCount) const {
    if (enhanceCount <= 0) return 1.0;
    for (const EnhanceRow& row : enhance_)
        if (row.rank == rank && row.enhanceCount == enhanceCount) return row.scale;
    return 1.0;
}

// Product ids are not checked for repeats when read, so the first match in file order wins; null
// means no such potion.
const PotionProduct* Catalogue::potion(const std::string& productId) const {
    for (const PotionProduct& p : products_.potions)
        if (p.productId == productId) return &p;
    return nullptr;
}

const StoreProduct* Catalogue::storeProduct(const std::string& productId) const {
    for (const StoreProduct& p : products_.store)
        if (p.productId == productId) return &p;
    return nullptr;
}

}  // namespace gamedata
