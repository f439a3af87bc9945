#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

// Shows part of a sprite as a bar: the percentage says how much, the midpoint where the bar grows from
// and the bar change rate along which axes (1, 0 grows horizontally only).
class ProgressTimer : public Node {
public:
    enum class Type { BAR };

    static ProgressTimer* create(Sprite* sprite);

    Type getType() const { return _type; }
    void setType(Type type) { _type = type; }
    // 0..100; values outside are clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    // Kept for radial timers; a bar grows the same way either way.
    void setReverseDirection(bool reverse) { _reverseDirection = reverse; }
    bool isReverseDirection() const { return _reverseDirection; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite.get(); }

    // The shown part of the sprite's content, as fractions (0..1) of its width and height.
    Rect getVisibleFraction() const;

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    ProgressTimer() = default;

    Type _type = Type::BAR;
    float _percentage = 0;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1, 1};
    bool _reverseDirection = false;
    RefPtr<Sprite> _sprite;
};

}  // namespace engine
