#include "Classes/Common/NodeFactory.h"

#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

engine::Scene* sceneWith(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

engine::ProgressTimer* leftFilledBar(const std::string& frameName, float percent,
                                     const engine::Vec2& midpoint) {
    using engine::ProgressTimer;
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!picture) return nullptr;
    ProgressTimer* bar = ProgressTimer::create(picture);
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(midpoint);
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setPercentage(percent);
    return bar;
}
