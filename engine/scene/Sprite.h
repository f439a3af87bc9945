#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// A picture from a texture: the whole texture, a rectangle of it, or a sprite frame (which may be stored
// rotated and trimmed). The colour tints it and the displayed opacity fades it. An empty sprite has only
// a content size and draws nothing.
class Sprite : public Node {
public:
    static Sprite* create();
    // Null when the picture cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    // Null, and a log line, when the sprite-frame cache has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);

    // Keeps the rectangle shown, except that a sprite with no rectangle yet shows the whole texture.
    virtual void setTexture(Texture2D* texture);
    // Shows the whole picture; false when the file cannot be loaded, and the sprite is left as it was.
    virtual bool setTexture(const std::string& filename);
    virtual Texture2D* getTexture() const { return _texture.get(); }

    // The rectangle in texture pixels (top-left origin); the content size becomes the untrimmed size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    // Where the trimmed picture sits inside the content rectangle.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    virtual void setSpriteFrame(SpriteFrame* spriteFrame);
    // False, and a log line, when the sprite-frame cache has no such frame; the sprite is left as it was.
    virtual bool setSpriteFrame(const std::string& spriteFrameName);
    // The frame last set, or one made from the texture and rectangle shown now (autoreleased).
    virtual SpriteFrame* getSpriteFrame() const;
    // Whether the sprite shows that frame's texture and rectangle.
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    void setBlend(QuadCommand::Blend blend) {
        _blend = blend;
        dropKeptQuad();
    }
    QuadCommand::Blend getBlend() const { return _blend; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

    // The quad in node space and texture coordinates, as draw transforms it.
    const QuadVertex* getLocalQuad() const { return _localQuad; }

protected:
    Sprite();
    ~Sprite() override;

    void applyTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    void updateQuad();
    // Redoes the drawn quad's corners under the transform (and its texture corners when they changed).
    void placeDrawnQuad(const AffineTransform& transform);
    // True for an object of this very class, whose visit and draw are known (a subclass may draw more).
    bool isPlainSprite();

    // What every frame's draw reads comes first.
    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _drawnQuadDirty = true;
    bool _drawnWithOwnTransform = false;
    enum class PlainSprite : uint8_t { kUnknown, kYes, kNo } _plainSprite = PlainSprite::kUnknown;
    QuadCommand::Blend _blend = QuadCommand::Blend::kAlpha;
    uint32_t _drawnSerial = 0;
    AffineTransform _drawnTransform;
    // The quad as last drawn, in world points: redone only when the local quad or the transform changed.
    QuadCommand _drawnQuad;
    // Beside it, as both are read when the sprite moves.
    QuadVertex _localQuad[4];

    RefPtr<SpriteFrame> _spriteFrame;
    bool _rectRotated = false;
    Vec2 _unflippedOffsetPositionFromCenter;
    Vec2 _offsetPosition;
    bool _flippedX = false;
    bool _flippedY = false;
};

}  // namespace engine
