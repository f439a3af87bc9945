#pragma once

#include <functional>

namespace engine {
class Node;
}
class CommonUtil;
class LxButton;

// What a reached spot shows on the field map: the experience label, the coin, the chest. Each effect
// disables the go button where it must, refreshes the bars when the reward lands and hands back at its end.
namespace StepEffects {

struct Hooks {
    engine::Node* view = nullptr;
    LxButton* goButton = nullptr;
    std::function<void()> refreshBars;
    std::function<void()> done;  // after the effect (for the chest: when its drops are to be shown)
};

// Timing of the effects, for the scene and its tests.
inline constexpr float kCoinSeconds = 1.0f;
inline constexpr float kChestSeconds = 1.4f;
inline constexpr int kTagEffect = 9200;  // the coin or the chest while it shows

// "XP %d" rising from the point; it fades and goes by itself.
void showRisingLabel(engine::Node* view, const char* format, int value, float x, float y, float rise);

void playExperience(const CommonUtil& util, int exp, const Hooks& hooks);
void playCoins(const CommonUtil& util, int coins, int exp, const Hooks& hooks);
void playChest(const CommonUtil& util, int spotType, int exp, const Hooks& hooks);

}  // namespace StepEffects
