/*
 * Works out a card's current stats on each call from its field block. Nothing is cached, so a
 * changed origin, increase or ratio shows at the next call.
 */
#include "Classes/Protocol/DragonPacket.h"

#include <cmath>
#include <limits>

namespace {

// Truncates toward zero; a value outside int (or not a number) from a bad answer saturates instead of
// overflowing.
int currentStat(int origin, double increase, double ratio) {
    // The ratio scales the increase too: origin 100, increase 5.5 and ratio 1.2 give 126.6, hence
    // 126.
    double stat = std::trunc((origin + increase) * ratio);
    // This test must come before the limits: comparisons with NaN are false, so it would slip
    // through to the cast, which is undefined for it.
    if (std::isnan(stat)) return 0;
    if (stat >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (stat <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(stat);
}

}  // namespace

int DragonPacket::getCurrentSTR() const {
    return currentStat(origin_strength, increase_strength, enhance_ratio);
}
int DragonPacket::getCurrentATK() const {
    return currentStat(origin_attack, increase_attack, enhance_ratio);
}
int DragonPacket::getCurrentDEF() const {
    return currentStat(origin_defense, increase_defense, enhance_ratio);
}
int DragonPacket::getCurrentINT() const {
    return currentStat(origin_intelligence, increase_intelligence, enhance_ratio);
}
int DragonPacket::getCurrentSPD() const {
    return currentStat(origin_speed, increase_speed, enhance_ratio);
}
