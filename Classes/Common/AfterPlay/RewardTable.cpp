/*
 * Holds the fixed table of rewards and turns gains and totals into entries ready for the item
 * popup. Each row carries member pointers to its gain in the mission fields and its total in the
 * user fields, so one loop in missionRewards serves coins and items alike.
 */
#include "Classes/Common/AfterPlay/RewardTable.h"

#include "Classes/CommonUtil.h"

namespace {

using M = DoMissionFields;
using U = UserFields;
// A negative arrowX tells the item popup to use the middle of its strip.
constexpr float kStripMiddle = -1;

// The rows must stay in the order of RewardKind, because row() uses the enum value as an index.
// This is also the order in which missionRewards lists the rewards.
const std::vector<RewardRow> kRows = {
    {RewardKind::kCoins, "Coins", "Used for buying potions.", "c_mission_coin.png", &M::coins, &U::coins, 32,
     118, kStripMiddle, 298},
    {RewardKind::kItem1, "Combine Potion", "Used for increasing card skill level.", "c_potion_1.png",
     &M::item1, &U::item_1, 140, 190, 230, 270},
    {RewardKind::kItem2, "Evolve Potion", "Used for incresing card star.", "c_potion_2.png", &M::item2,
     &U::item_2, 140, 190, 230, 270},
    {RewardKind::kItem3, "Enhance Potion", "Used for increasing card stats.", "c_potion_3.png", &M::item3,
     &U::item_3, 140, 190, 230, 270},
    {RewardKind::kItem4, "Bronze Chip", "Used for summoning normal or above cards.", "bronze_chip.png",
     &M::item4, &U::item_4, 140, 190, 230, 270},
    {RewardKind::kItem5, "Silver Chip", "Used for summoning normal or above cards.", "silver_chip.png",
     &M::item5, &U::item_5, 140, 190, 230, 270},
    {RewardKind::kItem6, "Gold Chip", "Used for summoning special or above cards.", "gold_chip.png",
     &M::item6, &U::item_6, 140, 190, 230, 270},
    {RewardKind::kItem7, "Energy Potion", "Used for recharging energy points.", "c_potion_4.png", &M::item7,
     &U::item_7, 140, 190, 230, 270},
    {RewardKind::kItem8, "Battle Potion", "Used for recharging battle points.", "c_potion_5.png", &M::item8,
     &U::item_8, 140, 190, 230, 270},
};

std::string count(int value, bool scoreFormat) {
    return scoreFormat ? toScoreString(value) : stringf("%d", value);
}

}  // namespace

namespace RewardTable {

const std::vector<RewardRow>& rows() {
    return kRows;
}

const RewardRow& row(RewardKind kind) {
    // There is no range check, so a new kind needs its row here before it is looked up.
    return kRows[static_cast<size_t>(kind)];
}

RewardEntry entry(RewardKind kind, int gain, int total, bool scoreFormat) {
    const RewardRow& r = row(kind);
    RewardEntry out;
    // The entry points into the static table, so the row outlives it.
    out.row = &r;
    out.name = r.name;
    out.description = r.description;
    out.picture = r.picture;
    // The total already includes the gain. Coins with a gain of 200 and a total of 1500 show
    // "1,300" before and "1,500" after.
    out.before = count(total - gain, scoreFormat);
    out.after = count(total, scoreFormat);
    return out;
}

std::vector<RewardEntry> missionRewards(const DoMissionFields& step, const UserFields& user, bool withCoins) {
    std::vector<RewardEntry> out;
    for (const RewardRow& r : kRows) {
        if (r.kind == RewardKind::kCoins && !withCoins) continue;
        const int gain = step.*r.gain;
        // A gain of 0 or less yields no entry, so the result may be empty.
        if (gain > 0) out.push_back(entry(r.kind, gain, user.*r.total, r.kind == RewardKind::kCoins));
    }
    return out;
}

}  // namespace RewardTable
