/*
 * Two timed actions that write a blend of a start and an end percentage to a ProgressTimer on each
 * update. One reads its start value from the timer when it starts, the other is given both ends.
 */
#include "engine/action/ActionProgress.h"

#include <new>

#include "engine/scene/ProgressTimer.h"

namespace engine {

namespace {
// From 1 on, the end value is returned as it is, free of rounding. From 20 to 80, time 0.25 gives
// 20 + 60 * 0.25 = 35.
float between(float from, float to, float time) {
    return time >= 1.0f ? to : from + (to - from) * time;
}
}  // namespace

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* action = new (std::nothrow) ProgressTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_to = percent;
    action->autorelease();
    return action;
}

ProgressTo* ProgressTo::clone() const {
    return create(_duration, _to);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    // Read at each start, so clone need not copy it. Any other kind of node gives 0 here and is
    // left alone by update.
    _from = timer ? timer->getPercentage() : 0;
}

void ProgressTo::update(float time) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(_target)) timer->setPercentage(between(_from, _to, time));
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    auto* action = new (std::nothrow) ProgressFromTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_from = fromPercentage;
    action->_to = toPercentage;
    action->autorelease();
    return action;
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(_duration, _from, _to);
}
ProgressFromTo* ProgressFromTo::reverse() const {
    return create(_duration, _to, _from);
}

void ProgressFromTo::update(float time) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(_target)) timer->setPercentage(between(_from, _to, time));
}

}  // namespace engine
