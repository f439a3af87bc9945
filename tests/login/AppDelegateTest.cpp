// Launch, and the trips to the background and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/Common/SceneLayer.h"
#include "Classes/Scenes/LoadingScene.h"
#include "Classes/StaticVars.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/login/LoginStage.h"
#include "tests/support/ScriptedHost.h"

using engine::Director;
using engine::RecordingAudioEngine;

namespace {

// The fields are filled by position, so the order sound, effect, notification, firstTime has to
// match currentSwitches and every expected list. The defaulted comparison checks all four at once.
struct SwitchValues {
    bool sound, effect, notification, firstTime;
    bool operator==(const SwitchValues&) const = default;
};

SwitchValues currentSwitches() {
    return {StaticVars::s_isSoundOn, StaticVars::s_isEffectOn, StaticVars::s_isNotificationOn,
            StaticVars::s_isFirstTime};
}

// Lets a test put the switches into a known state before a read, so that values left over from
// earlier cannot pass for values that were read.
void setAllSwitches(bool value) {
    StaticVars::s_isSoundOn = StaticVars::s_isEffectOn = StaticVars::s_isNotificationOn =
        StaticVars::s_isFirstTime = value;
}

// A scene layer that counts the reloads it is asked for.
class CountingLayer : public SceneLayerOf<CountingLayer> {
public:
    void initMainView() {}
    void reload() override { ++reloads; }
    int reloads = 0;
};

}  // namespace

TEST(AppDelegateLaunch, FreshSettingsStoreStartsWithEverySwitchOnAndTheLoadingScene) {
    LoginStage stage;
    // The switches, the statistics display and the frame interval all start at values other than
    // the expected ones, so each check below passes only if the launch itself set them.
    setAllSwitches(false);
    Director* director = Director::getInstance();
    director->setDisplayStats(true);
    director->setAnimationInterval(1.0 / 30.0);
    int windowOpened = 0;
    AppDelegate app([&] { ++windowOpened; });

    ASSERT_TRUE(app.applicationDidFinishLaunching());
    stage.harness.frame();

    EXPECT_EQ(currentSwitches(), (SwitchValues{true, true, true, true}));
    EXPECT_EQ(windowOpened, 1);
    EXPECT_FALSE(director->isDisplayStats());
    // This is 1/60 as a double and is compared exactly, against the 1/30 set above.
    EXPECT_EQ(director->getAnimationInterval(), 0.016666666666666666);
    EXPECT_NE(stage.settled<LoadingScene>(), nullptr);
    EXPECT_TRUE(stage.waitForRequests("login/loginUser", 1));
}

TEST(AppDelegateLaunch, EachStoredSwitchIsReadUnderItsKey) {
    struct Case {
        const char* key;
        // All true except the switch stored under the key, so two keys mixed up in the reading
        // would fail both of their cases.
        SwitchValues expected;
    };
    const Case cases[] = {
        {"sound", {false, true, true, true}},
        {"effect", {true, false, true, true}},
        {"notification", {true, true, false, true}},
        {"firsttime", {true, true, true, false}},
    };
    // Only the settings file is read here: a folder of the test's own, and no server to start and wait on.
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("ORVANTA_TEST_TMP")) / "stored-switches";
    // Files left by an earlier run would otherwise be read as stored settings.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The settings object is dropped before the path changes, so that the next getInstance builds
    // one for the new folder.
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath(folder.string() + "/");
    for (const Case& c : cases) {
        auto* settings = engine::UserDefault::getInstance();
        // All four keys are written again for each case, because the file still holds the false of
        // the case before: when "effect" runs, "sound" was last stored as false.
        for (const char* key : {"sound", "effect", "notification", "firsttime"})
            settings->setBoolForKey(key, true);
        settings->setBoolForKey(c.key, false);
        settings->flush();
        // Read back from the file, as at the next start.
        engine::UserDefault::destroyInstance();
        // Set to true after the store was dropped, so the one false expected has to come from the
        // file.
        setAllSwitches(true);
        AppDelegate::readSwitches();
        EXPECT_EQ(currentSwitches(), c.expected) << c.key;
    }
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath("");
}

