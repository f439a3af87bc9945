/*
 * Plays an Animation on a Sprite by turning progress into a frame index. Creation converts the
 * frames' delays into start shares, startWithTarget() resets the loop and index state, update()
 * changes the picture when the index changes, and stop() restores the saved picture if the
 * animation asks for it. On a target that is not a Sprite, updates do nothing.
 */
#include "engine/action/ActionAnimate.h"

#include <cmath>
#include <new>

#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

Animate::~Animate() = default;

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* animate = new (std::nothrow) Animate();
    if (!animate) return nullptr;
    animate->initWithAnimation(animation);
    animate->autorelease();
    return animate;
}

bool Animate::initWithAnimation(Animation* animation) {
    initWithDuration(animation->getDuration());
    _animation = animation;
    _splitTimes.clear();
    float total = animation->getTotalDelayUnits();
    float accumulated = 0;
    for (AnimationFrame* frame : animation->getFrames()) {
        // Delays of 1, 2 and 1 units total 4 and give starts of 0, 0.25 and 0.75. A zero total
        // would divide by zero, so all starts become 0.
        _splitTimes.push_back(total > 0 ? accumulated / total : 0);
        accumulated += frame->getDelayUnits();
    }
    return true;
}

Animate* Animate::clone() const {
    return create(_animation->clone());
}

Animate* Animate::reverse() const {
    Vector<AnimationFrame*> frames;
    const Vector<AnimationFrame*>& forward = _animation->getFrames();
    // Frames are cloned from last to first, each keeping its own delay; the new Animate works out
    // fresh start shares from them.
    for (auto it = forward.data().rbegin(); it != forward.data().rend(); ++it)
        frames.pushBack((*it)->clone());
    Animation* backwards = Animation::create(frames, _animation->getDelayPerUnit(), _animation->getLoops());
    backwards->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(backwards);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    _originalFrame = nullptr;
    if (sprite && _animation->getRestoreOriginalFrame()) _originalFrame = sprite->getSpriteFrame();
    _currentFrameIndex = -1;
    _executedLoops = 0;
}

// The sprite is restored before the base stop() forgets the target.
void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (sprite && _animation->getRestoreOriginalFrame() && _originalFrame)
        sprite->setSpriteFrame(_originalFrame.get());
    _originalFrame = nullptr;
    ActionInterval::stop();
}

void Animate::update(float time) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    if (!sprite || frames.empty()) return;
    // A loop count of 0 plays once.
    unsigned int loops = std::max(1u, _animation->getLoops());
    // The share of the current loop; a new loop starts the frames over.
    float scaled = time * static_cast<float>(loops);
    auto loopsDone = static_cast<unsigned int>(scaled);
    // With 2 loops, time 0.6 scales to 1.2: one loop is done and 0.2 of the next has passed. Index
    // -1 makes the new loop set its picture even when the frame number is unchanged.
    if (loopsDone > _executedLoops) {
        _currentFrameIndex = -1;
        _executedLoops = loopsDone;
    }
    float inLoop = time >= 1.0f ? 1.0f : std::fmod(scaled, 1.0f);
    // Handled apart because the remainder at the very end is 0, which would pick the first frame
    // again.
    if (time >= 1.0f) {
        // The end shows the last frame of the last loop.
        int last = static_cast<int>(frames.size()) - 1;
        if (_currentFrameIndex != last) sprite->setSpriteFrame(frames.back()->getSpriteFrame());
        _currentFrameIndex = last;
        return;
    }
    int index = 0;
    // Starts ascend, so the last one not beyond inLoop wins: with starts 0, 0.25 and 0.75, a share
    // of 0.3 gives index 1.
    for (size_t i = 0; i < _splitTimes.size(); ++i)
        if (_splitTimes[i] <= inLoop) index = static_cast<int>(i);
    if (index != _currentFrameIndex) {
        sprite->setSpriteFrame(frames.at(static_cast<size_t>(index))->getSpriteFrame());
        _currentFrameIndex = index;
    }
}

}  // namespace engine
