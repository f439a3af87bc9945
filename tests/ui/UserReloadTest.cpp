/*
 * Checks requestUserReload against a stub server and a running scene: what it sends, which steps
 * run on a good or a failed answer, and when it refuses to send. The fixture puts user 42 with 5
 * coins in place, shows a layer with the bars and starts its energy countdown. A test that sends
 * prepares the reply first, fills a UserReload with callbacks and then waits on the harness for
 * the answer. The coin label, the user packet, the timers and the popups tell which steps ran.
 */
#include <gtest/gtest.h>

#include "Classes/Common/PopupView.h"
#include "Classes/Common/SceneLayer.h"
#include "Classes/Common/UserReload.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/StubServer.h"

using namespace engine;

namespace {

// A scene layer with the standard bar, as the journey and card scenes have it.
class BarLayer : public SceneLayerOf<BarLayer> {
public:
    void initMainView() {}
    void onEnter() override {
        // The flags are set before the base class enters, so they already hold when
        // CommonLayer::onEnter runs.
        isStatusBar = true;
        isLobbyBar = false;
        CommonLayer::onEnter();
    }
};

class UserReloadTest : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so the tests may use layer without
    // a null check.
    void SetUp() override {
        ASSERT_TRUE(SceneHarness::loadCommonSheets());
        ASSERT_TRUE(server.start());
        harness.useServer(server);
        UserPacket* user = UserPacket::create();
        user->user_id = 42;
        // The baseline of the tests: replies carry 777 coins, so a 5 on the bar or in the packet
        // means that the answer was not applied there.
        user->coins = 5;
        StaticVars::replace(StaticVars::s_userPacket, user);
        StaticVars::s_isShowShop = false;
        Scene* scene = Scene::create();
        layer = BarLayer::create();
        scene->addChild(layer);
        harness.runScene(scene);
        layer->scheduleEnergyTimer();
    }
    // The flag is static and outlives the fixture, so a test that opens the shop must not leave it
    // set for the next one.
    void TearDown() override { StaticVars::s_isShowShop = false; }

    std::string coinsShown() const {
        // A missing node and a node of another type both give null here, and the placeholder text
        // then fails the comparison instead of crashing.
        auto* label = dynamic_cast<Label*>(harness.find("100030/100034"));
        return label ? label->getString() : "<no label>";
    }
    bool tickRuns() const { return layer->isScheduled("energy_timer"); }

    StubServer server;
    SceneHarness harness;
    BarLayer* layer = nullptr;
};

}  // namespace

TEST_F(UserReloadTest, AGoodAnswerRefreshesTheBarsRestartsTheTickAndHandsOver) {
    server.reply(
        "user/reload",
        fixtures::okWithUser().set("user_packet.coins", 777).set("user_packet.energy_time", 601).str());
    int handedOver = 0;
    UserReload reload;
    reload.onSuccess = [&](const Response& response) {
        ++handedOver;
        // The bars already show the new user when the scene's own step runs.
        EXPECT_TRUE(response.success);
        EXPECT_EQ("777", coinsShown());
    };
    ASSERT_TRUE(requestUserReload(layer, reload));
    // The old countdown must not run on while the new one is on its way.
    EXPECT_FALSE(tickRuns());
    ASSERT_TRUE(harness.waitFor([&] { return handedOver == 1; }));

    EXPECT_EQ("777", coinsShown());
    EXPECT_TRUE(tickRuns());
    // Read after the wait instead of assuming 601, since the restarted tick may already have
    // counted while the harness ran.
    const int before = StaticVars::s_userPacket->energy_time;
    harness.advance(1.0f);
    EXPECT_EQ(before - 1, StaticVars::s_userPacket->energy_time);
    EXPECT_TRUE(harness.popups().empty());
    auto seen = server.requestsTo("user/reload");
    // Fatal, because seen[0] below needs an element.
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(std::vector<std::string>{"42"}, seen[0].fields);
}

TEST_F(UserReloadTest, WhatAScenePassesReplacesTheDefaultSteps) {
    server.reply("user/reload", fixtures::okWithUser().set("user_packet.coins", 777).str());
    int ownRefreshes = 0;
    UserReload reload;
    reload.energyTick = false;  // a scene without the energy countdown
    reload.refreshBars = [&] { ++ownRefreshes; };
    // SetUp started this countdown; it is stopped here so that a running one at the end could only
    // come from the reload.
    layer->unscheduleEnergyTimer();
    layer->scheduleBattleTimer();
    ASSERT_TRUE(requestUserReload(layer, reload));
    ASSERT_TRUE(harness.waitFor([&] { return ownRefreshes == 1; }));
    // The scene's own refresh ran instead of the layer's, and no energy tick was started.
    EXPECT_EQ("5", coinsShown());
    EXPECT_FALSE(tickRuns());
    EXPECT_TRUE(layer->isScheduled("battle_timer"));
}

TEST_F(UserReloadTest, AFailedReloadShowsTheNoticeOrRunsTheScenesFailureStep) {
    struct Case {
        const char* name;
        bool ownFailure;
    };
    for (const Case& c : {Case{"default notice", false}, Case{"scene's own step", true}}) {
        SCOPED_TRACE(c.name);
        // The reload of the previous round stopped the countdown, so each round starts it again.
        layer->scheduleEnergyTimer();
        // The body holds a complete user with 777 coins, so the checks for 5 show that the status
        // 500 alone keeps it from being used.
        server.replyStatus("user/reload", 500, fixtures::okWithUser().set("user_packet.coins", 777).str());
        int failures = 0, successes = 0;
        UserReload reload;
        reload.onSuccess = [&](const Response&) { ++successes; };
        if (c.ownFailure) reload.onFailure = [&] { ++failures; };
        ASSERT_TRUE(requestUserReload(layer, reload));
        // Either outcome ends the wait, so a wrong one reaches the checks below.
        ASSERT_TRUE(harness.waitFor([&] { return failures == 1 || !harness.popups().empty(); }));

        EXPECT_EQ(0, successes);
        EXPECT_EQ("5", coinsShown());
        EXPECT_EQ(5, StaticVars::s_userPacket->coins);
        EXPECT_FALSE(tickRuns());
        if (c.ownFailure) {
            EXPECT_EQ(1, failures);
            EXPECT_TRUE(harness.popups().empty());
        } else {
            PopupView* popup = harness.topPopup();
            ASSERT_NE(nullptr, popup);
            EXPECT_EQ("Warning", popup->getTitle());
            EXPECT_EQ("Network Error", popup->getMessage());
            // Closing the notice also matters for the next round, whose wait would end at once
            // with a popup still open.
            ASSERT_TRUE(harness.pressPopupButton("OK"));
            EXPECT_TRUE(harness.popups().empty());
        }
    }
}

TEST_F(UserReloadTest, NothingIsSentWhileTheShopOrAModalSequenceShows) {
    int calls = 0;
    UserReload reload;
    // Both callbacks share one counter, so a single zero covers success and failure.
    reload.onSuccess = [&](const Response&) { ++calls; };
    reload.onFailure = [&] { ++calls; };
    EXPECT_FALSE(requestUserReload(nullptr, reload));
    StaticVars::s_isShowShop = true;
    EXPECT_FALSE(requestUserReload(layer, reload));
    // Gives a request that was sent after all the time to reach the server before the check.
    harness.advance(0.5f);
    EXPECT_TRUE(server.requestsTo("user/reload").empty());
    EXPECT_EQ(0, calls);
    // The scene keeps its countdown running under the shop.
    EXPECT_TRUE(tickRuns());
    EXPECT_EQ(nullptr, layer->getLoadingView());
}
