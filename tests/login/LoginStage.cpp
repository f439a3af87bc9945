/*
 * Builds the world a login test runs in and provides the waits and checks its tests share. The
 * constructor points the global Config, the settings store and the quit handler at this stage,
 * then loads the stub server with answers for a returning player. A test may replace an answer
 * before it calls startLoading, and then drives scenes through the harness. The waiting methods
 * poll both server and harness, since answers arrive in real time while fades need game time. The
 * destructor lets open requests finish before it puts the global state back.
 */
#include "tests/login/LoginStage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "Classes/AppDelegate.h"
#include "Classes/Common/PopupView.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Scenes/LoadingScene.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionScene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/network/LxHttpClient.h"
#include "tests/support/ScriptedHost.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder, so settings written by one are not read by another. With no base
// set, test A of suite NamePopup gets /tmp/login/NamePopup.A/.
std::string testFolder() {
    const char* base = std::getenv("ORVANTA_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "login";
    for (char& c : name) {
        // Parameterized tests carry slashes in their names, which would otherwise become nested
        // folders.
        if (c == '/') c = '_';
    }
    return std::string(base ? base : "/tmp") + "/login/" + name + "/";
}

}  // namespace

void expectPlacements(const std::vector<Placement>& placements) {
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.what);
        // A fatal check returns from this helper at once, so placements after a null node go
        // unchecked, and the calling test still continues.
        ASSERT_NE(p.node, nullptr);
        EXPECT_NEAR(p.node->getPosition().x, p.position.x, 0.01);
        EXPECT_NEAR(p.node->getPosition().y, p.position.y, 0.01);
        EXPECT_NEAR(p.node->getAnchorPoint().x, p.anchor.x, 0.001);
        EXPECT_NEAR(p.node->getAnchorPoint().y, p.anchor.y, 0.001);
        EXPECT_EQ(p.node->getLocalZOrder(), p.z);
    }
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the subtraction is unsigned and would wrap when the text
    // is shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Looks at direct children only and returns the first match in child order. Sprites without a
// texture are skipped before their path is read.
engine::Sprite* pictureChild(const engine::Node* parent, const std::string& file) {
    if (!parent) return nullptr;
    for (engine::Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && sprite->getTexture() && endsWith(sprite->getTexture()->getPath(), file)) return sprite;
    }
    return nullptr;
}

// Config is copied in the initializer list, before the body overwrites the shared one, so the
// destructor has the original values to restore.
LoginStage::LoginStage(bool keepSettings) : _savedConfig(Config::shared()) {
    dataDir = testFolder();
    // With keepSettings the folder survives, so a second stage in the same test finds what the
    // first one stored.
    if (!keepSettings) fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    // The settings singleton is dropped before the writable path changes, so an instance made for
    // an earlier test is not carried over.
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath(dataDir);

    // EXPECT is used since a fatal ASSERT cannot return from a constructor. The addresses copied
    // into Config below come from the started server.
    EXPECT_TRUE(server.start());
    Config& config = Config::shared();
    config.gameServerBase = server.gameServerBase();
    config.promoServerBase = server.promotionServerBase();
    config.appVersion = harness.host()->appVersion;
    config.bundleId = harness.host()->bundleId;
    AppDelegate::connectHost();
    // The handler captures this stage, so it must be cleared before the stage is gone; the
    // destructor does that.
    LoadingScene::setQuitHandler([this] { ++quits; });

    const std::string ok = resultOnly("result_ok");
    server.reply("promotion/setUserGame", "{}");
    server.reply("social/setBadgeCount", "{}");
    server.reply("check/checkMaintenanceData", ok);
    server.reply("login/loginUser", loginAnswer().str());
    server.reply("user/reload", fixtures::Answer{{"result_packet", "result_ok"},
                                                 {"user_packet", "user"},
                                                 {"dragon_packet", "dragon_list"}}
                                    .str());
    // This default is a failed result, unlike the other answers here.
    server.reply("promotion/checkGameReward", resultOnly("result_failed"));
    server.reply("user/get_user_packet", fixtures::okWithUser().str());
    server.reply("reward/setRewardFromGame", fixtures::okWithUser().str());
    server.reply("login/checkUserName", fixtures::Answer{{"result_packet", "result_ok"},
                                                         {"user_packet", "user"},
                                                         {"dragon_packet", "dragon_list"}}
                                            .str());
}

