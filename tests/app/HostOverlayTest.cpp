// Without system dialogs the desktop host shows alerts and notifications inside the game.
#include <gtest/gtest.h>

#include "app/HostOverlay.h"
#include "app/driver/SceneDriver.h"
#include "bridge/CallbackHandles.h"
#include "bridge/VrkLibController.h"
#include "bridge/desktop/DesktopHost.h"
#include "engine/core/Director.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Director;

// Each pass hands mainLoop the fixed frame length instead of measured time, so a count of frames
// stands for the same stretch of game time on every run.
void frames(int count) {
    for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(Director::kFrameSeconds);
}

class HostOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->setWinSize(engine::Size(960, 640));
        Director::getInstance()->runWithScene(engine::Scene::create());
        frames(1);
        auto backend =
            std::make_unique<DesktopHost>(DesktopHost::Options{"com.kestrum.orvanta", "1.0.0", false});
        // The raw pointer has to be taken before the move, because backend is empty afterwards.
        // The controller holds the object from then on, and host is only a borrowed view of it.
        host = backend.get();
        VrkLibController::setBackend(std::move(backend));
        overlay = std::make_unique<HostOverlay>(host);
    }
    void TearDown() override {
        // The overlay was built on the raw host pointer, so it goes before the backend is taken
        // from the controller.
        overlay.reset();
        VrkLibController::setBackend(nullptr);
        Director::getInstance()->reset();
        CallbackHandles::reset();
    }
    // The overlay is updated before the engine's frame, so whatever an update puts into the scene
    // goes through a frame in the same round.
    void step(int count = 2) {
        for (int i = 0; i < count; ++i) {
            overlay->update(Director::kFrameSeconds);
            frames(1);
        }
    }
    // Looked up on each call, so a search made after replaceScene runs on the scene that is
    // running then.
    engine::Node* scene() { return Director::getInstance()->getRunningScene(); }

    DesktopHost* host = nullptr;
    std::unique_ptr<HostOverlay> overlay;
};

}  // namespace

TEST_F(HostOverlayTest, AnAlertShowsAsADialogWhoseButtonAnswersItOnce) {
    int updates = 0, laters = 0;
    VrkLibController::showAlert(
        "Update", "A new version is out", "Update", [&] { ++updates; }, "Later", [&] { ++laters; });
    step();
    ASSERT_NE(SceneDriver::frontMostWithText(scene(), "A new version is out"), nullptr);
    engine::Node* later = SceneDriver::frontMostWithText(scene(), "Later");
    ASSERT_NE(later, nullptr);
    SceneDriver::tapNode(later);
    step();
    EXPECT_EQ(laters, 1);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(SceneDriver::frontMostWithText(scene(), "Later"), nullptr) << "the dialog is gone";
    EXPECT_TRUE(host->pendingAlerts().empty());
    // Answering with one button has to release the callbacks of both, including the one for
    // "Update" that was not pressed.
    EXPECT_EQ(CallbackHandles::liveCount(), 0u);
}

TEST_F(HostOverlayTest, ASingleButtonAlertFollowsTheSceneAndTheScriptCanPressIt) {
    int oks = 0;
    VrkLibController::showAlert("", "Under maintenance", "", nullptr, "OK", [&] { ++oks; });
    step();
    Director::getInstance()->replaceScene(engine::Scene::create());
    step(3);
    ASSERT_NE(SceneDriver::frontMostWithText(scene(), "Under maintenance"), nullptr)
        << "shown on the new scene";
    // Answers by the button's text through the host, without a touch, and the dialog on screen has
    // to go away just as after a tap.
    EXPECT_TRUE(host->pressAlertButton("OK"));
    step();
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(SceneDriver::frontMostWithText(scene(), "Under maintenance"), nullptr);
}

TEST_F(HostOverlayTest, ADueNotificationShowsAsABannerForAWhile) {
    // With 0 as the second argument the notification is already due when showDueNotifications is
    // called below.
    VrkLibController::addLocalNotification("Energy is Full Now! Come and Enjoy Journey", 0);
    // The lambda reads overlay when it is called, so the host may present notifications this way
    // only while the fixture's overlay exists.
    host->setNotificationPresenter(
        [this](const std::string& message) { overlay->showNotification(message); });
    host->showDueNotifications();
    step();
    EXPECT_NE(SceneDriver::frontMostWithText(scene(), "Energy is Full Now! Come and Enjoy Journey"), nullptr);
    EXPECT_TRUE(host->scheduledNotifications().empty());
    // After the first two rounds the banner must be up; 240 more rounds of update and frame must
    // be enough to take it down.
    step(4 * 60);
    EXPECT_EQ(SceneDriver::frontMostWithText(scene(), "Energy is Full Now! Come and Enjoy Journey"), nullptr);
}
