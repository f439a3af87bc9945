#pragma once

// The rules of walking a mission that are the same on every visit: what a spot is, how far the walk has
// come, and the music of each area.
namespace MissionSteps {

enum class Spot { kExperience, kBattle, kCoins, kChest };

// 1 and 5 battle, 2 coins, 3 and 4 a chest; any other value is an experience spot.
Spot spotOf(int spotType);
// current / count in percent; 0 for a mission without steps.
float progressPercent(int currentStep, int stepCount);
// The field map's music for area 1 to 7; null for any other area.
const char* musicOf(int area);

}  // namespace MissionSteps
