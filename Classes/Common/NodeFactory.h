#pragma once

#include "engine/scene/Scene.h"

// Makes nodes the engine's way: `new`, the class's init step, autorelease; null when the step fails.
// A class with a protected constructor lets the factory in with `friend struct NodeFactory;`.
struct NodeFactory {
    // `initStep(node)` runs the class's own initialisation and says whether it worked.
    template <class T, class InitStep>
    static T* create(InitStep&& initStep) {
        T* node = new T();
        if (!initStep(node)) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    template <class T>
    static T* create() {
        return create<T>([](T* node) { return node->init(); });
    }

    // A scene holding a new layer of the class (made by its own create()); the scene alone when that fails.
    template <class Layer>
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        Layer* layer = Layer::create();
        if (scene && layer) scene->addChild(layer);
        return scene;
    }
};
