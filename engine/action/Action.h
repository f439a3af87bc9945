#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The ActionManager steps it once a frame until it is done.
// Factories return autoreleased objects, or null when given nothing to work with; clone() is autoreleased
// too.
class Action : public Ref {
public:
    static const int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    // The action that undoes this one, or null when there is none (absolute actions such as MoveTo).
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is taken off its node; the target is forgotten.
    virtual void stop();
    // dt is the frame time in seconds.
    virtual void step(float dt);
    // time is the progress, 0 at the start and 1 at the end (eases may go beyond either side).
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;

    // Neither is retained: the ActionManager keeps the node alive while the action runs.
    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

// An action with a known length in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0;
};

class ActionInterval;

// Runs an interval action faster (speed > 1) or slower.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _inner; }

    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

protected:
    Speed() = default;
    ~Speed() override;

    ActionInterval* _inner = nullptr;
    float _speed = 1;
};

}  // namespace engine
