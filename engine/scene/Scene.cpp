/*
 * Builds the autoreleased root node, whose size is read from the director once, in init, so the
 * window size must be known before a scene is created.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Director.h"

namespace engine {

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Scene* Scene::create() {
    Scene* scene = new Scene();
    if (scene->init()) return static_cast<Scene*>(scene->autorelease());
    delete scene;
    return nullptr;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
