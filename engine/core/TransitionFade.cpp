/*
 * Fades through a plain colour by changing the opacity of one layer each frame. onEnter adds the
 * layer fully transparent and hides the incoming scene; update raises the opacity up to the
 * middle, swaps the scenes there once, lowers it again and calls finish; onExit removes the layer.
 */
#include "engine/core/TransitionFade.h"

#include <algorithm>

#include "engine/scene/LayerColor.h"

namespace engine {

namespace {
// Frame times are sums of 1/60; without slack a 0.5 s fade could end one frame late.
constexpr double kTimeSlack = 1e-5;
}  // namespace

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new TransitionFade();
    if (transition->initWithDuration(duration, scene, color)) {
        return static_cast<TransitionFade*>(transition->autorelease());
    }
    delete transition;
    return nullptr;
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    _color = color;
    return TransitionScene::initWithDuration(duration, scene);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene) {
    return initWithDuration(duration, scene, Color3B::BLACK);
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    _fadeLayer = LayerColor::create(Color4B(_color, 0));
    getInScene()->setVisible(false);
    addChild(_fadeLayer, 2, kSceneFade);
    _elapsed = 0;
    _swapped = false;
    scheduleUpdate();
}

void TransitionFade::onExit() {
    TransitionScene::onExit();
    unscheduleUpdate();
    removeChildByTag(kSceneFade, false);
    _fadeLayer = nullptr;
}

void TransitionFade::update(float dt) {
    if (!_fadeLayer) return;
    _elapsed += dt;
    const double half = getDuration() / 2.0;
    if (!_swapped && _elapsed + kTimeSlack < half) {
        // In a 1 s fade, 0.25 s gives 255 * 0.25 / 0.5 = 127.5, stored as 127. half is above 0
        // here, or the test would have failed.
        _fadeLayer->setOpacity(static_cast<uint8_t>(255.0 * _elapsed / half));
        return;
    }
    // One long frame can pass through here and finish below in the same call, as does the first
    // update of a zero duration.
    if (!_swapped) {
        hideOutShowIn();
        _swapped = true;
    }
    if (_elapsed + kTimeSlack >= getDuration()) {
        _fadeLayer->setOpacity(0);
        finish();
        return;
    }
    double out = (_elapsed - half) / half;
    // The slack lets the swap come just before the middle, where out is slightly negative; the
    // clamp keeps the opacity within 255.
    _fadeLayer->setOpacity(static_cast<uint8_t>(255.0 * (1.0 - std::clamp(out, 0.0, 1.0))));
}

uint8_t TransitionFade::getFadeOpacity() const {
    return _fadeLayer ? _fadeLayer->getOpacity() : 0;
}

}  // namespace engine
