/*
 * Wraps the next scene in a white fade transition and hands that to the director to run.
 */
#include "Classes/Common/SceneFade.h"

#include "engine/core/Director.h"
#include "engine/core/TransitionFade.h"

using namespace engine;

namespace {
constexpr float kFadeSeconds = 0.5f;
}  // namespace

void replaceSceneWithFade(Scene* scene) {
    if (!scene) return;
    Director::getInstance()->replaceScene(TransitionFade::create(kFadeSeconds, scene, Color3B::WHITE));
}
