/*
 * Builds autoreleased descriptions of a region in a texture: its rectangle, whether it lies
 * rotated, and the offset and untrimmed size that place it. The creators all end in the
 * five-argument createWithTexture, which returns null without a texture.
 */
#include "engine/scene/SpriteFrame.h"

#include <new>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame::SpriteFrame() = default;
SpriteFrame::~SpriteFrame() = default;

// Leaves the rectangle as it is. Sprite copies the texture when the frame is set, whereas
// Scale9Sprite reads it from the frame at each draw, so only the latter follows a later change
// here.
void SpriteFrame::setTexture(Texture2D* texture) {
    _texture = texture;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    if (!texture) return nullptr;
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    frame->_texture = texture;
    frame->_rect = rect;
    frame->_rotated = rotated;
    frame->_offset = offset;
    frame->_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

// Shares the texture rather than its pixels being copied; null if the frame has no texture.
SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(_texture.get(), _rect, _rotated, _offset, _originalSize);
}

// Gives the upright picture's corners in texture pixels, y down. A rotated picture 40 by 20 at (0,
// 0) covers 20 across and 40 down, so its bottom left is (0, 0), its bottom right (0, 40) and its
// top left (20, 0).
void SpriteFrame::getTextureCorners(Vec2& bottomLeft, Vec2& bottomRight, Vec2& topLeft,
                                    Vec2& topRight) const {
    float left = _rect.origin.x;
    float top = _rect.origin.y;
    if (!_rotated) {
        float right = left + _rect.size.width;
        float bottom = top + _rect.size.height;
        bottomLeft = {left, bottom};
        bottomRight = {right, bottom};
        topLeft = {left, top};
        topRight = {right, top};
        return;
    }
    // Turned clockwise: the picture's left edge runs along the region's top row, its top along the right
    // column.
    float right = left + _rect.size.height;
    float bottom = top + _rect.size.width;
    bottomLeft = {left, top};
    bottomRight = {left, bottom};
    topLeft = {right, top};
    topRight = {right, bottom};
}

}  // namespace engine
