#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class ProgressTimer;
class Scene;
}  // namespace engine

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
