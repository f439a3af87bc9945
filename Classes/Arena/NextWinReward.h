#pragma once

#include <vector>

class ArenaDailyPacket;
class ArenaRewardPacket;

// What the daily panel shows of the next win's reward: one icon and count per entry, in drawing order.
namespace NextWinReward {

struct Icon {
    const char* frame;
    int count;
    float x;         // the icon's centre
    float baseLine;  // where the icon's bottom edge sits
    float countX;    // the centre of its count label
};

// The coins always; a chip kind and a potion kind only when the next win completes the reward's streak,
// which needs today's record. Without a record the streak is unknown, so only the coins are promised.
std::vector<Icon> iconsFor(const ArenaRewardPacket& reward, const ArenaDailyPacket* daily);

}  // namespace NextWinReward
