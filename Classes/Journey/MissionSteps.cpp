/*
 * Answers fixed questions about a mission from two constant tables and one division; it keeps no
 * state.
 */
#include "Classes/Journey/MissionSteps.h"

namespace {

struct SpotRow {
    int spotType;
    MissionSteps::Spot spot;
};
constexpr SpotRow kSpots[] = {
    {1, MissionSteps::Spot::kBattle}, {5, MissionSteps::Spot::kBattle}, {2, MissionSteps::Spot::kCoins},
    {3, MissionSteps::Spot::kChest},  {4, MissionSteps::Spot::kChest},
};

const char* const kMusic[] = {"sound/map1_bgm.mp3", "sound/map2_bgm.mp3", "sound/map2_bgm.mp3",
                              "sound/map4_bgm.mp3", "sound/map4_bgm.mp3", "sound/map7_bgm.mp3",
                              "sound/map7_bgm.mp3"};

}  // namespace

namespace MissionSteps {

Spot spotOf(int spotType) {
    for (const SpotRow& row : kSpots) {
        if (row.spotType == spotType) return row.spot;
    }
    return Spot::kExperience;
}

float progressPercent(int currentStep, int stepCount) {
    if (stepCount <= 0) return 0;
    // The casts come before the division, since 3 / 12 in integers would be 0 instead of 25
    // percent. A step beyond the count gives more than 100.
    return static_cast<float>(currentStep) / static_cast<float>(stepCount) * 100;
}

const char* musicOf(int area) {
    // Area 5 reads index 4, "sound/map4_bgm.mp3".
    return area >= 1 && area <= 7 ? kMusic[area - 1] : nullptr;
}

}  // namespace MissionSteps
