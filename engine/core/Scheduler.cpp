/*
 * Drives the work that runs by frame or by time. update() first runs the functions queued from
 * other threads, then the per-frame callbacks in ascending priority, then the timers, the last two
 * with the scaled dt. During those two passes removal only marks an entry and new per-frame
 * entries wait in _pendingUpdates; purgeRemovedEntries then frees and merges them. Outside the
 * passes the same calls purge at once. The mutex guards only the function queue and the wake-up
 * hook, not the timers and updates.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace engine {

namespace {
// Frame times are sums of 1/60; this keeps a timer due at 1.0 s from slipping a frame on rounding.
constexpr double kDueSlack = 1e-6;
}  // namespace

// unscheduleAll() takes per-frame entries from PRIORITY_NON_SYSTEM_MIN up, so only those at
// exactly PRIORITY_SYSTEM survive it.
const int Scheduler::PRIORITY_SYSTEM = INT_MIN;
const int Scheduler::PRIORITY_NON_SYSTEM_MIN = INT_MIN + 1;

// One scheduled call on a target. Nothing here holds a reference to the target, so a selector
// timer must be unscheduled before its target is destroyed.
struct Scheduler::Timer {
    std::string key;
    SEL_SCHEDULE selector = nullptr;
    ccSchedulerFunc callback;
    void* target = nullptr;
    float interval = 0;
    float delay = 0;
    unsigned int repeat = 0;
    bool runForever = false;
    bool useDelay = false;
    double elapsed = 0;
    unsigned int timesExecuted = 0;
    bool removed = false;

    // A removed timer matches nothing, so the same key can be scheduled again before the purge.
    // Selector timers are found only by selector and keyed ones only by key.
    bool matches(const std::string& k, SEL_SCHEDULE s) const {
        return !removed && (s ? selector == s : (!selector && key == k));
    }
    // repeat counts the runs after the first: with repeat 2, the timer goes on after runs 1 and 2,
    // and 3 > 2 ends it.
    bool isExhausted() const { return !runForever && timesExecuted > repeat; }
    void fire(float dt) const {
        // The cast is valid because selector timers are added only through overloads that take a
        // Ref*.
        if (selector) {
            (static_cast<Ref*>(target)->*selector)(dt);
        } else if (callback) {
            callback(dt);
        }
    }
};

struct Scheduler::TimerList {
    std::vector<std::unique_ptr<Timer>> timers;
    bool paused = false;
};

// Owned by _updates or _pendingUpdates; _updateByTarget only points to the live entry of each
// target.
struct Scheduler::UpdateEntry {
    void* target = nullptr;
    ccSchedulerFunc callback;
    int priority = 0;
    bool paused = false;
    bool removed = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (auto& entry : _timers) delete entry.second;
    for (UpdateEntry* entry : _updates) delete entry;
    for (UpdateEntry* entry : _pendingUpdates) delete entry;
}

void Scheduler::update(float dt) {
    // Runs before _updating is set, so what these functions schedule or remove takes effect at
    // once and already counts in this frame.
    runQueuedFunctions();
    if (_timeScale != 1.0f) dt *= _timeScale;
    _updating = true;
    runUpdates(dt);
    runTimers(dt);
    _updating = false;
    purgeRemovedEntries();
}

// ---- timers

Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key,
                                       SEL_SCHEDULE selector) const {
    auto it = _timers.find(target);
    if (it == _timers.end()) return nullptr;
    for (auto& timer : it->second->timers) {
        if (timer->matches(key, selector)) return timer.get();
    }
    return nullptr;
}

void Scheduler::addTimer(void* target, bool paused, const std::string& key, SEL_SCHEDULE selector,
                         const ccSchedulerFunc& callback, float interval, unsigned int repeat, float delay) {
    if (!target || (!selector && !callback)) return;
    // For a timer that exists only the interval changes. Its callback, repeat count and elapsed
    // time stay, and the other arguments are dropped.
    if (Timer* existing = findTimer(target, key, selector)) {
        existing->interval = interval;
        return;
    }
    TimerList*& list = _timers[target];
    // paused matters only when the list is created; later timers of the target share the state the
    // list already has.
    if (!list) {
        list = new TimerList();
        list->paused = paused;
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->selector = selector;
    timer->callback = callback;
    timer->target = target;
    timer->interval = std::max(0.0f, interval);
    timer->delay = delay;
    timer->repeat = repeat;
    timer->runForever = repeat == CC_REPEAT_FOREVER;
    timer->useDelay = delay > 0;
    list->timers.push_back(std::move(timer));
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    addTimer(target, paused, key, nullptr, callback, interval, repeat, delay);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    addTimer(target, paused, key, nullptr, callback, interval, CC_REPEAT_FOREVER, 0);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!selector) return;
    addTimer(target, paused, std::string(), selector, nullptr, interval, repeat, delay);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, CC_REPEAT_FOREVER, 0, paused);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = findTimer(target, key, nullptr)) timer->removed = true;
    // During a pass the timer may be the one now running, and freeing it would destroy the
    // callback being executed.
    if (!_updating) purgeRemovedEntries();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!selector) return;
    if (Timer* timer = findTimer(target, std::string(), selector)) timer->removed = true;
    if (!_updating) purgeRemovedEntries();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(target, key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return selector && findTimer(target, std::string(), selector) != nullptr;
}

void Scheduler::runTimers(float dt) {
    // Copied because a callback may add targets to _timers while the loop runs. The lists
    // themselves stay alive, since nothing is purged during a pass.
    std::vector<TimerList*> lists;
    lists.reserve(_timers.size());
    for (auto& entry : _timers) lists.push_back(entry.second);
    for (TimerList* list : lists) {
        // Timers added by a callback during this pass first run next frame.
        size_t count = list->timers.size();
        for (size_t i = 0; i < count; ++i) {
            Timer* timer = list->timers[i].get();
            if (list->paused || timer->removed) continue;
            timer->elapsed += dt;
            // The end of the delay counts as the first run. With a delay of 0.5 and frames of 0.2,
            // elapsed reaches 0.6 in the third frame: the timer fires with 0.5 and the remaining
            // 0.1 counts towards the interval.
            if (timer->useDelay) {
                if (timer->elapsed + kDueSlack < timer->delay) continue;
                timer->timesExecuted += 1;
                timer->useDelay = false;
                timer->elapsed -= timer->delay;
                timer->fire(timer->delay);
                if (timer->isExhausted()) timer->removed = true;
                if (timer->removed) continue;
            }
            // An interval of 0 takes whatever time has built up, so the loop below fires once with
            // all of it.
            double interval = timer->interval > 0 ? timer->interval : timer->elapsed;
            // A long frame is made up for: interval 0.1 with a dt of 0.25 fires twice and leaves
            // 0.05. A callback can end this early by unscheduling the timer or pausing the target.
            while (!timer->removed && !list->paused && timer->elapsed + kDueSlack >= interval) {
                timer->timesExecuted += 1;
                timer->elapsed -= interval;
                timer->fire(static_cast<float>(interval));
                if (timer->isExhausted()) timer->removed = true;
                // With a dt of 0, a zero-interval timer gets an interval of 0 and the loop
                // condition would hold forever; this ends it after one run.
                if (timer->elapsed <= kDueSlack) break;
            }
        }
    }
}

// ---- per-frame updates

void Scheduler::schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused) {
    if (!target || !callback) return;
    auto it = _updateByTarget.find(target);
    if (it != _updateByTarget.end()) {
        // At the same priority the call changes nothing: the old callback and paused state stay.
        if (it->second->priority == priority) return;
        it->second->removed = true;
        _updateByTarget.erase(it);
    }
    auto* entry = new UpdateEntry();
    entry->target = target;
    entry->callback = callback;
    entry->priority = priority;
    entry->paused = paused;
    _updateByTarget[target] = entry;
    _pendingUpdates.push_back(entry);
    if (!_updating) purgeRemovedEntries();
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = _updateByTarget.find(target);
    if (it == _updateByTarget.end()) return;
    UpdateEntry* entry = it->second;
    _updateByTarget.erase(it);
    entry->removed = true;
    if (!_updating) purgeRemovedEntries();
}

void Scheduler::runUpdates(float dt) {
    // New entries wait in _pendingUpdates and removed ones keep their slot, so the indexes stay
    // valid while callbacks schedule and unschedule.
    size_t count = _updates.size();
    for (size_t i = 0; i < count; ++i) {
        UpdateEntry* entry = _updates[i];
        if (!entry->removed && !entry->paused) entry->callback(dt);
    }
}

// ---- targets

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = _timers.find(target);
    if (it != _timers.end()) {
        for (auto& timer : it->second->timers) timer->removed = true;
    }
    // This call may purge and free the target's TimerList, so the iterator above must not be used
    // after it.
    unscheduleUpdate(target);
    if (!_updating) purgeRemovedEntries();
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(PRIORITY_NON_SYSTEM_MIN);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    // Timers have no priority, so all of them go whatever minPriority is.
    for (auto& entry : _timers) {
        for (auto& timer : entry.second->timers) timer->removed = true;
    }
    std::vector<void*> targets;
    for (auto& entry : _updateByTarget) {
        if (entry.second->priority >= minPriority) targets.push_back(entry.second->target);
    }
    for (void* target : targets) unscheduleUpdate(target);
    if (!_updating) purgeRemovedEntries();
}

void Scheduler::pauseTarget(void* target) {
    auto it = _timers.find(target);
    if (it != _timers.end()) it->second->paused = true;
    auto update = _updateByTarget.find(target);
    if (update != _updateByTarget.end()) update->second->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = _timers.find(target);
    if (it != _timers.end()) it->second->paused = false;
    auto update = _updateByTarget.find(target);
    if (update != _updateByTarget.end()) update->second->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = _timers.find(target);
    if (it != _timers.end()) return it->second->paused;
    auto update = _updateByTarget.find(target);
    return update != _updateByTarget.end() && update->second->paused;
}

// Must not run during a pass, because runTimers and runUpdates hold pointers to what is freed
// here.
void Scheduler::purgeRemovedEntries() {
    for (auto it = _timers.begin(); it != _timers.end();) {
        auto& timers = it->second->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->removed; }),
                     timers.end());
        if (timers.empty()) {
            delete it->second;
            it = _timers.erase(it);
        } else {
            ++it;
        }
    }
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(),
                                  [](UpdateEntry* e) {
                                      if (!e->removed) return false;
                                      delete e;
                                      return true;
                                  }),
                   _updates.end());
    // Updates scheduled during the pass take their place in the order now, after equal priorities.
    std::vector<UpdateEntry*> pending;
    pending.swap(_pendingUpdates);
    for (UpdateEntry* e : pending) {
        if (e->removed) {
            delete e;
            continue;
        }
        // Lower priorities run first. With 0, 0 and 5 in place, a new 0 goes in at index 2, before
        // the 5.
        auto at = std::upper_bound(_updates.begin(), _updates.end(), e->priority,
                                   [](int p, const UpdateEntry* other) { return p < other->priority; });
        _updates.insert(at, e);
    }
}

// ---- functions from other threads

void Scheduler::performFunctionInEngineThread(std::function<void()> function) {
    if (!function) return;
    std::function<void()> wakeUp;
    {
        std::lock_guard<std::mutex> lock(_functionsMutex);
        _functionsToPerform.push_back(std::move(function));
        // Copied under the lock but called without it, so the hook may call back into the
        // scheduler without a deadlock.
        wakeUp = _wakeUp;
    }
    if (wakeUp) wakeUp();
}

void Scheduler::setWakeUp(std::function<void()> wakeUp) {
    std::lock_guard<std::mutex> lock(_functionsMutex);
    _wakeUp = std::move(wakeUp);
}

// Gives 0 if a function is queued or a per-frame entry is active, and infinity if nothing is
// waiting to come due.
float Scheduler::secondsUntilDue() const {
    if (getPendingFunctionCount() > 0) return 0;
    for (const UpdateEntry* entry : _updates) {
        if (!entry->removed && !entry->paused) return 0;
    }
    for (const UpdateEntry* entry : _pendingUpdates) {
        if (!entry->removed && !entry->paused) return 0;
    }
    double soonest = std::numeric_limits<double>::infinity();
    if (!(_timeScale > 0)) return static_cast<float>(soonest);  // a stopped clock brings no timer due
    for (const auto& entry : _timers) {
        if (entry.second->paused) continue;
        for (const auto& timer : entry.second->timers) {
            if (timer->removed) continue;
            const double wait = timer->useDelay ? timer->delay : timer->interval;
            soonest = std::min(soonest, std::max(0.0, wait - timer->elapsed));
        }
    }
    // Turns timer time back into unscaled seconds: 0.75 s left at a time scale of 0.5 gives 1.5 s.
    return static_cast<float>(soonest / _timeScale);
}

void Scheduler::removeAllFunctionsToBePerformedInEngineThread() {
    std::lock_guard<std::mutex> lock(_functionsMutex);
    _functionsToPerform.clear();
}

size_t Scheduler::getPendingFunctionCount() const {
    std::lock_guard<std::mutex> lock(_functionsMutex);
    return _functionsToPerform.size();
}

void Scheduler::runQueuedFunctions() {
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_functionsMutex);
        // Taken out in one step so that they run without the lock held. A function may queue
        // another, which then waits for the next update() instead of prolonging this loop.
        functions.swap(_functionsToPerform);
    }
    for (auto& function : functions) function();
}

}  // namespace engine
