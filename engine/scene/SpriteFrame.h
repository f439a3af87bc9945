#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Texture2D;

// A piece of a texture: its rectangle in texture pixels (origin top-left, y down; the size is the picture's
// size as it shows, so a rotated frame, stored turned 90 degrees clockwise, covers height x width in the
// texture), the offset of the trimmed piece's centre from the untrimmed picture's centre (y up) and the
// untrimmed size.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return _texture.get(); }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return _rect; }
    const Rect& getRectInPixels() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Vec2& getOffsetInPixels() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    const Size& getOriginalSizeInPixels() const { return _originalSize; }
    void setOriginalSize(const Size& size) { _originalSize = size; }

    SpriteFrame* clone() const;

    // Texture pixel positions (y down) of the picture's bottom-left, bottom-right, top-left and top-right.
    void getTextureCorners(Vec2& bottomLeft, Vec2& bottomRight, Vec2& topLeft, Vec2& topRight) const;

private:
    SpriteFrame();
    ~SpriteFrame() override;

    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