LoginStage::~LoginStage() {
    // Answers still on their way are handled while the scenes stand, so none reaches the next test.
    settle();
    LoadingScene::setQuitHandler(nullptr);
    RequestEnvelope::setNotificationHooks({});
    Config::shared() = _savedConfig;
    engine::UserDefault::destroyInstance();
}

fixtures::Answer LoginStage::loginAnswer() {
    return fixtures::Answer{
        {"result_packet", "result_ok"}, {"user_packet", "user"}, {"dragon_packet", "dragon_list"}}
        .set("reward_packet.has_reward", "0")
        .set("reward_packet.description", "");
}

std::string LoginStage::resultOnly(const char* fixture) {
    return fixtures::Answer{{"result_packet", fixture}}.str();
}

// Returns null during a transition, while a scene change is pending, or when the scene is empty or
// its first child is not a Layer. Callers can therefore poll it without catching a half-changed
// scene.
engine::Layer* LoginStage::settledLayer() const {
    engine::Scene* scene = harness.runningScene();
    if (!scene || dynamic_cast<engine::TransitionScene*>(scene)) return nullptr;
    if (engine::Director::getInstance()->isSceneChangePending()) return nullptr;
    if (scene->getChildren().empty()) return nullptr;
    return dynamic_cast<engine::Layer*>(scene->getChildren().at(0));
}

// Alternates between waiting and running fades. One deadline covers the whole loop, so several
// scene changes share the timeout instead of each getting a fresh one.
bool LoginStage::waitThroughSceneChanges(const std::function<bool()>& arrived, float timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<float>(timeoutSeconds);
    for (;;) {
        const float left = std::chrono::duration<float>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return arrived();
        // The wait also ends when a scene change starts, because the condition may not come true
        // until that fade has run.
        if (!harness.waitFor([&] { return arrived() || harness.isSceneChanging(); }, left)) return false;
        if (arrived()) return true;
        harness.runTransition();
    }
}

// Counts every request to the endpoint so far, not just those after this call: to await a second
// one, pass 2.
bool LoginStage::waitForRequests(const std::string& endpoint, size_t count, float timeoutSeconds) {
    return harness.waitFor([&] { return server.count(endpoint) >= count; }, timeoutSeconds);
}

bool LoginStage::waitForAlert(float timeoutSeconds) {
    return harness.waitFor([this] { return !harness.host()->pendingAlerts().empty(); }, timeoutSeconds);
}

bool LoginStage::waitForPopup(const std::string& message, float timeoutSeconds) {
    return harness.waitFor(
        [&] {
            auto* popup = harness.topPopup();
            return popup && popup->getMessage() == message;
        },
        timeoutSeconds);
}

void LoginStage::settle() {
    // A handled answer may send the next request; done once a frame after the last answer sends nothing.
    auto idle = [] { return LxHttpClient::getInstance()->getRunningRequestCount() == 0; };
    // The rounds are bounded, so requests that keep triggering new ones cannot hang the test.
    // Giving up is silent: the caller is not told that requests are still running.
    for (int round = 0; round < 50; ++round) {
        if (!harness.waitFor(idle, 10.0f)) return;
        harness.advance(0.1f);
        if (idle()) return;
    }
}

LoadingScene* LoginStage::startLoading() {
    harness.runScene(LoadingScene::scene());
    return settled<LoadingScene>();
}

// An index past the recorded requests yields an empty list, so a comparison fails cleanly instead
// of reading out of range.
std::vector<std::string> LoginStage::fieldsOf(const std::string& endpoint, size_t index) const {
    auto requests = server.requestsTo(endpoint);
    return index < requests.size() ? requests[index].fields : std::vector<std::string>{};
}
