#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace lxui {

// A node's rectangle on screen: the world position of its local (0, 0) and its content size times the
// scales of the node and all its ancestors; a negative extent moves the origin and turns positive.
engine::Rect worldViewRect(const engine::Node* node);

}  // namespace lxui
