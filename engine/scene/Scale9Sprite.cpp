/*
 * Draws a picture as up to nine stretched quads. The factories that take a picture lead through
 * createWithSpriteFrame to initWithSpriteFrame, which stores the frame and insets; updateInsets
 * then turns the inset rectangle into four cut widths, measured inward from the picture's edges.
 * Drawing works out its geometry from those cuts, the frame and the content size each time, so
 * nothing is cached. A new frame or inset rectangle must pass through updateInsets, or the cuts no
 * longer fit the picture.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>
#include <new>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() = default;
Scale9Sprite::~Scale9Sprite() = default;

Scale9Sprite* Scale9Sprite::create() {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (!sprite || !sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    sprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return sprite;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return create(file, Rect::ZERO, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return nullptr;
    // A rectangle without a positive width and height means the whole picture; the shorter
    // overloads pass Rect::ZERO to get this.
    Rect picture =
        rect.size.width > 0 && rect.size.height > 0 ? rect : Rect(Vec2::ZERO, texture->getContentSize());
    return createWithSpriteFrame(SpriteFrame::createWithTexture(texture, picture), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!spriteFrame) return nullptr;
    Scale9Sprite* sprite = create();
    // The sprite is already autoreleased by create(), so a failed init returns null without
    // deleting it.
    if (!sprite || !sprite->initWithSpriteFrame(spriteFrame, capInsets)) return nullptr;
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName,
                                                      const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Scale9Sprite: no sprite frame %s", spriteFrameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!spriteFrame) return false;
    // The insets go in first because setSpriteFrame computes the cuts from them.
    _capInsets = capInsets;
    setSpriteFrame(spriteFrame);
    setContentSize(_originalSize);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return;
    _frame = spriteFrame;
    _originalSize = spriteFrame->getRect().size;
    updateInsets();
    // Only a node with no size in either direction takes the picture's size, so swapping frames on
    // a sized panel keeps its size; initWithSpriteFrame sets the size regardless.
    if (getContentSize().width <= 0 && getContentSize().height <= 0) setContentSize(_originalSize);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    updateInsets();
}

void Scale9Sprite::updateInsets() {
    float w = _originalSize.width, h = _originalSize.height;
    Rect insets = _capInsets;
    if (insets.size.width <= 0 && insets.size.height <= 0 && insets.origin == Vec2::ZERO)
        insets = Rect(w / 3, h / 3, w / 3, h / 3);
    // Right and bottom are clamped to what left and top leave, so opposite cuts never overlap. In
    // a picture 100 wide, insets from x 20, 50 wide, give left 20 and right 100 - 70 = 30; from x
    // 80, right would be -30 and becomes 0.
    _left = std::clamp(insets.getMinX(), 0.0f, w);
    _top = std::clamp(insets.getMinY(), 0.0f, h);
    _right = std::clamp(w - insets.getMaxX(), 0.0f, w - _left);
    _bottom = std::clamp(h - insets.getMaxY(), 0.0f, h - _top);
}

// Each side setter rebuilds the whole rectangle from the current cuts, so the others keep their
// values while they fit: in a picture 100 wide with right 30, a left inset of 10 gives a width of
// 60, and right is again 100 - 70 = 30. Default thirds become explicit insets this way.
void Scale9Sprite::setInsetLeft(float inset) {
    setCapInsets(
        Rect(inset, _top, _originalSize.width - inset - _right, _originalSize.height - _top - _bottom));
}
void Scale9Sprite::setInsetTop(float inset) {
    setCapInsets(
        Rect(_left, inset, _originalSize.width - _left - _right, _originalSize.height - inset - _bottom));
}
void Scale9Sprite::setInsetRight(float inset) {
    setCapInsets(
        Rect(_left, _top, _originalSize.width - _left - inset, _originalSize.height - _top - _bottom));
}
void Scale9Sprite::setInsetBottom(float inset) {
    setCapInsets(
        Rect(_left, _top, _originalSize.width - _left - _right, _originalSize.height - _top - inset));
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    if (!renderer || !_frame || !_frame->getTexture()) return;
    Texture2D* texture = _frame->getTexture();
    const Size& size = getContentSize();
    float w = _originalSize.width, h = _originalSize.height;
    if (w <= 0 || h <= 0 || size.width <= 0 || size.height <= 0) return;

    // Where the cuts fall in the node (x right, y up) and in the picture (fractions, y up from the bottom).
    // When the node is smaller than both caps, the caps shrink in proportion.
    float capsX = _left + _right, capsY = _top + _bottom;
    // Only the node positions shrink; the texture fractions below keep the full caps. Caps of 30
    // and 30 in a node 40 wide scale by 2/3 to 20 each, which leaves the middle column no width.
    float shrinkX = capsX > size.width ? size.width / capsX : 1.0f;
    float shrinkY = capsY > size.height ? size.height / capsY : 1.0f;
    const float nodeX[4] = {0, _left * shrinkX, size.width - _right * shrinkX, size.width};
    const float nodeY[4] = {0, _bottom * shrinkY, size.height - _top * shrinkY, size.height};
    const float picX[4] = {0, _left / w, (w - _right) / w, 1};
    const float picY[4] = {0, _bottom / h, (h - _top) / h, 1};

    Vec2 bl, br, tl, tr;
    _frame->getTextureCorners(bl, br, tl, tr);
    float tw = static_cast<float>(texture->getPixelsWide()),
          th = static_cast<float>(texture->getPixelsHigh());
    auto texAt = [&](float fx, float fy) {
        // Walking from the bottom-left corner along the picture's own edges works for rotated
        // frames too, since getTextureCorners has already turned the corners.
        Vec2 p = bl + (br - bl) * fx + (tl - bl) * fy;
        return Vec2(p.x / tw, p.y / th);
    };

    const Color3B& c = getDisplayedColor();
    Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Skips cells without area, such as a side whose inset is zero.
            if (nodeX[col + 1] <= nodeX[col] || nodeY[row + 1] <= nodeY[row]) continue;
            QuadCommand quad;
            quad.node = this;
            quad.texture = texture;
            quad.color = color;
            const int corners[4][2] = {{col, row}, {col + 1, row}, {col + 1, row + 1}, {col, row + 1}};
            for (int i = 0; i < 4; ++i) {
                int x = corners[i][0], y = corners[i][1];
                quad.vertices[i] = {transform.apply(Vec2(nodeX[x], nodeY[y])), texAt(picX[x], picY[y])};
            }
            renderer->drawQuad(quad);
        }
    }
}

}  // namespace engine
