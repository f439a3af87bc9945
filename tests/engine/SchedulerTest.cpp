/*
 * Tests timers, per-frame updates and the queue that hands functions to the engine thread. Node
 * timers wait while their node is off the stage, so these tests first add the node to a running
 * scene. Time then moves by director()->advance(), which splits a span into frames, by mainLoop()
 * for one step of a chosen length, or by calling the scheduler's update() directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/scene/Node.h"
#include "tests/engine/CoreTestSupport.h"

using namespace engine;
class SchedulerTest : public coretest::EngineTest {};

namespace {

// Counts timer calls and adds up the frame times given to update(), so the two kinds of scheduling
// can be told apart on one node.
class Ticker : public Node {
public:
    static Ticker* create() {
        auto* t = new Ticker();
        t->init();
        return static_cast<Ticker*>(t->autorelease());
    }
    void tick(float) { ++ticks; }
    void update(float dt) override { updated += dt; }
    int ticks = 0;
    float updated = 0;
};

}  // namespace

// An interval of 0 means every frame, and repeat counts the calls after the first, so repeat 2
// gives three. With delay 1.0, interval 0.25 and repeat 1, the calls fall at 1.0 and 1.25 seconds,
// both within the 1.5 that are run.
TEST_F(SchedulerTest, TimersHonourIntervalRepeatAndDelay) {
    struct Case {
        const char* name;
        float interval;
        unsigned int repeat;
        float delay;
        float seconds;
        int expected;
    };
    const std::vector<Case> cases = {
        {"every second", 1.0f, CC_REPEAT_FOREVER, 0, 3.0f, 3},
        {"not yet due", 1.0f, CC_REPEAT_FOREVER, 0, 59 / 60.0f, 0},
        {"every frame", 0, CC_REPEAT_FOREVER, 0, 0.5f, 30},
        {"repeat 2 means three calls", 0.5f, 2, 0, 5.0f, 3},
        {"once after a delay", 0, 0, 1.0f, 2.0f, 1},
        {"delay then interval", 0.25f, 1, 1.0f, 1.5f, 2},
        {"delay not reached", 0.25f, 5, 1.0f, 0.9f, 0},
        {"long frames fire several times", 0.1f, CC_REPEAT_FOREVER, 0, 1.0f, 10},
    };
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        scene->addChild(node);
        int calls = 0;
        node->schedule([&calls](float) { ++calls; }, c.interval, c.repeat, c.delay, "t");
        director()->advance(c.seconds);
        EXPECT_EQ(calls, c.expected);
        // The callback refers to this iteration's calls, so the node must leave the stage before
        // that variable goes away.
        node->removeFromParent();
    }
}

TEST_F(SchedulerTest, TimerCatchesUpWithinOneLongStep) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<float> dts;
    node->schedule([&dts](float dt) { dts.push_back(dt); }, 0.1f, "t");
    // One step of 0.35 holds three intervals of 0.1, and each call receives the interval, not the
    // frame's length. The 0.05 left over joins the next 0.05 to make the fourth call.
    director()->mainLoop(0.35f);
    EXPECT_EQ(dts, (std::vector<float>{0.1f, 0.1f, 0.1f}));
    director()->mainLoop(0.05f);
    EXPECT_EQ(dts.size(), 4u) << "the remainder of the long step counts";
}

TEST_F(SchedulerTest, SchedulingAKeyAgainChangesItsIntervalOnly) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    int first = 0, second = 0;
    node->schedule([&first](float) { ++first; }, 1.0f, "t");
    // The key is already taken, so this call passes on its interval and its callback is dropped:
    // one second at 0.5 gives first two calls and second none.
    node->schedule([&second](float) { ++second; }, 0.5f, "t");
    director()->advance(1.0f);
    EXPECT_EQ(first, 2) << "the first callback runs at the new interval";
    EXPECT_EQ(second, 0);
    node->unschedule("t");
    EXPECT_FALSE(node->isScheduled("t"));
}

TEST_F(SchedulerTest, SelectorTimersAndUpdates) {
    Scene* scene = runScene();
    Ticker* node = Ticker::create();
    scene->addChild(node);
    node->schedule(CC_SCHEDULE_SELECTOR(Ticker::tick), 0.5f);
    node->scheduleUpdate();
    EXPECT_TRUE(node->isScheduled(CC_SCHEDULE_SELECTOR(Ticker::tick)));
    director()->advance(1.0f);
    EXPECT_EQ(node->ticks, 2);
    // A sum of many small float steps, hence the tolerance.
    EXPECT_NEAR(node->updated, 1.0f, 1e-4);
    node->unschedule(CC_SCHEDULE_SELECTOR(Ticker::tick));
    node->unscheduleUpdate();
    director()->advance(1.0f);
    EXPECT_EQ(node->ticks, 2);
    EXPECT_NEAR(node->updated, 1.0f, 1e-4);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndScheduleDuringAFrame) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<std::string> calls;
    // Removes itself, then "b" before its turn in the same frame, and adds "c". The body goes on
    // using its captures after unscheduling itself, so the scheduler has to keep the running
    // callback alive until it returns.
    node->schedule(
        [&](float) {
            calls.push_back("a");
            node->unschedule("a");
            node->unschedule("b");
            node->schedule([&](float) { calls.push_back("c"); }, "c");
        },
        "a");
    node->schedule([&](float) { calls.push_back("b"); }, "b");
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"})) << "a timer added meanwhile waits for the next frame";
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenInOrderOfScheduling) {
    Scheduler* scheduler = director()->getScheduler();
    std::vector<int> order;
    struct Entry {
        int id;
        int priority;
    };
    // Lower priorities run first and ties keep the order of scheduling: -3 gives 2 and 5, 0 gives
    // 3 and 4, and 5 gives 1 and 6.
    const std::vector<Entry> entries = {{1, 5}, {2, -3}, {3, 0}, {4, 0}, {5, -3}, {6, 5}};
    // Each element serves only as a distinct address to schedule under, so the vector must not
    // grow once the addresses have been handed out.
    std::vector<int> targets(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        int id = entries[i].id;
        scheduler->schedulePerFrame([&order, id](float) { order.push_back(id); }, &targets[i],
                                    entries[i].priority, false);
    }
    scheduler->update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{2, 5, 3, 4, 1, 6}));

    order.clear();
    scheduler->pauseTarget(&targets[2]);
    scheduler->update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{2, 5, 4, 1, 6}));
    EXPECT_TRUE(scheduler->isTargetPaused(&targets[2]));
    // The callbacks and their targets are locals of this test, so none may stay scheduled after
    // it.
    for (int& target : targets) scheduler->unscheduleAllForTarget(&target);
}

TEST_F(SchedulerTest, TimeScaleStretchesFrames) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->schedule([&calls](float) { ++calls; }, 1.0f, "t");
    director()->getScheduler()->setTimeScale(2);
    director()->advance(1.0f);
    EXPECT_EQ(calls, 2);
}

TEST_F(SchedulerTest, EngineThreadQueueFromEightThreads) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    const std::thread::id engineThread = std::this_thread::get_id();
    // Needs no lock, because the queued functions that write to it are expected to run on the
    // engine thread, after the workers have been joined.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offThread{0};
    Scheduler* scheduler = director()->getScheduler();

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are copied because the function runs in a later frame, when the worker's
                // loop and its closure are gone. The rest is captured by reference and belongs to
                // the test.
                scheduler->performFunctionInEngineThread([&, t, i] {
                    if (std::this_thread::get_id() != engineThread) ++offThread;
                    seen[t].push_back(i);
                });
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& list : seen) EXPECT_TRUE(list.empty()) << "nothing runs before a frame";

    frame();
    EXPECT_EQ(offThread.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
        // Order is checked within each thread; how the threads interleave is left open.
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST_F(SchedulerTest, QueuedFunctionsRunAtTheStartOfTheNextFrameInOrder) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    Scheduler* scheduler = director()->getScheduler();
    std::vector<std::string> calls;
    node->schedule([&](float) { calls.push_back("timer"); }, "t");
    // Functions run before timers, so "timer" comes last although it was scheduled first. One
    // queued from inside a running function waits for the next frame, which is why one is still
    // pending after the first.
    scheduler->performFunctionInEngineThread([&] {
        calls.push_back("first");
        scheduler->performFunctionInEngineThread([&] { calls.push_back("queued while running"); });
    });
    scheduler->performFunctionInEngineThread([&] { calls.push_back("second"); });
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "timer"}));
    EXPECT_EQ(scheduler->getPendingFunctionCount(), 1u);
    frame();
    EXPECT_EQ(calls.at(3), "queued while running");
}
