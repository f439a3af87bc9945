/*
 * Fills a rectangle with one colour, drawn as a single quad. The create and init variants all lead
 * to the initWithColor that takes a size; the others pass the window size, and plain init passes
 * transparent black. The colour is kept in the node's colour and opacity fields, so tinting and
 * fading a parent affect it like other nodes.
 */
#include "engine/scene/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

LayerColor::LayerColor() = default;

LayerColor* LayerColor::create() {
    LayerColor* layer = new LayerColor();
    if (layer->init()) return static_cast<LayerColor*>(layer->autorelease());
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color) {
    LayerColor* layer = new LayerColor();
    if (layer->initWithColor(color)) return static_cast<LayerColor*>(layer->autorelease());
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) return static_cast<LayerColor*>(layer->autorelease());
    delete layer;
    return nullptr;
}

bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size& win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Calls the base by name: the overridden init leads back here and would recurse without end.
    // The base sets the window size, so the requested size must be set afterwards.
    if (!Layer::init()) return false;
    _displayedColor = _realColor = Color3B{color.r, color.g, color.b};
    // The displayed values start equal to the node's own; a parent that cascades mixes its values
    // in when the layer is added.
    _displayedOpacity = _realOpacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    QuadCommand quad;
    quad.node = this;
    const float w = _contentSize.width, h = _contentSize.height;
    // Each corner is transformed separately, so the fill follows rotation and scaling.
    quad.vertices[QuadCommand::kBottomLeft].position = transform.apply(Vec2(0, 0));
    quad.vertices[QuadCommand::kBottomRight].position = transform.apply(Vec2(w, 0));
    quad.vertices[QuadCommand::kTopRight].position = transform.apply(Vec2(w, h));
    quad.vertices[QuadCommand::kTopLeft].position = transform.apply(Vec2(0, h));
    quad.color = Color4B(_displayedColor, _displayedOpacity);
    renderer->drawQuad(quad);
}

}  // namespace engine
