#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

// Where nodes land on the screen, for the layout checks of the scene suites: a label's box is the box of
// its text as drawn (scale included), in world coordinates, so two labels whose boxes meet draw over each
// other and a label whose box leaves its plate runs off it.
namespace layout {

inline engine::Rect worldBox(const engine::Node* node) {
    if (!node) return engine::Rect::ZERO;
    const engine::Node* parent = node->getParent();
    const engine::Rect own = node->getBoundingBox();
    return parent ? parent->getNodeToWorldTransform().apply(own) : own;
}

// Inside, allowing the slack (points) for an outline that may touch the edge.
inline bool inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 1) {
    return inner.getMinX() >= outer.getMinX() - slack && inner.getMaxX() <= outer.getMaxX() + slack &&
           inner.getMinY() >= outer.getMinY() - slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

// Overlapping by more than the slack on both axes.
inline bool overlap(const engine::Rect& a, const engine::Rect& b, float slack = 1) {
    const engine::Rect common = a.intersection(b);
    return common.size.width > slack && common.size.height > slack;
}

inline std::string describe(const engine::Rect& r) {
    return "(" + std::to_string(r.getMinX()) + ", " + std::to_string(r.getMinY()) + ") - (" +
           std::to_string(r.getMaxX()) + ", " + std::to_string(r.getMaxY()) + ")";
}

// A label by its text, any other node by its box alone.
inline std::string describe(const engine::Node* node) {
    const auto* label = dynamic_cast<const engine::Label*>(node);
    return (label ? "\"" + label->getString() + "\" " : std::string()) + describe(worldBox(node));
}

}  // namespace layout
