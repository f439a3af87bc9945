/*
 * Actions that change a node over a duration, alone or combined. step() turns frame time into a
 * share of the duration and hands it to update(). The simple actions read the node's state in
 * startWithTarget and blend from it to their end value, while the containers convert the share
 * into a local one for each inner action. An inner action thus gets update() calls rather than
 * step(), except under RepeatForever, and is started before and stopped after its run. A callback
 * can stop the whole tree in the middle of an update, so the containers check _target again before
 * they go on.
 */
#include "engine/action/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// Exact at both ends: a + (b - a) * 1 is not always b in floating point.
float lerp(float from, float to, float time) {
    return time == 1.0f ? to : from + (to - from) * time;
}

Vec2 lerp(const Vec2& from, const Vec2& to, float time) {
    return {lerp(from.x, to.x, time), lerp(from.y, to.y, time)};
}

// Rounds to the nearest byte, so 0 to 255 at 0.5 gives 127.5 and then 128. The clamp matters when
// an ease passes a time outside 0 to 1: at 1.2 the value 306 would not fit a byte and becomes 255.
uint8_t lerpByte(uint8_t from, uint8_t to, float time) {
    float value = lerp(static_cast<float>(from), static_cast<float>(to), time);
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// T keeps the concrete type, so create() needs no cast. A caller that wants the action beyond the
// current pool must hold a reference to it.
template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// A null in the middle also ends the list, and the actions behind it are dropped.
std::vector<FiniteTimeAction*> untilFirstNull(std::initializer_list<FiniteTimeAction*> actions) {
    std::vector<FiniteTimeAction*> list;
    for (FiniteTimeAction* action : actions) {
        if (!action) break;
        list.push_back(action);
    }
    return list;
}

// The returned pointers own nothing; initWithActions has to put them into its RefPtr list before
// the autorelease pool is drained.
std::vector<FiniteTimeAction*> clonesOf(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    std::vector<FiniteTimeAction*> clones;
    for (const auto& action : actions) clones.push_back(action->clone());
    return clones;
}

}  // namespace

// ---- ActionInterval

bool ActionInterval::initWithDuration(float duration) {
    // A negative duration counts as 0, and such an action reaches its end value on the first step.
    _duration = std::max(duration, 0.0f);
    _elapsed = 0;
    return true;
}

bool ActionInterval::isDone() const {
    // With a duration of 0 this holds even before the first step, so it does not prove that
    // update() has run.
    return _elapsed >= _duration;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
}

void ActionInterval::step(float dt) {
    // Negative frame times are ignored. _elapsed itself is not clamped: with duration 2, 1.5
    // elapsed and a frame of 1 it becomes 2.5 while progress stays at 1. RepeatForever reads that
    // surplus.
    _elapsed += std::max(dt, 0.0f);
    double progress = _duration > 0 ? std::min(1.0, _elapsed / _duration) : 1.0;
    update(static_cast<float>(progress));
}

// ---- Sequence

Sequence* Sequence::createWithList(std::initializer_list<FiniteTimeAction*> actions) {
    Sequence* sequence = new Sequence();
    sequence->initWithActions(untilFirstNull(actions));
    return autoreleased(sequence);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    Sequence* sequence = new Sequence();
    sequence->initWithActions(actions.data());
    return autoreleased(sequence);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    // Without this check a null first action would end the list at once and give an empty
    // sequence.
    if (!first || !second) return nullptr;
    return createWithList({first, second});
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    _actions.clear();
    _starts.clear();
    _total = 0;
    // Each start is the sum of the durations before it: durations 1, 0 and 2 give starts 0, 1 and
    // 1 and a total of 3. The list must hold no null, since every action is asked for its
    // duration.
    for (FiniteTimeAction* action : actions) {
        _actions.emplace_back(action);
        _starts.push_back(_total);
        _total += action->getDuration();
    }
    return initWithDuration(static_cast<float>(_total));
}

