/*
 * Checks the script language that drives the app, first the parsing of single lines and then whole
 * scripts run against a small live scene. The scene tests share a fixture that resets the
 * director, shows a tappable panel with a label, and plays a list of lines by alternating engine
 * frames with runner steps until the script is done, fails or runs out of game time. Taps go
 * through the engine's event dispatcher to a listener that counts them, so a test can tell a
 * command that really touched the panel from one that only reported success. One test steps a
 * runner by hand to check how long the app may rest between steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/ScriptRunner.h"
#include "app/driver/SceneDriver.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

using engine::Director;

namespace {

// args is compared only for lines that are accepted, so the refused cases leave it empty.
struct ParseCase {
    const char* line;
    bool ok;
    std::vector<std::string> args;
};

// A scene with a label over a tappable panel that counts its taps.
struct TapScene {
    // Goes up when a touch that began on the panel ends; a touch that began elsewhere is not
    // claimed and does not count.
    int taps = 0;
    engine::Scene* scene = nullptr;

    TapScene() {
        scene = engine::Scene::create();
        auto* panel = engine::LayerColor::create(engine::Color4B(40, 40, 40, 255), 200, 100);
        panel->setPosition(100, 100);
        panel->setTag(5);
        auto* label = engine::Label::createWithSystemFont("Press me", "Droid Sans", 20);
        // The middle of the 200 by 100 panel. With the panel at (100, 100) this is (200, 150) in
        // the scene, the point that the script command "tap 200 150" hits.
        label->setPosition(100, 50);
        panel->addChild(label);
        scene->addChild(panel);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        // The bounding box is in the coordinates of the panel's parent. It can be compared with
        // the touch location directly because the panel hangs straight under the scene, which
        // stays at the origin.
        listener->onTouchBegan = [panel](engine::Touch* touch, engine::Event*) {
            return panel->getBoundingBox().containsPoint(touch->getLocation());
        };
        // Captures this, so the object must stay at one address while touches can arrive; the test
        // fixture keeps it on the heap through a unique_ptr.
        listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { ++taps; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              panel);
    }
};

class ScriptOnAScene : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->setRenderer(engine::createHeadlessRenderer());
        Director::getInstance()->setWinSize(engine::Size(960, 640));
        // Built once the director is reset and has its renderer and size, because the constructor
        // creates nodes and registers a listener with the director's dispatcher.
        fixture = std::make_unique<TapScene>();
        Director::getInstance()->runWithScene(fixture->scene);
        // Runs one frame so that the scene is in place before a script asks for the running scene.
        Director::getInstance()->mainLoop(Director::kFrameSeconds);
    }
    void TearDown() override {
        fixture.reset();
        Director::getInstance()->reset();
    }

    // Runs the script to its end on the game clock, at most `seconds` of game time.
    ScriptRunner::State play(std::vector<std::string> lines, std::string* failure = nullptr,
                             float seconds = 30) {
        ScriptHost host;
        // A function instead of a pointer, so the runner can ask for whichever scene is running at
        // the time.
        host.runningScene = [] {
            return static_cast<engine::Node*>(Director::getInstance()->getRunningScene());
        };
        host.outputDir = outputDir();
        ScriptRunner runner(host, std::move(lines));
        // The engine's frame comes before the runner's step, so each command looks at a tree that
        // has just been updated. A script that outlasts the time limit leaves the loop still in
        // kRunning, which matches neither kDone nor kFailed in the callers' checks.
        for (float t = 0; t < seconds && runner.state() == ScriptRunner::State::kRunning;
             t += Director::kFrameSeconds) {
            Director::getInstance()->mainLoop(Director::kFrameSeconds);
            runner.step(Director::kFrameSeconds);
        }
        if (failure) *failure = runner.failure();
        return runner.state();
    }

    // ORVANTA_TEST_TMP has to be set in the environment for every test that calls play, not only
    // for the one that reads a file back.
    static std::string outputDir() {
        std::filesystem::path dir = std::filesystem::path(std::getenv("ORVANTA_TEST_TMP")) / "app-script";
        std::filesystem::create_directories(dir);
        return dir.string();
    }

    std::unique_ptr<TapScene> fixture;
};

}  // namespace

TEST(ScriptParsing, CommandsAndTheirArguments) {
    // A trailing number is split off only where the command takes seconds: "wait-text Loading 5"
    // gives two arguments, "expect-text Energy 5" gives one. Quotes fix where the text ends, so
    // whatever follows them must be a valid argument of its own. That is why "soon" after a quoted
    // text is refused, and also the 5 after expect-text "Energy".
    const ParseCase cases[] = {
        {"wait-text Loading 5", true, {"Loading", "5"}},
        {"wait-text User Name", true, {"User Name"}},  // no trailing number: all of it is the text
        {"wait-text \"Level 10\" 3", true, {"Level 10", "3"}},
        {"tap-text \"Say \\\"hi\\\"\\n\"", true, {"Say \"hi\"\n"}},
        {"tap-text You can Enter from level 10", true, {"You can Enter from level 10"}},
        {"tap-tag 1001/2/7", true, {"1001/2/7"}},
        {"wait-tag 130/170 9", true, {"130/170", "9"}},
        {"wait-gone LoadingView 30", true, {"LoadingView", "30"}},
        {"tap 320 480", true, {"320", "480"}},
        {"drag 10 20 30 40 0.5", true, {"10", "20", "30", "40", "0.5"}},
        {"type new player", true, {"new player"}},
        {"alert OK", true, {"OK"}},
        {"background", true, {}},
        {"wait-scene LobbyScene 5", true, {"LobbyScene", "5"}},
        {"expect-text Energy 5", true, {"Energy 5"}},  // no seconds here: the number belongs to the text
        {"screenshot lobby.png", true, {"lobby.png"}},
        {"wait-text \"Level 10\" soon", false, {}},
        {"expect-text \"Energy\" 5", false, {}},
        {"screenshot a.png b.png", false, {}},
        {"drag 1 2 3", false, {}},
        {"tap 320", false, {}},
        {"tap x y", false, {}},
        {"wait soon", false, {}},
        {"wait-text \"unclosed", false, {}},
        {"jump 3", false, {}},
        {"quit now", false, {}},
    };
    for (const ParseCase& c : cases) {
        // A fresh command for each line, so arguments left by an earlier case cannot satisfy the
        // comparison.
        ScriptRunner::Command command;
        std::string error;
        bool ok = ScriptRunner::parseLine(c.line, 1, command, error);
        EXPECT_EQ(ok, c.ok) << c.line << " " << error;
        if (ok && c.ok) {
            EXPECT_EQ(command.args, c.args) << c.line;
        }
    }
}

TEST_F(ScriptOnAScene, TapsWhatItFindsAndEndsDone) {
    EXPECT_EQ(
        play({"# a comment", "", "wait-text \"Press me\" 2", "wait-tag 5 1", "wait-gone Sprite 1",
              "tap-text Press me", "tap 200 150", "expect-text Press me", "quit", "tap-text never reached"}),
        ScriptRunner::State::kDone);
    // One tap from tap-text and one from the tap at (200, 150). The line after quit would fail the
    // script if it ran, since no label has that text.
    EXPECT_EQ(fixture->taps, 2);
}

TEST_F(ScriptOnAScene, AFailureNamesItsLine) {
    struct FailCase {
        std::vector<std::string> lines;
        const char* prefix;
    };
    const FailCase cases[] = {
        {{"wait 0.1", "expect-text Gone"}, "line 2: expect-text Gone: the text is not shown"},
        {{"wait-text Nobody 0.5"}, "line 1: wait-text Nobody 0.5: timed out"},
        {{"tap-text Nobody"}, "line 1: tap-text Nobody: no shown label"},
        {{"tap-tag 77"}, "line 1: tap-tag 77: no shown node"},
        {{"wait-tag 5/77 0.5"}, "line 1: wait-tag 5/77 0.5: timed out"},
        {{"wait-gone LayerColor 0.5"}, "line 1: wait-gone LayerColor 0.5: timed out"},
        {{"type hello"}, "line 1: type hello: no text box"},
        {{"", "frobnicate"}, "line 2: frobnicate: unknown command"},
    };
    for (const FailCase& c : cases) {
        std::string failure;
        EXPECT_EQ(play(c.lines, &failure), ScriptRunner::State::kFailed);
        // rfind with position 0 can match only at the very start, so the message may go on after
        // the prefix.
        EXPECT_EQ(failure.rfind(c.prefix, 0), 0u) << failure;
    }
    // The cases share one scene, so this covers them all: no failing command may have touched the
    // panel on its way.
    EXPECT_EQ(fixture->taps, 0);
}

TEST_F(ScriptOnAScene, DumpWritesTheTreeWithTexts) {
    // There is no quit here; a script whose lines are used up also ends in kDone.
    ASSERT_EQ(play({"dump tree.json"}), ScriptRunner::State::kDone);
    std::ifstream in(outputDir() + "/tree.json");
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"class\": \"Scene\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"class\": \"LayerColor\""), std::string::npos);
    EXPECT_NE(json.find("\"text\": \"Press me\""), std::string::npos);
}

// A window may rest through what is left of a plain wait, and the time it rested finishes the wait in one
// step; any other command wants the next frame.
TEST_F(ScriptOnAScene, OnlyAPlainWaitLetsTheAppRestAndOneLongStepEndsIt) {
    // No engine frames run in this test. Only the seconds passed to step move the script, which
    // makes the remaining time exact.
    ScriptHost host;
    host.runningScene = [] { return static_cast<engine::Node*>(Director::getInstance()->getRunningScene()); };
    ScriptRunner runner(host, {"wait 2", "wait-text \"never there\" 5", "quit"});
    EXPECT_FLOAT_EQ(runner.secondsUntilDue(), 2.0f);
    runner.step(0.5f);
    EXPECT_FLOAT_EQ(runner.secondsUntilDue(), 1.5f);
    // Uses up the wait exactly: 2.0 less 0.5 leaves 1.5, and this step takes the rest. The runner
    // then stands on the wait-text.
    runner.step(1.5f);
    EXPECT_EQ(runner.secondsUntilDue(), 0.0f);  // on the wait-text now, which looks at every frame
    EXPECT_EQ(runner.state(), ScriptRunner::State::kRunning);
    // A single step as long as the whole limit of 5 seconds is enough to time the wait out.
    runner.step(5.0f);
    EXPECT_EQ(runner.state(), ScriptRunner::State::kFailed);
    EXPECT_EQ(runner.secondsUntilDue(), 0.0f);
}

// "wait-gone" waits out what is on screen: a hidden panel no longer counts.
TEST_F(ScriptOnAScene, WaitGoneEndsOnceNoNodeOfTheClassIsShown) {
    std::string failure;
    EXPECT_EQ(play({"wait-gone LayerColor 0.5"}, &failure), ScriptRunner::State::kFailed);
    // The panel stays in the tree and keeps its tag and class; only its visibility changes between
    // the two runs.
    fixture->scene->getChildByTag(5)->setVisible(false);
    EXPECT_EQ(play({"wait-gone LayerColor 0.5", "quit"}, &failure), ScriptRunner::State::kDone) << failure;
}
