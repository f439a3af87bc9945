#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

namespace engine {

// An action that runs for a duration. Each step adds the frame time and calls update() with the elapsed
// share of the duration, clamped to 1, so the last step always lands exactly on the end value.
class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return static_cast<float>(_elapsed); }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    ActionInterval() = default;
    bool initWithDuration(float duration);

    // Kept in double so that thousands of frame times add up without drifting below the duration.
    double _elapsed = 0;
};

namespace detail {
// The parts of Sequence::create and Spawn::create; a trailing nullptr or NULL ends the list.
inline FiniteTimeAction* listPart(FiniteTimeAction* action) {
    return action;
}
inline FiniteTimeAction* listPart(std::nullptr_t) {
    return nullptr;
}
inline FiniteTimeAction* listPart(long) {
    return nullptr;
}
inline FiniteTimeAction* listPart(int) {
    return nullptr;
}
}  // namespace detail

// Runs its actions one after another; the duration is the sum of theirs. A long frame that passes several
// actions finishes each of them in order, and instant ones among them run exactly once.
class Sequence : public ActionInterval {
public:
    // Sequence::create(a, b, c, nullptr): the list ends at the first null.
    template <typename... Actions>
    static Sequence* create(Actions... actions) {
        return createWithList({detail::listPart(actions)...});
    }
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithVector(const Vector<FiniteTimeAction*>& actions) { return create(actions); }
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Sequence() = default;
    static Sequence* createWithList(std::initializer_list<FiniteTimeAction*> actions);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    size_t partAt(double time) const;
    void finishCurrent();

    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<double> _starts;  // start time of each action
    double _total = 0;
    long _current = -1;             // the action started last, -1 before the first
    bool _currentFinished = false;  // it has had its end value
};

// Runs its actions together; the duration is the longest of theirs.
class Spawn : public ActionInterval {
public:
    template <typename... Actions>
    static Spawn* create(Actions... actions) {
        return createWithList({detail::listPart(actions)...});
    }
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Spawn() = default;
    static Spawn* createWithList(std::initializer_list<FiniteTimeAction*> actions);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<bool> _finished;
};

// Runs an action a number of times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    FiniteTimeAction* getInnerAction() const { return _inner; }
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Repeat() = default;

    RefPtr<FiniteTimeAction> _inner;
    unsigned int _times = 0;
    unsigned int _completed = 0;
};

// Runs an action again and again until it is stopped; time left over at the end of a round starts the next.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);

    ActionInterval* getInnerAction() const { return _inner; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

protected:
    RepeatForever() = default;

    RefPtr<ActionInterval> _inner;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float) override {}

protected:
    DelayTime() = default;
};

// Moves by an offset. Moves made meanwhile by someone else (another MoveBy, a drag) are kept on top.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;

    Vec2 _positionDelta;
    Vec2 _startPosition;
    Vec2 _endPosition;
    Vec2 _previousPosition;
    Vec2 _stackedOffset;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

    Vec2 _destination;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ScaleTo() = default;

    float _startScaleX = 1, _startScaleY = 1;
    float _endScaleX = 1, _endScaleY = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;

    float _factorX = 1, _factorY = 1;
};

// Turns the shorter way round to the angle (degrees, clockwise).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateTo() = default;

    float _destinationAngle = 0;
    float _startAngle = 0;
    float _endAngle = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateBy() = default;

    float _deltaAngle = 0;
    float _startAngle = 0;
    float _endAngle = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    FadeTo() = default;

    uint8_t _toOpacity = 255;
    uint8_t _fromOpacity = 255;
};

// Fades from the current opacity to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeIn() = default;
};

// Fades from the current opacity to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeOut() = default;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

}  // namespace engine
