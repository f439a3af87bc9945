#pragma once

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

// The field map's four landscape layers, each as a front and a back copy. A walk zooms and bobs the front
// copies, the nearest most, and hands over to the unzoomed back copies at its end.
class Landscape : public engine::Node {
public:
    static constexpr int kLayers = 4;
    static constexpr float kWalkSeconds = 1.8f;

    static Landscape* create(int area, const engine::Size& size);

    // Starts one walk; the caller times the walk's end.
    void walk();

    engine::Sprite* getFront(int layer) const { return _front[layer]; }
    engine::Sprite* getBack(int layer) const { return _back[layer]; }

protected:
    Landscape() = default;

private:
    bool initLandscape(int area, const engine::Size& size);

    engine::Sprite* _front[kLayers] = {};
    engine::Sprite* _back[kLayers] = {};
};