Sequence* Sequence::clone() const {
    Sequence* copy = new Sequence();
    copy->initWithActions(clonesOf(_actions));
    return autoreleased(copy);
}

// Both the order and the actions are reversed, so a, b becomes reverse of b, reverse of a. One
// action without a reverse, such as MoveTo or Place, makes the whole result null.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        FiniteTimeAction* action = (*it)->reverse();
        if (!action) return nullptr;
        reversed.push_back(action);
    }
    Sequence* sequence = new Sequence();
    sequence->initWithActions(reversed);
    return autoreleased(sequence);
}

// Starts no inner action yet. Each is started by update() when its turn comes, so that a MoveBy,
// for example, takes its start position from where the action before it left the node.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = -1;
    _currentFinished = false;
}

void Sequence::stop() {
    if (_current >= 0) _actions[static_cast<size_t>(_current)]->stop();
    // With -1 a second stop() does not reach the inner action again.
    _current = -1;
    ActionInterval::stop();
}

// The action running at the time: the first one that ends after it, or the last one.
size_t Sequence::partAt(double time) const {
    // The comparison is strict, so a time on a boundary belongs to the next action, and an action
    // of length 0 is chosen only when it is last. With durations 1, 0 and 2, time 1 gives index 2.
    // The list must not be empty, or the size minus one below would wrap around; update() checks
    // this first.
    for (size_t i = 0; i + 1 < _actions.size(); ++i) {
        if (time < _starts[i] + _actions[i]->getDuration()) return i;
    }
    return _actions.size() - 1;
}

void Sequence::finishCurrent() {
    if (_current < 0) return;
    FiniteTimeAction* action = _actions[static_cast<size_t>(_current)];
    // An action skipped by a long frame, or an instant one that partAt never picks, gets its end
    // value here. One that already had it is only stopped.
    if (!_currentFinished) action->update(1.0f);
    action->stop();
}

void Sequence::update(float time) {
    if (_actions.empty() || !_target) return;
    double now = time * _total;
    size_t index = partAt(now);
    // A callback on the way may stop this sequence (its node cleaned up); nothing runs after that.
    while (_target && _current < static_cast<long>(index)) {
        // The current action ends before the next one starts, because the next reads the node's
        // state at its start. With durations 1, 0 and 2, a move from time 0.5 to 1.5 finishes the
        // first, starts and finishes the second, starts the third and then updates it with (1.5 -
        // 1) / 2 = 0.25.
        finishCurrent();
        if (!_target) return;
        ++_current;
        _currentFinished = false;
        _actions[static_cast<size_t>(_current)]->startWithTarget(_target);
    }
    while (_target && _current > static_cast<long>(index)) {  // an ease that swings back
        _actions[static_cast<size_t>(_current)]->update(0.0f);
        _actions[static_cast<size_t>(_current)]->stop();
        --_current;
        _currentFinished = false;
        _actions[static_cast<size_t>(_current)]->startWithTarget(_target);
    }
    if (!_target) return;

    FiniteTimeAction* action = _actions[index];
    double duration = action->getDuration();
    double local;
    if (index + 1 == _actions.size() && time >= 1.0f) {
        // Measured from the end, so time 1 gives exactly 1, where dividing the distance from the
        // start could round to just below it. An ease beyond 1 carries on past the end: with
        // durations 1 and 2, time 1.1 gives about 1 + 0.3 / 2 = 1.15.
        local = duration > 0 ? 1.0 + (now - _total) / duration : 1.0;
    } else {
        local = duration > 0 ? (now - _starts[index]) / duration : 1.0;
    }
    // An instant last action has local 1 on every update, and without this check it would do its
    // work each time.
    if (_currentFinished && local >= 1.0) return;
    _currentFinished = local >= 1.0;
    action->update(static_cast<float>(local));
}

// ---- Spawn

