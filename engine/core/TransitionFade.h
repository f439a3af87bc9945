#pragma once

#include "engine/base/Color.h"
#include "engine/core/TransitionScene.h"

namespace engine {

class LayerColor;

// Fades the outgoing scene into a colour over the first half, then the colour out to the incoming scene.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    // Through black.
    static TransitionFade* create(float duration, Scene* scene);

    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    bool initWithDuration(float duration, Scene* scene) override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The opacity of the colour layer now, 0..255.
    uint8_t getFadeOpacity() const;

protected:
    TransitionFade() = default;

private:
    static const int kSceneFade = 0xFADE;

    Color3B _color = Color3B::BLACK;
    LayerColor* _fadeLayer = nullptr;  // a child while the transition runs
    double _elapsed = 0;
    bool _swapped = false;
};

}  // namespace engine
