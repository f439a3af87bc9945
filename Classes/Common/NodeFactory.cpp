#include "Classes/Common/NodeFactory.h"

#include "engine/scene/Scene.h"

engine::Scene* sceneWith(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}
