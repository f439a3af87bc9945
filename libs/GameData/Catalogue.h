#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace gamedata {

enum Stat { kStrength = 0, kAttack, kDefense, kIntelligence, kSpeed, kStatCount };

// One card kind of data/cards.json.
struct CardKind {
    int dragonId = 0;
    int family = 0;
    std::string name;
    std::string colour;  // the family's "#rrggbb" hint for placeholder art, or empty
    int startRank = 1;
    int totalStarCount = 1;
    int maxLevel = 30;
    std::array<int, kStatCount> origin{};
    std::array<double, kStatCount> growth{};
    int skillType = 1;
    std::array<int, 4> skill{};  // skill1 .. skill4
    double skillPer = 0.0;
    double speedValue = 1.0;
    int value = 0;
};

// One mission (stage) of data/missions.json.
struct MissionInfo {
    int id = 0;
    int type = 1;     // area 1..7
    int subType = 1;  // zone 1..6
    int zone = 1;
    std::string name;
    int stepCount = 0;
    int battleCount = 0;
    int coinCount = 0;
    int chestCount = 0;
    int dragonCount = 1;
    bool boss = false;
    int expPerStep = 1;
    int coinsPerSpot = 0;
    int monsterRank = 1;
    int monsterLevel = 1;
};

struct EnhanceRow {
    int id = 0;
    int rank = 0;
    int enhanceCount = 0;
    int itemCount = 0;
    double probability = 0.0;
    double scale = 1.0;
    std::string description;
};

// A potion pack bought with coins or gems through order/buyItems.
struct PotionProduct {
    std::string productId;
    int item = 1;  // 1..8
    int amount = 0;
    bool paidWithCash = false;
    int price = 0;
};

// What a store receipt for a product credits.
struct StoreProduct {
    std::string productId;
    int coins = 0;
    int cash = 0;
    std::array<int, 8> items{};
    std::string summon;  // a summon offer ("build6") dealt with the purchase, or empty
};

struct ArenaReward {
    int id = 0;
    int winStreak = 0;
    int coins = 0;
    int gems = 0;
    std::array<int, 8> items{};
};

// The potion packs and store products of data/products.json.
struct Products {
    std::vector<PotionProduct> potions;
    std::vector<StoreProduct> store;
};

// Readers of one document each, for callers that need only one file. False with a message when the text is
// not the document they expect; what they fill is then incomplete.
bool parseCards(const std::string& json, std::vector<CardKind>* kinds, std::string* error);
bool parseProducts(const std::string& json, Products* products, std::string* error);

// Reads a data file; false with "cannot read PATH" when it cannot.
bool readDataFile(const std::string& path, std::string* text, std::string* error);

// The shared facts of data/: cards, missions, enhance table, products, arena rewards. Read once, then
// constant.
class Catalogue {
public:
    bool load(const std::string& dataDir, std::string* error);

    const CardKind* kind(int dragonId) const;
    const std::vector<CardKind>& kinds() const { return kinds_; }
    const std::vector<const CardKind*>& kindsOfRank(int rank) const;

    const MissionInfo* mission(int id) const;
    std::vector<const MissionInfo*> missionsOfArea(int area) const;
    int lastMissionId() const { return missions_.empty() ? 0 : missions_.back().id; }
    int areaCount() const { return areaCount_; }

    const std::vector<EnhanceRow>& enhanceTable() const { return enhance_; }
    const EnhanceRow* enhanceRow(int rank, int enhanceCount, int itemCount) const;
    // The ratio a card of this rank has at this enhance count (1.0 at count 0).
    double enhanceScale(int rank, int enhanceCount) const;

    const Products& products() const { return products_; }
    const PotionProduct* potion(const std::string& productId) const;
    const StoreProduct* storeProduct(const std::string& productId) const;
    const std::vector<ArenaReward>& arenaRewards() const { return arenaRewards_; }

private:
    bool loadCards(const std::string& json, std::string* error);
    bool loadMissions(const std::string& json, std::string* error);
    bool loadEnhance(const std::string& json, std::string* error);
    bool loadProducts(const std::string& json, std::string* error) {
        return parseProducts(json, &products_, error);
    }
    bool loadArenaRewards(const std::string& json, std::string* error);

    std::vector<CardKind> kinds_;
    std::map<int, size_t> kindIndex_;
    std::array<std::vector<const CardKind*>, 6> byRank_;
    std::vector<MissionInfo> missions_;
    int areaCount_ = 0;
    std::vector<EnhanceRow> enhance_;
    Products products_;
    std::vector<ArenaReward> arenaRewards_;
};

}  // namespace gamedata
