// The orders a phone delivers an activity's life in, and what the engine makes of each: the game is told
// of background and foreground once each, frames stop while away, and touches reach the game only while
// it runs in front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/platform/ActivityLifecycle.h"
#include "engine/platform/Application.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Director;
using engine::Vec2;

// A game whose one scene is a panel over the whole screen that notes every touch it is given; the
// delegate notes each call the host's life makes.
struct NotingGame : engine::Application {
    std::vector<std::string> calls;
    std::string touches;  // b, m, e, c per touch phase, in order

    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        engine::Scene* scene = engine::Scene::create();
        auto* panel = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), 960, 640);
        scene->addChild(panel);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) { return touches += 'b', true; };
        listener->onTouchMoved = [this](engine::Touch*, engine::Event*) { touches += 'm'; };
        listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { touches += 'e'; };
        listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { touches += 'c'; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              panel);
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
};

// One step the host takes: s start, f frame, p pause, r resume, b/m/e touch phases of pointer 0, k back.
void take(engine::ActivityLifecycle& life, char step) {
    const Vec2 middle(480, 320);
    switch (step) {
        case 's':
            life.start(960, 640);
            break;
        case 'f':
            life.renderFrame();
            break;
        case 'p':
            life.pause();
            break;
        case 'r':
            life.resume();
            break;
        case 'b':
            life.touchBegan(0, middle);
            break;
        case 'm':
            life.touchMoved(0, middle + Vec2(5, 0));
            break;
        case 'e':
            life.touchEnded(0, middle);
            break;
        case 'k':
            life.keyBack();
            break;
        default:
            FAIL() << "no step " << step;
    }
}

struct LifeCase {
    const char* name;
    const char* steps;
    std::vector<std::string> calls;
    const char* touches;
    unsigned frames;
};

void PrintTo(const LifeCase& c, std::ostream* out) {
    *out << c.name;
}

class ActivityLifecycleOrder : public ::testing::TestWithParam<LifeCase> {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }
};

}  // namespace

TEST_P(ActivityLifecycleOrder, TheGameHearsEachChangeOnceAndTouchesOnlyInFront) {
    const LifeCase& c = GetParam();
    NotingGame game;
    engine::ActivityLifecycle life(&game, [](int, int) { return engine::createHeadlessRenderer(); });
    for (const char* step = c.steps; *step; ++step) take(life, *step);
    EXPECT_EQ(game.calls, c.calls);
    EXPECT_EQ(game.touches, c.touches);
    EXPECT_EQ(life.framesRendered(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ActivityLifecycleOrder,
    ::testing::Values(
        LifeCase{"StartThenFrames", "sfff", {"launch"}, "", 3},
        LifeCase{"FramesAndTouchesBeforeTheStartDoNothing", "fbesf", {"launch"}, "", 1},
        // Paused before the surface came: the game launches straight into the background, draws nothing
        // until it comes back, and hears the foreground once.
        LifeCase{"PauseBeforeTheFirstFrame", "psffrf", {"launch", "background", "foreground"}, "", 1},
        LifeCase{"TwoResumesReloadOnce", "sfprrf", {"launch", "background", "foreground"}, "", 2},
        LifeCase{"TwoPausesLeaveOnce", "sppfr", {"launch", "background", "foreground"}, "", 0},
        LifeCase{"ATouchDuringPauseIsDropped", "sfpbmerbef", {"launch", "background", "foreground"}, "be", 2},
        // A finger down when the game leaves is cancelled then; its end after the return reaches nobody.
        LifeCase{"AFingerDownAcrossAPauseIsCancelled",
                 "sfbmprefbe",
                 {"launch", "background", "foreground"},
                 "bmcbe",
                 2},
        LifeCase{"ASecondStartKeepsTheRunningGame", "sfsf", {"launch"}, "", 2},
        LifeCase{"AnEndWithoutABeginIsDropped", "sfebmme", {"launch"}, "bmme", 1},
        LifeCase{"BackWithNobodyTakingItDoesNothing", "skf", {"launch"}, "", 1}),
    [](const ::testing::TestParamInfo<LifeCase>& info) { return std::string(info.param.name); });

TEST(ActivityLifecycle, TheBackKeyGoesToItsHandlerOnlyWhileTheGameRunsInFront) {
    Director::getInstance()->reset();
    NotingGame game;
    engine::ActivityLifecycle life(&game, [](int, int) { return engine::createHeadlessRenderer(); });
    int asked = 0;
    life.setBackKeyHandler([&] { return ++asked, true; });
    EXPECT_FALSE(life.keyBack()) << "not launched";
    ASSERT_TRUE(life.start(960, 640));
    EXPECT_TRUE(life.keyBack());
    life.pause();
    EXPECT_FALSE(life.keyBack());
    EXPECT_EQ(asked, 1);
    Director::getInstance()->reset();
}

TEST(ActivityLifecycle, ASurfaceWithoutARendererLeavesTheGameUnlaunchedForTheNextTry) {
    Director::getInstance()->reset();
    NotingGame game;
    int made = 0;
    engine::ActivityLifecycle life(&game, [&](int, int) -> std::unique_ptr<engine::Renderer> {
        if (++made == 1) return nullptr;
        return engine::createHeadlessRenderer();
    });
    EXPECT_FALSE(life.start(0, 640));
    EXPECT_FALSE(life.start(960, 640));
    EXPECT_TRUE(game.calls.empty());
    EXPECT_FALSE(life.renderFrame());
    ASSERT_TRUE(life.start(960, 640));
    EXPECT_EQ(Director::getInstance()->getWinSize().width, 960);
    EXPECT_TRUE(life.renderFrame());
    EXPECT_EQ(game.calls, std::vector<std::string>{"launch"});
    Director::getInstance()->reset();
}
