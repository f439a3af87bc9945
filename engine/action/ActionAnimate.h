#pragma once

#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Animation;
class SpriteFrame;

// Shows an animation's frames on a Sprite, each at its share of the time; with restoreOriginalFrame the
// sprite gets back the picture it had when the action started.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return _animation.get(); }
    // The index of the frame shown last, or -1.
    int getCurrentFrameIndex() const { return _currentFrameIndex; }

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Animate() = default;
    ~Animate() override;
    bool initWithAnimation(Animation* animation);

    RefPtr<Animation> _animation;
    std::vector<float> _splitTimes;  // where each frame starts, as a share of one loop
    RefPtr<SpriteFrame> _originalFrame;
    int _currentFrameIndex = -1;
    unsigned int _executedLoops = 0;
};

}  // namespace engine
