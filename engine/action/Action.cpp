/*
 * Supplies the target bookkeeping shared by actions, and Speed, which drives an inner interval
 * action by scaling the frame time.
 */
#include "engine/action/Action.h"

#include "engine/action/ActionInterval.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _originalTarget = _target = target;
}

// Only the current target is cleared; the original target stays readable.
void Action::stop() {
    _target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) return nullptr;
    Speed* result = new Speed();
    result->_inner = action;
    // This reference is released in the destructor.
    action->retain();
    result->_speed = speed;
    result->autorelease();
    return result;
}

Speed::~Speed() {
    if (_inner) _inner->release();
}

Speed* Speed::clone() const {
    return create(_inner->clone(), _speed);
}

Speed* Speed::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    return reversed ? create(reversed, _speed) : nullptr;
}

bool Speed::isDone() const {
    return _inner->isDone();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::stop() {
    _inner->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // At speed 2 a 0.5 s frame advances the inner action by 1 s, so a 3 s action ends after 1.5 s.
    _inner->step(dt * _speed);
}

}  // namespace engine
