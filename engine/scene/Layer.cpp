/*
 * Sizes a layer to the window and lets its position mean the bottom-left corner, while scaling and
 * rotation still turn about its middle.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"

namespace engine {

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Layer* Layer::create() {
    Layer* layer = new Layer();
    if (layer->init()) return static_cast<Layer*>(layer->autorelease());
    delete layer;
    return nullptr;
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
