/*
 * Declares the easing curves and the actions that apply them to an inner interval action.
 * ActionEase forwards start, stop and progress, and leaves the curve to ease(). EaseCurve gives
 * the fixed curves their factory, clone and reverse through its template parameters, while the
 * power eases share a rate through EaseRateAction and write their own. Constructors are protected,
 * so objects come from create(), which returns them autoreleased, or null for a null action.
 */
#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Easing curves over progress 0..1; each gives exactly 0 at 0 and 1 at 1.
namespace tweenfunc {
// For the three power curves the rate must be positive; a rate of 1 leaves progress unchanged.
float easeIn(float time, float rate);
float easeOut(float time, float rate);
float easeInOut(float time, float rate);
// The two back curves leave 0..1 on the way, the first below 0 and the second above 1, so the
// inner action has to accept such progress.
float backEaseIn(float time);
float backEaseOut(float time);
float expoEaseIn(float time);
float expoEaseOut(float time);
float expoEaseInOut(float time);
float sineEaseIn(float time);
float sineEaseOut(float time);
float sineEaseInOut(float time);
}  // namespace tweenfunc

// Runs an interval action with its progress bent by a curve.
class ActionEase : public ActionInterval {
public:
    ActionInterval* getInnerAction() const { return _inner; }
    ActionEase* clone() const override = 0;
    // Null when the inner action has no reverse.
    ActionEase* reverse() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    ActionEase() = default;
    bool initWithAction(ActionInterval* action);
    // Not called for progress of exactly 0 or 1, which update() passes straight through, so
    // rounding in a curve can't shift the ends.
    virtual float ease(float time) const = 0;

    // Holds a reference, so the autoreleased action given to create() lives as long as the ease.
    RefPtr<ActionInterval> _inner;
};

// The factory, clone and reverse shared by the fixed-curve eases.
template <typename Self, typename Reverse>
class EaseCurve : public ActionEase {
public:
    static Self* create(ActionInterval* action) {
        if (!action) return nullptr;
        // Self's constructor is protected, which is why each curve class names its EaseCurve base
        // as a friend.
        Self* ease = new Self();
        ease->initWithAction(action);
        ease->autorelease();
        return ease;
    }
    // The inner action is cloned as well, so the copy can run on another node without sharing
    // progress or target.
    ActionEase* clone() const override { return Self::create(_inner->clone()); }
    // Defined below the curve classes, because it calls create() on Reverse, which has to be
    // complete by then.
    ActionEase* reverse() const override;
};

// Declared ahead so that the in and out curves can name each other as their reverse.
class EaseBackIn;
class EaseBackOut;
class EaseExponentialIn;
class EaseExponentialOut;
class EaseSineIn;
class EaseSineOut;

// Passing itself as Self makes the inherited create() build this type; the second argument is what
// reverse() builds.
class EaseBackIn : public EaseCurve<EaseBackIn, EaseBackOut> {
protected:
    friend class EaseCurve<EaseBackIn, EaseBackOut>;
    EaseBackIn() = default;
    float ease(float time) const override;
};

class EaseBackOut : public EaseCurve<EaseBackOut, EaseBackIn> {
protected:
    friend class EaseCurve<EaseBackOut, EaseBackIn>;
    EaseBackOut() = default;
    float ease(float time) const override;
};

class EaseExponentialIn : public EaseCurve<EaseExponentialIn, EaseExponentialOut> {
protected:
    friend class EaseCurve<EaseExponentialIn, EaseExponentialOut>;
    EaseExponentialIn() = default;
    float ease(float time) const override;
};

class EaseExponentialOut : public EaseCurve<EaseExponentialOut, EaseExponentialIn> {
protected:
    friend class EaseCurve<EaseExponentialOut, EaseExponentialIn>;
    EaseExponentialOut() = default;
    float ease(float time) const override;
};

// Names itself as its reverse, since the curve is symmetric about its middle.
class EaseExponentialInOut : public EaseCurve<EaseExponentialInOut, EaseExponentialInOut> {
protected:
    friend class EaseCurve<EaseExponentialInOut, EaseExponentialInOut>;
    EaseExponentialInOut() = default;
    float ease(float time) const override;
};

class EaseSineIn : public EaseCurve<EaseSineIn, EaseSineOut> {
protected:
    friend class EaseCurve<EaseSineIn, EaseSineOut>;
    EaseSineIn() = default;
    float ease(float time) const override;
};

class EaseSineOut : public EaseCurve<EaseSineOut, EaseSineIn> {
protected:
    friend class EaseCurve<EaseSineOut, EaseSineIn>;
    EaseSineOut() = default;
    float ease(float time) const override;
};

// Its own reverse too: the value at 0.25 and the value at 0.75 add up to 1.
class EaseSineInOut : public EaseCurve<EaseSineInOut, EaseSineInOut> {
protected:
    friend class EaseCurve<EaseSineInOut, EaseSineInOut>;
    EaseSineInOut() = default;
    float ease(float time) const override;
};

template <typename Self, typename Reverse>
ActionEase* EaseCurve<Self, Reverse>::reverse() const {
    // The reversed inner action plays under the opposite curve, so a slow start becomes a slow
    // finish when played backwards.
    ActionInterval* reversed = _inner->reverse();
    return reversed ? Reverse::create(reversed) : nullptr;
}

// Power curves: progress to the power of rate.
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return _rate; }
    // The curves read the rate at each update, so a change during a run bends the remaining
    // progress at once and can make the node jump.
    void setRate(float rate) { _rate = rate; }

protected:
    EaseRateAction() = default;
    bool initWithAction(ActionInterval* action, float rate);

    // Replaced by the rate given to create().
    float _rate = 2;
};

class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    // Returns the common base, because the reverse of an EaseIn is an EaseOut and neither derives
    // from the other.
    EaseRateAction* reverse() const override;

protected:
    EaseIn() = default;
    // Rate 3 turns 0.5 into 0.125.
    float ease(float time) const override { return tweenfunc::easeIn(time, _rate); }
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    EaseRateAction* reverse() const override;

protected:
    EaseOut() = default;
    // Rate 3 turns 0.125 into 0.5, undoing easeIn at that rate.
    float ease(float time) const override { return tweenfunc::easeOut(time, _rate); }
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    // The object returned is another EaseInOut with the same rate.
    EaseRateAction* reverse() const override;

protected:
    EaseInOut() = default;
    float ease(float time) const override { return tweenfunc::easeInOut(time, _rate); }
};

}  // namespace engine