Spawn* Spawn::createWithList(std::initializer_list<FiniteTimeAction*> actions) {
    Spawn* spawn = new Spawn();
    spawn->initWithActions(untilFirstNull(actions));
    return autoreleased(spawn);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) {
    Spawn* spawn = new Spawn();
    spawn->initWithActions(actions.data());
    return autoreleased(spawn);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) return nullptr;
    return createWithList({first, second});
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    _actions.clear();
    for (FiniteTimeAction* action : actions) {
        _actions.emplace_back(action);
        longest = std::max(longest, action->getDuration());
    }
    return initWithDuration(longest);
}

Spawn* Spawn::clone() const {
    Spawn* copy = new Spawn();
    copy->initWithActions(clonesOf(_actions));
    return autoreleased(copy);
}

// The actions run together, so their order is kept and each one is reversed on its own. As in
// Sequence, one missing reverse makes the result null.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (const auto& action : _actions) {
        FiniteTimeAction* back = action->reverse();
        if (!back) return nullptr;
        reversed.push_back(back);
    }
    Spawn* spawn = new Spawn();
    spawn->initWithActions(reversed);
    return autoreleased(spawn);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // One flag for each action, cleared on every start so that a Repeat can run the spawn again.
    _finished.assign(_actions.size(), false);
    for (auto& action : _actions) action->startWithTarget(target);
}

void Spawn::stop() {
    for (auto& action : _actions) action->stop();
    ActionInterval::stop();
}

void Spawn::update(float time) {
    double now = time * static_cast<double>(_duration);
    // _target is part of the condition because an inner callback may stop this spawn; the
    // remaining actions then get no update.
    for (size_t i = 0; i < _actions.size() && _target; ++i) {
        float duration = _actions[i]->getDuration();
        double local;
        if (duration == _duration) {
            // An action as long as the spawn takes the time unchanged, which avoids rounding in a
            // multiply and divide and lets an ease go beyond 1.
            local = time;
        } else {
            // A shorter action reaches its end early and stays there: with durations 1 and 4, time
            // 0.5 is 2 seconds in, so the short one gets 1 and the long one 0.5.
            local = duration > 0 ? std::min(1.0, now / duration) : 1.0;
        }
        // Keeps an instant action, whose local time is 1 from the first update, from doing its
        // work again.
        if (_finished[i] && local >= 1.0) continue;
        _finished[i] = local >= 1.0;
        _actions[i]->update(static_cast<float>(local));
    }
}

// ---- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    Repeat* repeat = new Repeat();
    repeat->_inner = action;
    repeat->_times = times;
    repeat->initWithDuration(action->getDuration() * static_cast<float>(times));
    return autoreleased(repeat);
}

Repeat* Repeat::clone() const {
    // The inner action is cloned too, since its start values and progress cannot be shared by two
    // running repeats.
    return create(_inner->clone(), _times);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* reversed = _inner->reverse();
    return reversed ? create(reversed, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    // With 0 times the inner action is never started, and update() and stop() leave it alone as
    // well.
    if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round update() has already stopped the inner action, so it is stopped here
    // only while rounds remain.
    if (_completed < _times) _inner->stop();
    ActionInterval::stop();
}

void Repeat::update(float time) {
    if (_completed >= _times) return;
    // Whole part and fraction of this number are the finished rounds and the position in the
    // current one. With 3 times, time 0.5 gives 1.5: one round is finished and the inner action
    // then gets 0.5.
    double rounds = std::max(0.0, static_cast<double>(time) * _times);
    unsigned int finishedRounds = rounds >= _times ? _times : static_cast<unsigned int>(std::floor(rounds));
    // A long frame may finish several rounds, each with its end value, stop and new start. An
    // instant inner action has duration 0, so time is 1 at once and all rounds run within this one
    // loop.
    while (_completed < finishedRounds) {
        _inner->update(1.0f);
        if (!_target) return;  // stopped by a callback
        _inner->stop();
        ++_completed;
        if (_completed < _times) _inner->startWithTarget(_target);
    }
    if (_completed >= _times || !_target) return;
    _inner->update(static_cast<float>(rounds - _completed));
}

// ---- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    RepeatForever* repeat = new RepeatForever();
    repeat->_inner = action;
    return autoreleased(repeat);
}

