/*
 * Shows a texture rectangle as one quad and avoids recomputing it. Setters store the texture,
 * rectangle, offset and flips and then reach updateQuad, which rebuilds the quad in node space and
 * marks it dirty; draw places it under the transform only when one of the two changed. When this
 * quad is all there is to draw, it is also handed over with keepQuad, so changes to its geometry
 * or texture must withdraw it through dropKeptQuad. _spriteFrame holds only a frame set as such;
 * changing the texture or rectangle by other means clears it.
 */
#include "engine/scene/Sprite.h"

#include <bit>
#include <typeinfo>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {
// Hands a new sprite to the autorelease pool if the initialiser succeeds; otherwise releases the
// reference that came with new and returns null, so no factory leaks a half-made sprite.
template <typename Init>
Sprite* made(Sprite* sprite, Init init) {
    if (init(sprite)) return static_cast<Sprite*>(sprite->autorelease());
    sprite->release();
    return nullptr;
}

Rect wholeTexture(const Texture2D* texture) {
    return texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
}
}  // namespace

// Defaulted here, where SpriteFrame and Texture2D are complete types, because the RefPtr members
// must be able to release them.
Sprite::Sprite() = default;
Sprite::~Sprite() = default;

// ---- factories

Sprite* Sprite::create() {
    return made(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // Rejected here because initWithTexture accepts a null texture, which is how init makes an
    // empty sprite.
    if (!texture) return nullptr;
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName); });
}

// ---- initialisers

bool Sprite::init() {
    return initWithTexture(nullptr, Rect::ZERO, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    return initWithTexture(texture, wholeTexture(texture), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

// The other initialisers lead here when their input is usable, so an override of this one covers
// them too. Node::init is named in full because a virtual init() call would come back here through
// Sprite::init without end.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    _flippedX = _flippedY = false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    _texture = texture;
    _spriteFrame = nullptr;
    applyTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = filename.empty() ? nullptr : TextureCache::getInstance()->addImage(filename);
    return texture && initWithTexture(texture, wholeTexture(texture), false);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = filename.empty() ? nullptr : TextureCache::getInstance()->addImage(filename);
    return texture && initWithTexture(texture, rect, false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame || !spriteFrame->getTexture()) return false;
    if (!initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated()))
        return false;
    // The first pass took the trimmed size as content size, with no offset. This one brings in the
    // frame's offset and untrimmed size and remembers the frame, which initWithTexture cleared.
    setSpriteFrame(spriteFrame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Sprite: no sprite frame named \"%s\"", spriteFrameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// ---- texture and rectangle

void Sprite::setTexture(Texture2D* texture) {
    if (texture == _texture.get()) return;
    _texture = texture;
    _spriteFrame = nullptr;
    if (texture && (_rect.size.width <= 0 || _rect.size.height <= 0)) {
        _unflippedOffsetPositionFromCenter = Vec2::ZERO;
        applyTextureRect(wholeTexture(texture), false, texture->getContentSize());
        return;
    }
    // The rectangle is unchanged, but texture coordinates are fractions of the texture's size: 64
    // pixels are 0.5 of a texture 128 wide and 0.25 of one 256 wide.
    updateQuad();
}

bool Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = filename.empty() ? nullptr : TextureCache::getInstance()->addImage(filename);
    if (!texture) return false;
    _texture = texture;
    _spriteFrame = nullptr;
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    applyTextureRect(wholeTexture(texture), false, texture->getContentSize());
    return true;
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // The new rectangle may not match the frame. Flips go straight to applyTextureRect and so keep
    // the frame.
    _spriteFrame = nullptr;
    applyTextureRect(rect, rotated, untrimmedSize);
}

// Sets the content size first, then finds the picture's bottom-left corner inside it: centred,
// plus the offset, whose sign turns with a flip. A picture 60 wide in content 100 wide with offset
// 5 starts at 5 + 20 = 25; flipped, it starts at -5 + 20 = 15, which leaves the 25 on the other
// side.
void Sprite::applyTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    _rect = rect;
    setContentSize(untrimmedSize);
    Vec2 relative = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relative.x = -relative.x;
    if (_flippedY) relative.y = -relative.y;
    _offsetPosition.x = relative.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relative.y + (_contentSize.height - _rect.size.height) / 2;
    updateQuad();
}

void Sprite::updateQuad() {
    // Makes the next draw place the quad again and withdraws the kept one, which has the old
    // geometry.
    _drawnQuadDirty = true;
    dropKeptQuad();
    const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
    _localQuad[QuadCommand::kBottomLeft].position = Vec2(x1, y1);
    _localQuad[QuadCommand::kBottomRight].position = Vec2(x2, y1);
    _localQuad[QuadCommand::kTopRight].position = Vec2(x2, y2);
    _localQuad[QuadCommand::kTopLeft].position = Vec2(x1, y2);

    // Texture pixel corners of the picture (y down); a rotated picture lies turned clockwise.
    const float left = _rect.origin.x, top = _rect.origin.y;
    Vec2 bl, br, tl, tr;
    if (!_rectRotated) {
        const float right = left + _rect.size.width, bottom = top + _rect.size.height;
        bl = {left, bottom}, br = {right, bottom}, tl = {left, top}, tr = {right, top};
    } else {
        // Width and height are those of the upright picture, so they trade places in the texture:
        // 30 by 60 at (10, 20) covers x 10 to 70 and y 20 to 50, with the picture's bottom left at
        // (10, 20) and its top left at (70, 20).
        const float right = left + _rect.size.height, bottom = top + _rect.size.width;
        bl = {left, top}, br = {left, bottom}, tl = {right, top}, tr = {right, bottom};
    }
    // Flips exchange texture corners only; the position was already mirrored through the offset in
    // applyTextureRect.
    if (_flippedX) std::swap(bl, br), std::swap(tl, tr);
    if (_flippedY) std::swap(bl, tl), std::swap(br, tr);
    const float w = _texture ? static_cast<float>(_texture->getPixelsWide()) : 0;
    const float h = _texture ? static_cast<float>(_texture->getPixelsHigh()) : 0;
    auto uv = [w, h](const Vec2& p) { return w > 0 && h > 0 ? Vec2(p.x / w, p.y / h) : Vec2::ZERO; };
    _localQuad[QuadCommand::kBottomLeft].texCoord = uv(bl);
    _localQuad[QuadCommand::kBottomRight].texCoord = uv(br);
    _localQuad[QuadCommand::kTopRight].texCoord = uv(tr);
    _localQuad[QuadCommand::kTopLeft].texCoord = uv(tl);
}

// ---- frames

void Sprite::setSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return;
    // Holds a reference through the call, so that nothing run on the way, such as the content size
    // change, can free the frame before it is stored.
    RefPtr<SpriteFrame> keep(spriteFrame);
    _unflippedOffsetPositionFromCenter = spriteFrame->getOffset();
    _texture = spriteFrame->getTexture();
    applyTextureRect(spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOriginalSize());
    _spriteFrame = spriteFrame;
}

