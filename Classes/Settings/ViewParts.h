#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}  // namespace engine

class CommonLayer;
class CommonView;

// Small building steps shared by the shop, the settings popup and the game list.
namespace viewparts {

// The last step of a modal view's factory: a view whose init succeeded is auto-released and laid over the
// layer's content at the popup height; one whose init failed is destroyed. True when it was shown.
bool showOver(CommonLayer* layer, CommonView* view, bool built);
// Adds the child at the position and z; does nothing when either is null. The child, for chaining.
engine::Node* place(engine::Node* parent, engine::Node* child, int z, const engine::Vec2& position);
// The close button's place in a frame's top-right corner.
engine::Vec2 topRightCorner(const engine::Node* frame, const engine::Node* button);

}  // namespace viewparts
