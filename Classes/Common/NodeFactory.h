#pragma once

namespace engine {
class Node;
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