RepeatForever* RepeatForever::clone() const {
    return create(_inner->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    return reversed ? create(reversed) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    // The inner action is stepped, not updated, because it has to count its own elapsed time for
    // the surplus below.
    _inner->step(dt);
    if (!_target || !_inner->isDone()) return;
    float duration = _inner->getDuration();
    // Must be read before the restart, which sets the elapsed time back to 0. With duration 1 and
    // 3.25 elapsed, fmod(2.25, 1) leaves 0.25: whole rounds within the surplus are dropped and
    // only the rest is carried over.
    double overshoot =
        duration > 0 ? std::fmod(static_cast<double>(_inner->getElapsed()) - duration, duration) : 0;
    _inner->stop();
    // A new start reads the node's state again, so a repeated MoveBy goes on from where it is
    // instead of jumping back.
    _inner->startWithTarget(_target);
    // A zero-length action runs once a frame rather than forever within one.
    if (duration > 0) _inner->step(static_cast<float>(std::max(0.0, overshoot)));
}

// ---- DelayTime

DelayTime* DelayTime::create(float duration) {
    DelayTime* delay = new DelayTime();
    delay->initWithDuration(duration);
    return autoreleased(delay);
}

DelayTime* DelayTime::clone() const {
    return create(_duration);
}

DelayTime* DelayTime::reverse() const {
    // A wait only takes up time, so its reverse is a wait of the same length; returning null would
    // make a sequence with a delay irreversible.
    return create(_duration);
}

// ---- MoveBy / MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    MoveBy* move = new MoveBy();
    move->initWithDuration(duration);
    move->_positionDelta = deltaPosition;
    return autoreleased(move);
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const {
    return create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
    _endPosition = _startPosition + _positionDelta;
    _stackedOffset = Vec2::ZERO;
}

void MoveBy::update(float time) {
    if (!_target) return;
    // Whatever the node moved since the last update came from elsewhere and is added up. Going
    // from 0 to 10, the update at 0.5 sets 5; if a drag then moves the node to 8, the update at
    // 0.6 finds an offset of 3 and sets 6 + 3 = 9.
    _stackedOffset += _target->getPosition() - _previousPosition;
    Vec2 position = lerp(_startPosition, _endPosition, time);
    if (_stackedOffset != Vec2::ZERO) position += _stackedOffset;
    _target->setPosition(position);
    // Without this the action's own move would count as someone else's on the next update.
    _previousPosition = position;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    MoveTo* move = new MoveTo();
    move->initWithDuration(duration);
    move->_destination = position;
    return autoreleased(move);
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _destination);
}

void MoveTo::startWithTarget(Node* target) {
    // The base call has to come first: it records the start position and also sets an end from the
    // old delta, which the next lines replace.
    MoveBy::startWithTarget(target);
    _endPosition = _destination;
    _positionDelta = _destination - _startPosition;
}

// ---- ScaleTo / ScaleBy

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    ScaleTo* scale = new ScaleTo();
    scale->initWithDuration(duration);
    scale->_endScaleX = scaleX;
    scale->_endScaleY = scaleY;
    return autoreleased(scale);
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _endScaleX, _endScaleY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
}

void ScaleTo::update(float time) {
    if (!_target) return;
    _target->setScaleX(lerp(_startScaleX, _endScaleX, time));
    _target->setScaleY(lerp(_startScaleY, _endScaleY, time));
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    ScaleBy* scale = new ScaleBy();
    scale->initWithDuration(duration);
    scale->_factorX = scaleX;
    scale->_factorY = scaleY;
    return autoreleased(scale);
}

