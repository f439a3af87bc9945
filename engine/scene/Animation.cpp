/*
 * Builds the frame lists that animations play and works out how long they last. An animation holds
 * entries, each pairing a sprite frame with a length in delay units, and one delay per unit scales
 * them all. The factories return null when allocation fails, and objects they do make are
 * autoreleased before being handed back.
 */
#include "engine/scene/Animation.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

AnimationFrame::AnimationFrame() = default;
AnimationFrame::~AnimationFrame() = default;

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits) {
    if (!spriteFrame) return nullptr;
    auto* frame = new (std::nothrow) AnimationFrame();
    if (!frame) return nullptr;
    frame->_spriteFrame = spriteFrame;
    frame->_delayUnits = delayUnits;
    frame->autorelease();
    return frame;
}

AnimationFrame* AnimationFrame::clone() const {
    return create(_spriteFrame.get(), _delayUnits);
}

Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (animation) animation->autorelease();
    return animation;
}

// Null sprite frames are skipped by addSpriteFrame, so the result can hold fewer entries than the
// list passed in.
Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
    Animation* animation = create();
    if (!animation) return nullptr;
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->_delayPerUnit = delay;
    animation->_loops = loops;
    return animation;
}

// Copies the list but not its entries: changing an AnimationFrame afterwards shows in every
// animation holding it. Use clone() for separate entries.
Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    Animation* animation = create();
    if (!animation) return nullptr;
    animation->_frames = frames;
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    return animation;
}

// Each entry gets one unit, so it lasts exactly _delayPerUnit.
void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (AnimationFrame* entry = AnimationFrame::create(frame, 1)) _frames.pushBack(entry);
}

bool Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return false;
    // Starts at the origin and spans the content size, so the frame shows the full picture.
    Rect whole(Vec2::ZERO, texture->getContentSize());
    addSpriteFrame(SpriteFrame::createWithTexture(texture, whole));
    return true;
}

void Animation::setFrames(const Vector<AnimationFrame*>& frames) {
    _frames = frames;
}

float Animation::getTotalDelayUnits() const {
    float units = 0;
    for (AnimationFrame* frame : _frames) units += frame->getDelayUnits();
    return units;
}

// Covers all loops: four one-unit frames at 0.1 per unit, looped twice, give 4 * 0.1 * 2 = 0.8.
// Zero loops give 0.
float Animation::getDuration() const {
    return getTotalDelayUnits() * _delayPerUnit * static_cast<float>(_loops);
}

Animation* Animation::clone() const {
    Vector<AnimationFrame*> frames;
    // Entries are duplicated so delays can be changed on one animation alone; the sprite frames
    // themselves stay shared.
    for (AnimationFrame* frame : _frames) frames.pushBack(frame->clone());
    Animation* copy = create(frames, _delayPerUnit, _loops);
    // create() takes no such argument, so the flag has to be carried over here.
    if (copy) copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

}  // namespace engine
