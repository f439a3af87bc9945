/*
 * Draws a sprite partly, as a bar cut to a percentage. The setters clamp their input,
 * getVisibleFraction() turns percentage, midpoint and change rate into a rectangle in fractions of
 * the sprite, and draw() cuts that rectangle out of the sprite's quad, positions and texture
 * coordinates alike, so the image is cropped and not squeezed.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <new>

#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

Vec2 clampUnit(const Vec2& v) {
    return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f)};
}

// The point at fractions (fx, fy) of a quad given counter-clockwise from the bottom-left.
QuadVertex pointIn(const QuadVertex* q, float fx, float fy) {
    const QuadVertex& bl = q[QuadCommand::kBottomLeft];
    const QuadVertex& br = q[QuadCommand::kBottomRight];
    const QuadVertex& tl = q[QuadCommand::kTopLeft];
    // Works from three corners, so the quad has to be a parallelogram; the top-right one is
    // implied.
    return {bl.position + (br.position - bl.position) * fx + (tl.position - bl.position) * fy,
            bl.texCoord + (br.texCoord - bl.texCoord) * fx + (tl.texCoord - bl.texCoord) * fy};
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new (std::nothrow) ProgressTimer();
    if (!timer || !timer->init()) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    timer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    timer->setSprite(sprite);
    return timer;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    _sprite = sprite;
    // The size is taken once; call setSprite() again if the sprite's size changes later.
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage) {
    _percentage = std::clamp(percentage, 0.0f, 100.0f);
}
void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = clampUnit(midpoint);
}
void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    _barChangeRate = clampUnit(rate);
}

Rect ProgressTimer::getVisibleFraction() const {
    float alpha = _percentage / 100.0f;
    // Along an axis that changes, the bar is alpha long; along one that does not, it is whole.
    Vec2 half = Vec2((1.0f - _barChangeRate.x) + alpha * _barChangeRate.x,
                     (1.0f - _barChangeRate.y) + alpha * _barChangeRate.y) *
                0.5f;
    // With midpoint (0, 0.5), rate (1, 0) and 25 percent, half is (0.125, 0.5) and x runs from
    // -0.125 to 0.125. The shift below makes that 0 to 0.25, with y whole.
    Vec2 min = _midpoint - half;
    Vec2 max = _midpoint + half;
    // A bar that would stick out at one end is shifted back in (a midpoint at 0 grows from the left edge).
    if (min.x < 0) max.x -= min.x, min.x = 0;
    // Neither side exceeds a length of 1, so shifting back from one end cannot push the bar out at
    // the other.
    if (max.x > 1) min.x -= max.x - 1, max.x = 1;
    if (min.y < 0) max.y -= min.y, min.y = 0;
    if (max.y > 1) min.y -= max.y - 1, max.y = 1;
    return Rect(min.x, min.y, max.x - min.x, max.y - min.y);
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    // The percentage needs its own test: with a change rate of 0 on both axes the rectangle stays
    // whole even at 0 percent.
    if (!renderer || !_sprite || !_sprite->getTexture() || _percentage <= 0) return;
    Rect part = getVisibleFraction();
    if (part.size.width <= 0 || part.size.height <= 0) return;
    const QuadVertex* local = _sprite->getLocalQuad();
    const float xs[2] = {part.getMinX(), part.getMaxX()};
    const float ys[2] = {part.getMinY(), part.getMaxY()};
    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // counter-clockwise from the bottom-left
    QuadCommand quad;
    quad.node = this;
    quad.texture = _sprite->getTexture();
    quad.blend = _sprite->getBlend();
    for (int i = 0; i < 4; ++i) {
        QuadVertex v = pointIn(local, xs[corners[i][0]], ys[corners[i][1]]);
        quad.vertices[i] = {transform.apply(v.position), v.texCoord};
    }
    const Color3B& spriteColor = _sprite->getColor();
    const Color3B& tint = getDisplayedColor();
    // Multiplied before dividing, so a tint of 255 leaves the sprite's colour unchanged; 200 with
    // a tint of 128 gives 100, rounded down.
    quad.color = Color4B(static_cast<uint8_t>(spriteColor.r * tint.r / 255),
                         static_cast<uint8_t>(spriteColor.g * tint.g / 255),
                         static_cast<uint8_t>(spriteColor.b * tint.b / 255),
                         static_cast<uint8_t>(_sprite->getOpacity() * getDisplayedOpacity() / 255));
    renderer->drawQuad(quad);
}

}  // namespace engine
