/*
 * Drives the director by hand against a headless renderer and checks scene changes, transitions,
 * frame counting, pausing and how long an app may rest. A scene change waits for the next frame,
 * so a typical test asks for one, advances, and then compares the running scene and the journal of
 * lifecycle calls. Live object and listener counts show whether replaced scenes are fully let go.
 * The last tests read the time until the next change, pass time without frames, and queue work
 * from a second thread. The director is shared, so each test begins and ends with a reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TransitionFade.h"
#include "engine/scene/LayerColor.h"
#include "tests/engine/CoreTestSupport.h"

using namespace engine;
class DirectorTest : public coretest::EngineTest {};
using coretest::Journaling;

namespace {

using JournalScene = Journaling<Scene>;

// A scene with some content that holds timers, actions and a touch listener, as game scenes do.
Scene* busyScene() {
    Scene* scene = Scene::create();
    LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 255));
    scene->addChild(layer);
    // The ten-second moves and repeating timers are still active when the scene is replaced, so
    // the leak test covers letting go of unfinished work.
    for (int i = 0; i < 5; ++i) {
        Node* child = Node::create();
        child->runAction(MoveBy::create(10, Vec2(5, 5)));
        child->schedule([](float) {}, 0.5f, "t");
        layer->addChild(child, i);
    }
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return scene;
}

long countOf(const std::vector<std::string>& journal, const std::string& entry) {
    return std::count(journal.begin(), journal.end(), entry);
}

}  // namespace

TEST_F(DirectorTest, RunWithSceneEntersOnTheNextFrame) {
    auto* scene = JournalScene::create("a", &journal);
    director()->runWithScene(scene);
    // The call only queues the scene; nothing has been entered until a frame runs.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    frame();
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.enter", "a.enterDone"}));
    EXPECT_TRUE(scene->isRunning());
    EXPECT_EQ(scene->getContentSize(), director()->getWinSize());
}

TEST_F(DirectorTest, ReplaceSceneExitsAndCleansTheOldScene) {
    director()->runWithScene(JournalScene::create("a", &journal));
    frame();
    journal.clear();
    auto* next = JournalScene::create("b", &journal);
    director()->replaceScene(next);
    frame();
    // In a plain replacement the old scene is left and cleaned up before the new one enters, so
    // the two never run together.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.exitStart", "a.exit", "a.cleanup", "b.enter", "b.enterDone"}));
    EXPECT_EQ(director()->getRunningScene(), next);
}

TEST_F(DirectorTest, ReplacingAScene100TimesLeaksNothing) {
    for (bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "with fade" : "plain");
        director()->runWithScene(busyScene());
        frame();
        for (int i = 0; i < 100; ++i) {
            Scene* next = busyScene();
            director()->replaceScene(fade ? TransitionFade::create(0.1f, next, Color3B::WHITE) : next);
            // 0.2 s outlasts the 0.1 s fade, so the running scene must be the new scene itself and
            // no longer the transition. A plain change needs a single frame.
            director()->advance(fade ? 0.2f : 1 / 60.0f);
            ASSERT_EQ(director()->getRunningScene(), next);
        }
        // The last scene is still running after the loop; the reset drops it so that the counts
        // can return to their starting values.
        director()->reset();
        EXPECT_EQ(Ref::liveCount(), liveAtStart());
        EXPECT_EQ(director()->getEventDispatcher()->getListenerCount(), 0u);
    }
}

TEST_F(DirectorTest, FadeReplacementRunsTheLifecycleInOrderAtTheRightFrames) {
    auto* a = JournalScene::create("a", &journal);
    a->retain();  // looked at after the director let it go
    director()->runWithScene(a);
    frame();
    journal.clear();
    auto* b = JournalScene::create("b", &journal);
    auto* fade = TransitionFade::create(0.5f, b, Color3B::WHITE);
    ASSERT_NE(fade, nullptr);
    director()->replaceScene(fade);

    // Frame 1 of the 30 that 0.5 s takes. The new scene enters while the old one has only been
    // told that its exit began, so both are alive during the fade.
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.exitStart", "b.enter"}));
    EXPECT_EQ(director()->getRunningScene(), fade);
    EXPECT_FALSE(director()->getEventDispatcher()->isEnabled()) << "no touches during a transition";

    // Just before halfway the white is nearly up and the old scene still shows under it.
    director()->advance(13 / 60.0f);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    // This is frame 14, one short of the midpoint at frame 15. A linear climb to 255 would stand
    // at about 238 here.
    EXPECT_GT(fade->getFadeOpacity(), 230);
    const HeadlessDraw* veil = nullptr;
    // There is no early exit, so the last pure white quad in the draw list is the one kept.
    for (const HeadlessDraw& draw : headless()->getDraws()) {
        if (draw.kind == HeadlessDraw::Kind::kQuad && draw.quad->color.r == 255 &&
            draw.quad->color.g == 255 && draw.quad->color.b == 255)
            veil = &draw;
    }
    ASSERT_NE(veil, nullptr) << "the white layer is drawn";
    EXPECT_EQ(veil->quad->color.a, fade->getFadeOpacity());
    // Still only the two entries from the first frame: fading by itself makes no lifecycle calls.
    EXPECT_EQ(journal.size(), 2u);

    director()->advance(1 / 60.0f);
    EXPECT_FALSE(a->isVisible()) << "halfway the scenes swap under the white";
    EXPECT_TRUE(b->isVisible());
    // 1 + 13 + 1 + 14 makes 29 frames, so the transition is still the running scene; the next
    // frame is the 30th and ends it.
    director()->advance(14 / 60.0f);
    EXPECT_EQ(director()->getRunningScene(), fade);
    frame();
    EXPECT_EQ(director()->getRunningScene(), b) << "0.5 s after the transition started";
    // The old scene exits before the new one hears that the transition is done, and it is cleaned
    // up last.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.exitStart", "b.enter", "a.exit", "b.enterDone", "a.cleanup"}));
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    EXPECT_FALSE(a->isRunning());
    // Balances the retain above. Without it the scene would outlive the test and raise the live
    // count.
    a->release();
}

TEST_F(DirectorTest, AReplacementDuringATransitionEndsItCleanly) {
    director()->runWithScene(JournalScene::create("a", &journal));
    frame();
    auto* b = JournalScene::create("b", &journal);
    director()->replaceScene(TransitionFade::create(0.5f, b, Color3B::WHITE));
    // 0.1 s is 6 of the 30 frames, so the second replacement arrives while the first fade is still
    // running.
    director()->advance(0.1f);
    auto* c = JournalScene::create("c", &journal);
    director()->replaceScene(TransitionFade::create(0.5f, c, Color3B::WHITE));
    director()->advance(1.0f);
    EXPECT_EQ(director()->getRunningScene(), c);
    // Makes the last scene leave as well, so one exit can be expected of all three. The journal
    // belongs to the fixture, so it can still be read afterwards.
    director()->reset();
    for (const char* s : {"a", "b", "c"}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(countOf(journal, std::string(s) + ".enter"), 1);
        EXPECT_EQ(countOf(journal, std::string(s) + ".exit"), 1);
        // Enter and exit must come exactly once, but a scene caught in an interrupted transition
        // may be cleaned up more than once.
        EXPECT_GE(countOf(journal, std::string(s) + ".cleanup"), 1);
    }
    EXPECT_EQ(Ref::liveCount(), liveAtStart());
}

TEST_F(DirectorTest, PushAndPopScene) {
    auto* a = JournalScene::create("a", &journal);
    director()->runWithScene(a);
    frame();
    journal.clear();
    director()->pushScene(JournalScene::create("b", &journal));
    frame();
    // The pushed-over scene exits without a cleanup, because it stays on the stack and will be
    // entered again. The popped scene below does get its cleanup.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.exitStart", "a.exit", "b.enter", "b.enterDone"}));
    journal.clear();
    director()->popScene();
    frame();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"b.exitStart", "b.exit", "b.cleanup", "a.enter", "a.enterDone"}));
    EXPECT_EQ(director()->getRunningScene(), a);
}

TEST_F(DirectorTest, AdvanceRunsWholeFramesAndKeepsTheRest) {
    struct Step {
        float seconds;
        int frames;
    };
    // Time short of a whole frame is carried over: 0.01 s runs nothing, and a second 0.01 s makes
    // 0.02 s, which is one frame with about 0.003 s left. Zero and negative times run no frame.
    const std::vector<Step> steps = {{0.5f, 30}, {1 / 60.0f, 1}, {0.01f, 0}, {0.01f, 1},
                                     {0, 0},     {-1, 0},        {2.0f, 120}};
    unsigned int total = director()->getTotalFrames();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        EXPECT_EQ(director()->advance(s.seconds), s.frames);
        total += s.frames;
        EXPECT_EQ(director()->getTotalFrames(), total);
    }
}

TEST_F(DirectorTest, StoppedAnimationRunsNothingAndPauseStillDraws) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&ticks](float) { ++ticks; }, "t");
    bool queued = false;
    director()->getScheduler()->performFunctionInEngineThread([&queued] { queued = true; });

    director()->stopAnimation();
    unsigned long drawn = headless()->getFrameCount();
    // While stopped, half a second brings no timer calls, no queued functions and no drawing.
    director()->advance(0.5f);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(queued);
    EXPECT_EQ(headless()->getFrameCount(), drawn);

    director()->startAnimation();
    director()->pause();
    director()->advance(0.5f);
    EXPECT_EQ(ticks, 0);
    // Exactly 30 frames for the paused half second. The half second spent stopped is not made up
    // afterwards.
    EXPECT_EQ(headless()->getFrameCount(), drawn + 30);

    director()->resume();
    frame();
    // One frame gives one tick, so the timer does not catch up on the time it missed while paused.
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(queued);
}

TEST_F(DirectorTest, AutoreleasePoolIsDrainedAfterEveryFrame) {
    runScene();
    // Measured after the scene has started, so the two nodes below, held only by the pool, are the
    // whole difference.
    long before = Ref::liveCount();
    Node::create();
    Node::create();
    EXPECT_EQ(Ref::liveCount(), before + 2);
    frame();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(DirectorTest, SettingsAndResetRestoreDefaults) {
    director()->setWinSize(Size(1024, 768));
    director()->setWinSize(Size(0, 10));  // refused
    EXPECT_EQ(director()->getWinSize(), Size(1024, 768));
    // The y axis is flipped within the window height: 768 - 700 = 68, while x stays as it is.
    EXPECT_EQ(director()->convertToGL(Vec2(10, 700)), Vec2(10, 68));
    director()->setAnimationInterval(1 / 30.0);
    director()->setAnimationInterval(-1);  // refused
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1 / 30.0);
    director()->setDisplayStats(true);
    EXPECT_TRUE(director()->isDisplayStats());
    // An end request and a running scene are further state that the reset below has to undo.
    director()->end();
    runScene();

    director()->reset();
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getWinSize(), Size(960, 640));
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1 / 60.0);
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_FALSE(director()->isEndRequested());
    EXPECT_EQ(director()->getTotalFrames(), 0u);
}

// How long an app may sleep: the soonest thing that changes the frame by itself, or never.
TEST_F(DirectorTest, SecondsUntilChangeNamesTheSoonestThingThatChangesTheFrame) {
    const float never = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // Gets the running scene and a node already attached to it, and sets up the one thing that
        // the row is about.
        std::function<void(Scene*, Node*)> arrange;
        float expected;
    };
    const std::vector<Case> cases = {
        {"nothing scheduled", [](Scene*, Node*) {}, never},
        {"a timer in two seconds", [](Scene*, Node* n) { n->schedule([](float) {}, 2.0f, "t"); }, 2.0f},
        {"the sooner of two timers",
         [](Scene*, Node* n) {
             n->schedule([](float) {}, 3.0f, "slow");
             n->schedule([](float) {}, 0.5f, "fast");
         },
         0.5f},
        {"a delay before the first call",
         [](Scene*, Node* n) { n->schedule([](float) {}, 0.25f, CC_REPEAT_FOREVER, 1.5f, "d"); }, 1.5f},
        {"a timer twice as fast",
         [](Scene*, Node* n) {
             n->schedule([](float) {}, 2.0f, "t");
             // At double speed, two seconds of timer time pass in one real second.
             director()->getScheduler()->setTimeScale(2);
         },
         1.0f},
        {"a timer of a paused node",
         [](Scene*, Node* n) {
             n->schedule([](float) {}, 2.0f, "t");
             // A paused node's timer does not count down, so it gives no reason to wake.
             n->pause();
         },
         never},
        {"an every-frame timer", [](Scene*, Node* n) { n->schedule([](float) {}, 0.0f, "f"); }, 0},
        {"a per-frame update", [](Scene*, Node* n) { n->scheduleUpdate(); }, 0},
        {"a running action", [](Scene*, Node* n) { n->runAction(MoveBy::create(1, Vec2(10, 0))); }, 0},
        {"an action of a paused node",
         [](Scene*, Node* n) {
             n->runAction(MoveBy::create(1, Vec2(10, 0)));
             n->pause();
         },
         never},
        {"a queued function",
         [](Scene*, Node*) { director()->getScheduler()->performFunctionInEngineThread([] {}); }, 0},
        {"a scene change", [](Scene*, Node*) { director()->replaceScene(Scene::create()); }, 0},
        {"a paused director with a timer",
         [](Scene*, Node* n) {
             n->schedule([](float) {}, 2.0f, "t");
             director()->pause();
         },
         never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director()->reset();
        Scene* scene = Scene::create();
        director()->runWithScene(scene);
        // Brings the scene in before the row is arranged. A change still waiting would itself make
        // the answer 0, as the scene change row shows.
        director()->advance(Director::kFrameSeconds);
        Node* node = Node::create();
        scene->addChild(node);
        c.arrange(scene, node);
        // No time has passed since the row was arranged, so each timer still has its full interval
        // or delay to go.
        const float seconds = director()->secondsUntilChange();
        // Infinity needs its own check: the difference of two infinities is not a number, so a
        // nearness test would fail.
        if (std::isinf(c.expected)) {
            EXPECT_TRUE(std::isinf(seconds)) << seconds;
        } else {
            EXPECT_NEAR(seconds, c.expected, 1e-4);
        }
    }
}

// The time a resting app slept reaches the timers exactly as frames would have brought it, and a timer
// that falls due in it fires once, without a frame being drawn.
TEST_F(DirectorTest, RestingTimeReachesTheTimersWithoutAFrame) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    director()->advance(Director::kFrameSeconds);
    Node* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->schedule([&calls](float) { ++calls; }, 2.0f, "t");
    const unsigned frames = director()->getTotalFrames();
    // 1.5 s of the 2 s interval pass, which is too little to fire and leaves 0.5 s.
    director()->passRestingTime(1.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_NEAR(director()->secondsUntilChange(), 0.5f, 1e-4);
    // Passing exactly the time that remains makes the timer due. It fires once and begins a full
    // new interval of 2 s.
    director()->passRestingTime(director()->secondsUntilChange());
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(director()->secondsUntilChange(), 2.0f, 1e-4);
    EXPECT_EQ(director()->getTotalFrames(), frames);
    director()->pause();
    // Five seconds would cover two more calls, but a paused director passes none of that time on
    // to its timers.
    director()->passRestingTime(5.0f);
    EXPECT_EQ(calls, 1);
}

// A function queued from another thread wakes whoever sleeps on the engine thread, once per function.
TEST_F(DirectorTest, AFunctionQueuedFromAnotherThreadWakesTheSleeper) {
    // Atomic because the wake-up can run on the worker thread that queues the functions.
    std::atomic<int> wakes{0};
    Scheduler* scheduler = director()->getScheduler();
    scheduler->setWakeUp([&wakes] { ++wakes; });
    std::thread worker([scheduler] {
        scheduler->performFunctionInEngineThread([] {});
        scheduler->performFunctionInEngineThread([] {});
    });
    // After the join both functions are queued but no frame has run, so they are still waiting and
    // the time until the next change is 0.
    worker.join();
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_EQ(director()->secondsUntilChange(), 0.0f);
    // The callback refers to a local counter, so it must be removed before this test returns. With
    // it gone, queuing still works and wakes nobody.
    scheduler->setWakeUp({});
    scheduler->performFunctionInEngineThread([] {});
    EXPECT_EQ(wakes.load(), 2);
}
