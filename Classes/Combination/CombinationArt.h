#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {
class Label;
class Node;
class ProgressTimer;
class Sprite;
}  // namespace engine

// The few ways the combination scene puts art and text on its boxes; each returns null (and adds
// nothing) when the font or frame is missing.
namespace CombinationArt {

engine::Label* addLabel(engine::Node* parent, const char* font, const std::string& text,
                        const engine::Vec2& position, const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f),
                        const engine::Color3B& color = engine::Color3B::WHITE, int z = 1);
// A bar background holding a bar that fills from the left.
engine::ProgressTimer* addBar(engine::Node* parent, const char* background, const char* bar,
                              const engine::Vec2& position, float percent);
// A box title centred 8 below the box's top on a band of colour as large as the text.
engine::Label* addBandTitle(engine::Node* box, const std::string& text, const engine::Color3B& band);
// A new text for such a title; its band grows or shrinks with it.
void setBandTitle(engine::Label* title, const std::string& text);

}  // namespace CombinationArt
