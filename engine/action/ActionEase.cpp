/*
 * Holds the easing formulas and the actions that apply them. An ease takes its length from the
 * inner action, shares its target, and on each update hands it bent progress through update(), so
 * the inner action's own step() is not used. Reversing wraps the reversed inner action in the
 * opposite curve, or in the same one for in-out eases.
 */
#include "engine/action/ActionEase.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace tweenfunc {

namespace {
constexpr float kBackOvershoot = 1.70158f;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
}  // namespace

float easeIn(float time, float rate) {
    // Rate 2 turns 0.5 into 0.25, a slow start; rates below 1 start fast instead.
    return std::pow(time, rate);
}

float easeOut(float time, float rate) {
    // The inverse of easeIn at the same rate: rate 2 turns 0.25 into 0.5. The rate must not be 0.
    return std::pow(time, 1 / rate);
}

float easeInOut(float time, float rate) {
    // Doubling gives each half its own 0..1 run. At rate 2, time 0.25 gives 0.125 and time 0.75
    // gives 0.875.
    time *= 2;
    if (time < 1) return 0.5f * std::pow(time, rate);
    return 1.0f - 0.5f * std::pow(2 - time, rate);
}

float backEaseIn(float time) {
    // Negative until about 0.63, so the motion first backs away: time 0.5 gives about -0.088.
    return time * time * ((kBackOvershoot + 1) * time - kBackOvershoot);
}

float backEaseOut(float time) {
    // Shifted to -1..0, this is backEaseIn turned end for end, so it passes 1 before settling:
    // time 0.5 gives about 1.088.
    time -= 1;
    return time * time * ((kBackOvershoot + 1) * time + kBackOvershoot) + 1;
}

float expoEaseIn(float time) {
    // The power alone would give 2^-10, about 0.001, at time 0.
    return time == 0 ? 0 : std::pow(2.0f, 10 * (time - 1));
}

float expoEaseOut(float time) {
    // Without the test the end would stop at about 0.999.
    return time == 1 ? 1 : 1 - std::pow(2.0f, -10 * time);
}

float expoEaseInOut(float time) {
    if (time == 0 || time == 1) return time;
    time *= 2;
    // Time 0.25 doubles to 0.5 and gives 0.5 * 2^-5, about 0.016; the second half mirrors this.
    if (time < 1) return 0.5f * std::pow(2.0f, 10 * (time - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (time - 1)));
}

float sineEaseIn(float time) {
    return 1 - std::cos(time * kHalfPi);
}

float sineEaseOut(float time) {
    return std::sin(time * kHalfPi);
}

float sineEaseInOut(float time) {
    // Half a cosine wave, moved from 1..-1 to 0..1; time 0.5 gives 0.5.
    return -0.5f * (std::cos(std::numbers::pi_v<float> * time) - 1);
}

}  // namespace tweenfunc

bool ActionEase::initWithAction(ActionInterval* action) {
    // On null nothing is stored, and the create() functions return before reaching this.
    if (!action) return false;
    _inner = action;
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action is stopped too, so that it can restore what it changed and drop its target.
    _inner->stop();
    ActionInterval::stop();
}

// The ends are passed through untouched so the inner action lands exactly on its end value.
void ActionEase::update(float time) {
    _inner->update(time == 0 || time == 1 ? time : ease(time));
}

float EaseBackIn::ease(float time) const {
    return tweenfunc::backEaseIn(time);
}
float EaseBackOut::ease(float time) const {
    return tweenfunc::backEaseOut(time);
}
float EaseExponentialIn::ease(float time) const {
    return tweenfunc::expoEaseIn(time);
}
float EaseExponentialOut::ease(float time) const {
    return tweenfunc::expoEaseOut(time);
}
float EaseExponentialInOut::ease(float time) const {
    return tweenfunc::expoEaseInOut(time);
}
float EaseSineIn::ease(float time) const {
    return tweenfunc::sineEaseIn(time);
}
float EaseSineOut::ease(float time) const {
    return tweenfunc::sineEaseOut(time);
}
float EaseSineInOut::ease(float time) const {
    return tweenfunc::sineEaseInOut(time);
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    _rate = rate;
    return ActionEase::initWithAction(action);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    EaseIn* ease = new EaseIn();
    ease->initWithAction(action, rate);
    ease->autorelease();
    return ease;
}
EaseIn* EaseIn::clone() const {
    return create(_inner->clone(), _rate);
}
EaseRateAction* EaseIn::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    // An inner action without a reverse, such as MoveTo, leaves the ease without one as well.
    return reversed ? EaseOut::create(reversed, _rate) : nullptr;
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    EaseOut* ease = new EaseOut();
    ease->initWithAction(action, rate);
    ease->autorelease();
    return ease;
}
EaseOut* EaseOut::clone() const {
    return create(_inner->clone(), _rate);
}
EaseRateAction* EaseOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    return reversed ? EaseIn::create(reversed, _rate) : nullptr;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    EaseInOut* ease = new EaseInOut();
    ease->initWithAction(action, rate);
    ease->autorelease();
    return ease;
}
EaseInOut* EaseInOut::clone() const {
    return create(_inner->clone(), _rate);
}
EaseRateAction* EaseInOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    // The in-out curve is symmetric about its middle, so the same curve at the same rate retraces
    // the path.
    return reversed ? EaseInOut::create(reversed, _rate) : nullptr;
}

}  // namespace engine
