#pragma once

#include <functional>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

// An action that does its work in one go, on its first step (or when a sequence reaches it).
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Subclasses do their work and then call this.
    void update(float time) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    ActionInstant() = default;

    bool _done = false;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override { return clone(); }
    void update(float time) override;

protected:
    ToggleVisibility() = default;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float time) override;

protected:
    Place() = default;

    Vec2 _position;
};

// Takes the node out of its parent (with cleanup by default, which also stops its actions).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float time) override;

protected:
    RemoveSelf() = default;

    bool _cleanup = true;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    CallFunc* clone() const override;
    void update(float time) override;
    virtual void execute();

protected:
    CallFunc() = default;

    std::function<void()> _function;
};

// Calls the function with the node the action runs on.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    CallFuncN* clone() const override;
    void execute() override;

protected:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

}  // namespace engine
