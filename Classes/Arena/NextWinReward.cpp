/*
 * Chooses the icons that announce the next win's reward. The coin entry always comes first; if the
 * win would complete the streak, at most one chip and one potion follow, each picked by the order
 * of its table. The list therefore holds one to three entries, with positions taken from fixed
 * places.
 */
#include "Classes/Arena/NextWinReward.h"

#include <iterator>

#include "Classes/Protocol/ArenaPackets.h"

namespace NextWinReward {

namespace {

// Pairs a reward count with its picture; the member pointer lets one loop read different fields.
struct Kind {
    int ArenaRewardFields::*count;
    const char* frame;
};

// The first chip kind the reward holds is shown, cheapest first.
constexpr Kind kChips[] = {
    {&ArenaRewardFields::item_4, "bronze_chip.png"},
    {&ArenaRewardFields::item_5, "silver_chip.png"},
    {&ArenaRewardFields::item_6, "gold_chip.png"},
};
// Energy potions win over battle potions.
constexpr Kind kPotions[] = {
    {&ArenaRewardFields::item_7, "c_potion_4.png"},
    {&ArenaRewardFields::item_8, "c_potion_5.png"},
};

struct Place {
    float x, baseLine, countX;
};
constexpr Place kCoinPlace{50, 20, 105};
constexpr Place kChipPlace{210, 25, 255};
constexpr Place kPotionPlace{360, 20, 395};

void addFirstHeld(std::vector<Icon>& icons, const ArenaRewardPacket& reward, const Kind* begin,
                  const Kind* end, const Place& place) {
    for (const Kind* kind = begin; kind != end; ++kind) {
        const int count = reward.*(kind->count);
        // Kinds with a count of 0 are passed over. With item_4 = 0, item_5 = 2 and item_6 = 1,
        // only the silver chip with count 2 is added.
        if (count < 1) continue;
        icons.push_back({kind->frame, count, place.x, place.baseLine, place.countX});
        return;
    }
}

}  // namespace

std::vector<Icon> iconsFor(const ArenaRewardPacket& reward, const ArenaDailyPacket* daily) {
    std::vector<Icon> icons{
        {"c_mission_coin.png", reward.coins, kCoinPlace.x, kCoinPlace.baseLine, kCoinPlace.countX}};
    // The win to come is counted in. For a reward streak of 3, a current streak of 2 gives 3 >= 3
    // and shows the extras, while a streak of 1 gives 2 and shows coins only.
    const bool nextWinCompletes = daily && daily->win_streak + 1 >= reward.win_streak;
    if (!nextWinCompletes) return icons;
    addFirstHeld(icons, reward, std::begin(kChips), std::end(kChips), kChipPlace);
    addFirstHeld(icons, reward, std::begin(kPotions), std::end(kPotions), kPotionPlace);
    return icons;
}

}  // namespace NextWinReward
