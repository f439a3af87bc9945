#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

// Looks at and plays the running game as a player would: finds what is on screen by text or
// by tag, touches points and nodes, and writes the scene tree out. Used by the script runner,
// the autoplay and the scene tests. Engine thread only.
namespace SceneDriver {

// Running, and visible together with every ancestor.
bool isShown(const engine::Node* node);
// The text of a label or a text box; empty for every other node.
std::optional<std::string> textOf(const engine::Node* node);
// Every node under root (root included) from back to front, as they are drawn.
std::vector<engine::Node*> inDrawingOrder(engine::Node* root);

// The front-most shown label or text box whose text is exactly `text`; null when there is none.
engine::Node* frontMostWithText(engine::Node* root, const std::string& text);
// Each step of "TAG/TAG/..." is a child with that tag, or else the first descendant with it.
engine::Node* findByTagPath(engine::Node* root, const std::string& path);
// The class name of a node as the dump shows it.
std::string classNameOf(const engine::Node* node);
// The centre of the node's content in world points.
engine::Vec2 worldCentreOf(const engine::Node* node);

// Touches go through the engine's dispatcher; frames run between the phases so that
// listeners and actions see them as a player's touches.
void tap(const engine::Vec2& world);
void tapNode(const engine::Node* node);
void drag(const engine::Vec2& from, const engine::Vec2& to, float seconds);

// The tree as JSON: class, tag, name, position, size, scale, visible, opacity, text, children.
std::string dumpTree(engine::Node* root);

}  // namespace SceneDriver