TEST(AppDelegateLifecycle, BackgroundPausesAndForegroundReloadsTheSceneLayer) {
    // With kPlainLayer the counting layer is still in the scene, but as the second child. With
    // kNone it is not added at all.
    enum class FirstChild { kCommonLayer, kPlainLayer, kNone };
    struct Case {
        const char* name;
        FirstChild child;
        bool playingSound;
        bool soundOn;
        int reloads;
    };
    const Case cases[] = {
        {"scene layer, music playing", FirstChild::kCommonLayer, true, true, 1},
        {"scene layer, music stopped", FirstChild::kCommonLayer, false, true, 1},
        // Music switched off: the audio engine is still asked, and has nothing to act on.
        {"scene layer, sound switched off", FirstChild::kCommonLayer, true, false, 1},
        {"plain layer first", FirstChild::kPlainLayer, true, true, 0},
        {"empty scene", FirstChild::kNone, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneHarness harness;
        engine::Scene* scene = engine::Scene::create();
        // The test keeps its own reference, so the counter can be read even in the empty-scene
        // case, where no parent holds the layer.
        engine::RefPtr<CountingLayer> counting(CountingLayer::create());
        if (c.child == FirstChild::kPlainLayer) scene->addChild(engine::Layer::create());
        if (c.child != FirstChild::kNone) scene->addChild(counting.get());
        harness.runScene(scene);
        StaticVars::s_isPlayingSound = c.playingSound;
        StaticVars::s_isSoundOn = c.soundOn;
        // Forgets the audio calls made while the scene was set up, so the counts below cover only
        // the two lifecycle calls.
        harness.audio()->clear();
        AppDelegate app;

        app.applicationDidEnterBackground();
        EXPECT_FALSE(Director::getInstance()->isAnimationRunning());
        // The expected count follows playingSound alone: the case with the sound switched off
        // still expects one pause and, later, one resume.
        EXPECT_EQ(harness.audio()->count(RecordingAudioEngine::Kind::kPauseMusic), c.playingSound ? 1 : 0);
        // The reload belongs to the return, so the counter has to be untouched at this point.
        EXPECT_EQ(counting->reloads, 0);

        app.applicationWillEnterForeground();
        EXPECT_TRUE(Director::getInstance()->isAnimationRunning());
        EXPECT_EQ(counting->reloads, c.reloads);
        EXPECT_EQ(harness.audio()->count(RecordingAudioEngine::Kind::kResumeMusic), c.playingSound ? 1 : 0);
    }
}

TEST(AppDelegateLifecycle, BackAndForthOnTheLoadingSceneChangesNothing) {
    LoginStage stage;
    // The maintenance notice brings up an alert that nobody answers, which keeps the loading scene
    // in place for the whole test.
    stage.server.reply(
        "check/checkMaintenanceData",
        fixtures::Answer{{"result_packet", "result_ok"}}.set("maintenance_notice.notice", "Back soon").str());
    LoadingScene* loading = stage.startLoading();
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(stage.waitForAlert());
    // Taken once the alert is up, so the start-up requests are already counted and any later one
    // comes from the trip to the background or back.
    size_t requests = stage.server.requests().size();
    AppDelegate app;

    app.applicationDidEnterBackground();
    stage.harness.advance(1.0f);
    app.applicationWillEnterForeground();
    stage.harness.advance(1.0f);

    EXPECT_EQ(stage.settled<LoadingScene>(), loading);
    EXPECT_EQ(stage.server.requests().size(), requests);
    // Still exactly one: the first alert was neither dismissed nor joined by a second.
    EXPECT_EQ(stage.harness.host()->pendingAlerts().size(), 1u);
    EXPECT_EQ(stage.quits, 0);
}
