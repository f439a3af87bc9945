#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

class CommonLayer;
class CommonView;
class LxButton;

// Small building steps shared by the shop, the settings popup and the game list.
namespace viewparts {

// The first building step of a modal view: the black veil (alpha 150, as large as the view) over the
// scene behind, then the frame centred over it at z 1; false when the frame is missing.
bool addVeiledFrame(CommonView* view, engine::Node* frame);
// The last step of a modal view's factory: a view whose init succeeded is auto-released and laid over the
// layer's content at the popup height; one whose init failed is destroyed. True when it was shown.
bool showOver(CommonLayer* layer, CommonView* view, bool built);
// Adds the child at the position and z; does nothing when either is null. The child, for chaining.
engine::Node* place(engine::Node* parent, engine::Node* child, int z, const engine::Vec2& position);
// A bitmap-font label, centred on its position.
engine::Label* bitmapLabel(const char* font, const std::string& text);
// The close button's place in a frame's top-right corner.
engine::Vec2 topRightCorner(const engine::Node* frame, const engine::Node* button);
// Grows the frame from nothing to full size with a slight overshoot.
void popIn(engine::Node* frame, float seconds);

}  // namespace viewparts
