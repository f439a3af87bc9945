/*
 * Actions that change a node or call a function in a single update instead of over time. step()
 * ignores the frame time and calls the virtual update(), where a subclass does its work and
 * ActionInstant::update sets _done; isDone() reports that flag until startWithTarget clears it for
 * another run. create() returns an autoreleased object, and clone() goes through create() with the
 * same settings, so a copy carries neither target nor progress.
 */
#include "engine/action/ActionInstant.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

}  // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    update(1.0f);
}

// _done does not hold back a second call: each further update repeats the subclass's work.
// Sequence and Spawn therefore remember which of their actions have finished.
void ActionInstant::update(float) {
    _done = true;
}

Show* Show::create() {
    return autoreleased(new Show());
}

Show* Show::clone() const {
    return create();
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

void Show::update(float time) {
    if (_target) _target->setVisible(true);
    ActionInstant::update(time);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}

Hide* Hide::clone() const {
    return create();
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

void Hide::update(float time) {
    if (_target) _target->setVisible(false);
    ActionInstant::update(time);
}

ToggleVisibility* ToggleVisibility::create() {
    return autoreleased(new ToggleVisibility());
}

ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}

void ToggleVisibility::update(float time) {
    if (_target) _target->setVisible(!_target->isVisible());
    ActionInstant::update(time);
}

Place* Place::create(const Vec2& position) {
    Place* place = new Place();
    place->_position = position;
    return autoreleased(place);
}

Place* Place::clone() const {
    return create(_position);
}

void Place::update(float time) {
    if (_target) _target->setPosition(_position);
    ActionInstant::update(time);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    RemoveSelf* remove = new RemoveSelf();
    remove->_cleanup = cleanup;
    return autoreleased(remove);
}

RemoveSelf* RemoveSelf::clone() const {
    return create(_cleanup);
}

void RemoveSelf::update(float time) {
    // The base call comes first because the removal can stop this action and drop the last
    // reference to it, so no member may be used afterwards.
    ActionInstant::update(time);
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

CallFunc* CallFunc::create(const std::function<void()>& function) {
    CallFunc* call = new CallFunc();
    call->_function = function;
    return autoreleased(call);
}

CallFunc* CallFunc::clone() const {
    return create(_function);
}

void CallFunc::update(float time) {
    // Marked done before the call, so the function already sees isDone() as true.
    ActionInstant::update(time);
    // The function may stop this action or remove its node; keep both alive until it returns.
    RefPtr<CallFunc> self(this);
    RefPtr<Node> target(_target);
    execute();
}

void CallFunc::execute() {
    if (_function) _function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    CallFuncN* call = new CallFuncN();
    call->_functionN = function;
    return autoreleased(call);
}

CallFuncN* CallFuncN::clone() const {
    return create(_functionN);
}

// CallFunc::update reaches this override through the virtual call; _function stays empty in this
// class.
void CallFuncN::execute() {
    if (_functionN) _functionN(_target);
}

}  // namespace engine