ScaleBy* ScaleBy::clone() const {
    return create(_duration, _factorX, _factorY);
}

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no inverse, so the division below would fail to give a usable scale.
    if (_factorX == 0 || _factorY == 0) return nullptr;
    return create(_duration, 1 / _factorX, 1 / _factorY);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Worked out on every start, so repeating factor 2 on a node at scale 1 gives 2, then 4.
    _endScaleX = _startScaleX * _factorX;
    _endScaleY = _startScaleY * _factorY;
}

// ---- RotateTo / RotateBy

RotateTo* RotateTo::create(float duration, float angle) {
    RotateTo* rotate = new RotateTo();
    rotate->initWithDuration(duration);
    rotate->_destinationAngle = angle;
    return autoreleased(rotate);
}

RotateTo* RotateTo::clone() const {
    return create(_duration, _destinationAngle);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = std::fmod(target->getRotation(), 360.0f);
    float difference = std::fmod(_destinationAngle, 360.0f) - _startAngle;
    if (difference > 180) difference -= 360;
    if (difference < -180) difference += 360;
    // The end is relative to the start and not brought back into 0 to 360. From 350 to 10 the
    // difference of -340 becomes 20, so the node turns forward and ends at 370.
    _endAngle = _startAngle + difference;
}

void RotateTo::update(float time) {
    if (_target) _target->setRotation(lerp(_startAngle, _endAngle, time));
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    RotateBy* rotate = new RotateBy();
    rotate->initWithDuration(duration);
    rotate->_deltaAngle = deltaAngle;
    return autoreleased(rotate);
}

RotateBy* RotateBy::clone() const {
    return create(_duration, _deltaAngle);
}

RotateBy* RotateBy::reverse() const {
    return create(_duration, -_deltaAngle);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = target->getRotation();
    // No shortening here: a delta of 720 makes two full turns.
    _endAngle = _startAngle + _deltaAngle;
}

void RotateBy::update(float time) {
    if (_target) _target->setRotation(lerp(_startAngle, _endAngle, time));
}

// ---- FadeTo / FadeIn / FadeOut

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    FadeTo* fade = new FadeTo();
    fade->initWithDuration(duration);
    fade->_toOpacity = opacity;
    return autoreleased(fade);
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _toOpacity);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start is the opacity at this moment, so a fade that follows an interrupted one goes on
    // without a jump.
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float time) {
    if (_target) _target->setOpacity(lerpByte(_fromOpacity, _toOpacity, time));
}

FadeIn* FadeIn::create(float duration) {
    FadeIn* fade = new FadeIn();
    fade->initWithDuration(duration);
    fade->_toOpacity = 255;
    return autoreleased(fade);
}

FadeIn* FadeIn::clone() const {
    return create(_duration);
}

FadeTo* FadeIn::reverse() const {
    // The counterpart also starts from the opacity found when it runs, so only the duration has to
    // be passed on.
    return FadeOut::create(_duration);
}

FadeOut* FadeOut::create(float duration) {
    FadeOut* fade = new FadeOut();
    fade->initWithDuration(duration);
    fade->_toOpacity = 0;
    return autoreleased(fade);
}

FadeOut* FadeOut::clone() const {
    return create(_duration);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(_duration);
}

// ---- TintTo

TintTo* TintTo::create(float duration, const Color3B& color) {
    TintTo* tint = new TintTo();
    tint->initWithDuration(duration);
    tint->_to = color;
    return autoreleased(tint);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B{red, green, blue});
}

TintTo* TintTo::clone() const {
    return create(_duration, _to);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float time) {
    if (!_target) return;
    // Each channel is blended and clamped by itself, so an ease beyond 1 cannot wrap a colour
    // value.
    _target->setColor(
        {lerpByte(_from.r, _to.r, time), lerpByte(_from.g, _to.g, time), lerpByte(_from.b, _to.b, time)});
}

}  // namespace engine
