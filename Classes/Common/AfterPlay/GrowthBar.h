#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class ProgressTimer;
}  // namespace engine
class DragonPacket;

// A card's experience bar or skill bar: a background sprite holding a bar that fills from the left by the
// card's growth rule. A start rank outside the growth table gives an empty bar.
namespace GrowthBar {

enum class Kind { kLevel, kSkill };

float percent(const DragonPacket& card, Kind kind);
// The bar at the position on the parent; null when the pictures are missing.
engine::ProgressTimer* addTo(engine::Node* parent, const DragonPacket& card, Kind kind,
                             const engine::Vec2& position);

}  // namespace GrowthBar
