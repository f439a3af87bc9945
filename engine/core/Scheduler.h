#pragma once

#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

#ifndef CC_REPEAT_FOREVER
#define CC_REPEAT_FOREVER (UINT_MAX - 1)
#endif

namespace engine {

using SEL_SCHEDULE = void (Ref::*)(float);
using ccSchedulerFunc = std::function<void(float)>;

// Runs per-target timers and per-frame updates on the engine thread, and the functions other threads
// queue for it. Targets are identified by address; a paused target keeps its timers but they do not run.
class Scheduler : public Ref {
public:
    // For engine updates that must run before every other update; unscheduleAll leaves them.
    static const int PRIORITY_SYSTEM;
    static const int PRIORITY_NON_SYSTEM_MIN;

    Scheduler();
    ~Scheduler() override;

    // One frame: queued functions first, then updates by priority, then timers.
    void update(float dt);

    // A timer calls back every interval seconds (every frame when 0), repeat + 1 times in all
    // (CC_REPEAT_FOREVER for no end), the first time after delay when delay > 0. Scheduling a key again
    // for the same target only changes its interval.
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    // The target's update(float) once per frame.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    // One per-frame callback per target; scheduling again with another priority moves it.
    void schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused);

    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleUpdate(void* target);
    // Timers and the update of the target.
    void unscheduleAllForTarget(void* target);
    // Everything except the system-priority updates.
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Multiplies the dt of every frame; 1 by default.
    void setTimeScale(float timeScale) { _timeScale = timeScale; }
    float getTimeScale() const { return _timeScale; }

    // Safe from any thread: runs the function on the engine thread at the start of the next frame,
    // in the order queued. Functions queued while the queue runs wait for the frame after.
    void performFunctionInEngineThread(std::function<void()> function);
    void removeAllFunctionsToBePerformedInEngineThread();
    size_t getPendingFunctionCount() const;
    // Runs on the queuing thread right after each queued function, so an app asleep until its next event
    // wakes up for it. Set it before other threads queue anything.
    void setWakeUp(std::function<void()> wakeUp);

    // Frame time (the dt given to update) until the next timer falls due; 0 while a function waits or an
    // update or timer runs on every frame; infinity when nothing is scheduled. Paused targets do not count.
    float secondsUntilDue() const;

private:
    struct Timer;
    struct TimerList;
    struct UpdateEntry;

    Timer* findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector) const;
    void addTimer(void* target, bool paused, const std::string& key, SEL_SCHEDULE selector,
                  const ccSchedulerFunc& callback, float interval, unsigned int repeat, float delay);
    void runQueuedFunctions();
    void runUpdates(float dt);
    void runTimers(float dt);
    void purgeRemovedEntries();

    std::unordered_map<const void*, TimerList*> _timers;
    std::vector<UpdateEntry*> _updates;         // sorted by priority, stable
    std::vector<UpdateEntry*> _pendingUpdates;  // scheduled during a pass, placed after it
    std::unordered_map<const void*, UpdateEntry*> _updateByTarget;
    float _timeScale = 1;
    bool _updating = false;

    mutable std::mutex _functionsMutex;
    std::vector<std::function<void()>> _functionsToPerform;
    std::function<void()> _wakeUp;
};

}  // namespace engine
