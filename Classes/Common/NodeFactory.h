#pragma once

#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {
class Label;
class Node;
class ProgressTimer;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

class CommonView;
class LxButton;

// Small building steps that scenes, views and popups share.

// The last step of every factory of a scene layer or view: a new object whose init succeeded is
// auto-released and returned; one whose init failed is destroyed and null comes back.
template <class T>
T* keepIfBuilt(T* object, bool built) {
    if (!built) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// A scene's static scene(): a new engine scene with the layer as its only child; null when either is
// missing.
engine::Scene* sceneWith(engine::Node* layer);

// A horizontal bar on a loaded sprite frame that fills from the left, at that percentage; null when the
// frame is missing. The midpoint's height does not change what a horizontal bar shows.
engine::ProgressTimer* leftFilledBar(const std::string& frameName, float percent,
                                     const engine::Vec2& midpoint = engine::Vec2(0, 0.5f));

// The first building step of a modal view: the black veil (alpha 150, as large as the view) over the
// scene behind at z 0, then the frame centred over it at frameZ; false when the frame is missing (the
// veil is there all the same).
bool addVeiledFrame(CommonView* view, engine::Node* frame, int frameZ = 1);
// Grows the frame from nothing to full size with a slight overshoot.
void popIn(engine::Node* frame, float seconds);
// A label in a bitmap font at that anchor (centred unless said otherwise); null when the font cannot be
// read.
engine::Label* bitmapLabel(const char* font, const std::string& text,
                           const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f));
// A bitmap label in the colour with the anchor at the position on the parent, at z; null (and nothing
// added) when the parent or the font is missing.
engine::Label* addBitmapLabel(engine::Node* parent, const char* font, const std::string& text,
                              const engine::Vec2& position,
                              const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f),
                              const engine::Color3B& color = engine::Color3B::WHITE, int z = 0);
// Shrinks a wrapped label whose lines run taller than `height` at `lineWidth`: drawn at the largest scale
// that fits, wrapped at the matching wider width, so it fills the box without leaving it. A label that fits
// keeps its scale of 1.
void fitWrappedLabel(engine::Label* label, float lineWidth, float height);
// Draws a one-line label smaller when it is wider than `width`; one that fits keeps its scale.
void fitLabelWidth(engine::Label* label, float width);
// A sprite of a loaded frame, or with `file` a loose picture, centred at the position on the parent at z;
// null (and nothing added) when the parent or the picture is missing.
engine::Sprite* addSprite(engine::Node* parent, const std::string& name, const engine::Vec2& position, int z,
                          bool file = false);
// A scale-feedback button on a sprite frame with its text centred `below` its middle, at labelZ on the
// button; null when the frame is missing (a missing font leaves the button bare).
LxButton* labelledButton(engine::Ref* target, const std::string& frame, const char* font,
                         const std::string& text, float below, const std::function<void(LxButton*)>& callback,
                         int labelZ = 1);