bool Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Sprite: no sprite frame named \"%s\"", spriteFrameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (_spriteFrame) return _spriteFrame.get();
    if (!_texture) return nullptr;
    // The new frame is not stored, so each such call makes another object; compare with
    // isFrameDisplayed, not by pointer.
    return SpriteFrame::createWithTexture(_texture.get(), _rect, _rectRotated,
                                          _unflippedOffsetPositionFromCenter, _contentSize);
}

// Compares contents, not identity, so an equal frame made elsewhere matches; the untrimmed size is
// not compared.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == _texture.get() && frame->getRect() == _rect &&
           frame->isRotated() == _rectRotated && frame->getOffset() == _unflippedOffsetPositionFromCenter;
}

// ---- flipping

void Sprite::setFlippedX(bool flippedX) {
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    applyTextureRect(_rect, _rectRotated, _contentSize);
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    applyTextureRect(_rect, _rectRotated, _contentSize);
}

// ---- drawing

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (!_texture || _rect.size.width <= 0 || _rect.size.height <= 0) {
        dropKeptQuad();
        return;
    }
    // Our own world transform is known by its count of changes; one handed in from elsewhere is compared.
    const bool ownTransform = &transform == &getModelViewTransform();
    // The serial counts only if the last draw used our own transform too. After a draw at serial 7
    // under a foreign transform, the serial would still match while the corners lie elsewhere.
    const bool sameTransform = ownTransform ? _drawnWithOwnTransform && _drawnSerial == getModelViewSerial()
                                            : !_drawnWithOwnTransform && transform == _drawnTransform;
    if (_drawnQuadDirty || (flags & FLAGS_TRANSFORM_DIRTY) || !sameTransform) {
        placeDrawnQuad(transform);
        if (!ownTransform) _drawnTransform = transform;
        _drawnWithOwnTransform = ownTransform;
        _drawnSerial = getModelViewSerial();
    }
    // Written only when they changed: an unchanged sprite leaves its cache lines clean.
    const Color4B color(_displayedColor, _displayedOpacity);
    if (_drawnQuad.node != this || _drawnQuad.texture != _texture.get() || _drawnQuad.blend != _blend ||
        std::bit_cast<uint32_t>(_drawnQuad.color) != std::bit_cast<uint32_t>(color)) {
        _drawnQuad.node = this;
        _drawnQuad.texture = _texture.get();
        _drawnQuad.blend = _blend;
        _drawnQuad.color = color;
    }
    renderer->drawKeptQuad(_drawnQuad);
    // A plain sprite without children draws nothing else while it stays as it is; a subclass may.
    if (ownTransform && _children.empty() && isPlainSprite()) {
        keepQuad(&_drawnQuad, _localQuad);
    } else {
        dropKeptQuad();
    }
}

void Sprite::placeDrawnQuad(const AffineTransform& transform) {
    for (int i = 0; i < 4; ++i) _drawnQuad.vertices[i].position = transform.apply(_localQuad[i].position);
    // Texture coordinates do not depend on the transform, so a sprite that merely moves recomputes
    // four positions.
    if (_drawnQuadDirty) {
        for (int i = 0; i < 4; ++i) _drawnQuad.vertices[i].texCoord = _localQuad[i].texCoord;
        _drawnQuadDirty = false;
    }
}

// Caches the answer of the first call, so it must not run in a constructor: there typeid sees
// Sprite even for a subclass, and kYes would stick.
bool Sprite::isPlainSprite() {
    if (_plainSprite == PlainSprite::kUnknown)
        _plainSprite = typeid(*this) == typeid(Sprite) ? PlainSprite::kYes : PlainSprite::kNo;
    return _plainSprite == PlainSprite::kYes;
}

}  // namespace engine
