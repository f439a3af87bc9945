#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Label;
class Node;
class ProgressTimer;
}  // namespace engine
class DragonPacket;

// The card information panel drawn on a popup frame: the card, level and experience, the five stats,
// the cost and the skill with its level and experience. Shared by the lobby's card popups and the
// card level-up popup of the field map, the battle and the card operations.
namespace CardInfoPanel {

enum class CostLabel { kBitmapFont, kTrueType };
// The card level-up popup writes the five stats itself, with their gains.
enum class StatLines { kShown, kLeftOut };

// Growth factor of a card's bars by start rank 1 to 5; 0 for any other rank.
float growthFactor(int startRank);
// How full a level (or skill) bar is, in percent, for level L with experience e and growth g.
float experiencePercent(int level, int experience, float growth);
// "Power" / "Defense" (or nothing) for skill type 1 by skill1, then "Speed", "Buff", "Heal", else "Magic".
std::string skillName(int skillType, int skill1);

// The five stat lines (strength, attack, defence, intelligence, speed): the card's current value and where
// its text starts on the frame.
struct StatLine {
    int (DragonPacket::*value)() const;
    engine::Vec2 position;
};
const std::vector<StatLine>& statLines();

// The parts a caller animates afterwards.
struct Parts {
    engine::Label* skillLevel = nullptr;
    engine::ProgressTimer* skillBar = nullptr;
};

// Adds the panel of a clone of the card to the frame; positions are from the frame's bottom-left.
Parts addTo(engine::Node* frame, DragonPacket* card, CostLabel cost = CostLabel::kBitmapFont,
            StatLines stats = StatLines::kShown);

}  // namespace CardInfoPanel
