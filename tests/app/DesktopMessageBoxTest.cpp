// With a window the desktop host asks the platform for message boxes and links: which button the
// player pressed decides which of the game's callbacks runs, and a box that cannot show leaves the
// alert for the script runner instead of losing it.
#include <gtest/gtest.h>

#include <optional>

#include "bridge/CallbackHandles.h"
#include "bridge/VrkLibController.h"
#include "bridge/desktop/DesktopHost.h"
#include "engine/core/Director.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/headless/HeadlessPlatformServices.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Director;

// A player at the system's dialogs: presses the button at `press` (none: no box can be shown) and
// remembers what was shown.
class PressingPlatform : public engine::PlatformServices {
public:
    // The index counts the buttons of the box from 0.
    explicit PressingPlatform(std::optional<size_t> press) : _press(press) {}
    std::optional<size_t> showMessageBox(const std::string&, const std::string&,
                                         const std::vector<std::string>& buttons) override {
        // Kept so that the test can check both the labels and their order.
        shownButtons = buttons;
        return _press;
    }
    // Reports success without opening anything.
    bool openUrl(const std::string& url) override {
        openedUrl = url;
        return true;
    }

    std::vector<std::string> shownButtons;
    std::string openedUrl;

private:
    std::optional<size_t> _press;
};

// One alert and its expected outcome. An empty firstLabel means a box with a single button, and
// press counts the buttons actually shown: 0 is "YES" in a box of two but "NO" when it stands
// alone. The call counts are those seen before a pending alert is answered by hand.
struct BoxCase {
    const char* name;
    std::string firstLabel;
    std::optional<size_t> press;
    std::vector<std::string> expectedButtons;
    int firstCalls, secondCalls;
    bool leftPending;
};
// GoogleTest picks this up by its name and signature and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs each case on a fresh engine with a host of its own. The Director, the backend and the
// callback handles are global, so whatever a case left in them would reach the next one.
class DesktopMessageBox : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->runWithScene(engine::Scene::create());
        frames(1);
    }
    void TearDown() override {
        VrkLibController::setBackend(nullptr);
        Director::getInstance()->reset();
        CallbackHandles::reset();
    }
    // Each step passes the same frame time, so the amount of game time does not depend on the
    // speed of the machine.
    static void frames(int count) {
        for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(Director::kFrameSeconds);
    }
    // Hands the host over to VrkLibController and returns a plain pointer to it, taken before the
    // move. The pointer does not own the host and must not be used once the backend has been
    // replaced.
    static DesktopHost* install(std::unique_ptr<engine::PlatformServices> platform) {
        auto host = std::make_unique<DesktopHost>(DesktopHost::Options{"com.kestrum.orvanta", "1.0.0", true},
                                                  std::move(platform));
        DesktopHost* raw = host.get();
        VrkLibController::setBackend(std::move(host));
        return raw;
    }
};

}  // namespace

TEST_P(DesktopMessageBox, ThePressedButtonRunsItsCallbackOnceAndTheOtherIsDropped) {
    const BoxCase& c = GetParam();
    auto platform = std::make_unique<PressingPlatform>(c.press);
    // Taken before the platform is moved into the host, as the test still reads what was shown.
    PressingPlatform* player = platform.get();
    DesktopHost* host = install(std::move(platform));

    int first = 0, second = 0;
    std::function<void()> firstCallback;
    // Without a label there is no first button, so the callback stays an empty function.
    if (!c.firstLabel.empty()) firstCallback = [&] { ++first; };
    VrkLibController::showAlert("Warning", "Leave the battle?", c.firstLabel, firstCallback, "NO",
                                [&] { ++second; });
    // The outcome is checked only after these frames; the test does not expect showAlert to have
    // run a callback by the time it returns.
    frames(2);

    EXPECT_EQ(player->shownButtons, c.expectedButtons);
    EXPECT_EQ(first, c.firstCalls);
    EXPECT_EQ(second, c.secondCalls);
    EXPECT_EQ(host->pendingAlerts().size(), c.leftPending ? 1u : 0u);
    // Only the case where no box can show gets here: neither callback has run yet, and pressing
    // "NO" by its label takes second from 0 to 1.
    if (c.leftPending) {
        ASSERT_TRUE(host->pressAlertButton("NO"));
        frames(2);
        EXPECT_EQ(second, 1);
    }
    // The callback that was not chosen must be released too: after "YES" the handle for "NO" may
    // not stay behind.
    EXPECT_EQ(CallbackHandles::liveCount(), 0u);
}

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Buttons, DesktopMessageBox,
    ::testing::Values(BoxCase{"FirstOfTwo", "YES", 0, {"YES", "NO"}, 1, 0, false},
                      BoxCase{"SecondOfTwo", "YES", 1, {"YES", "NO"}, 0, 1, false},
                      BoxCase{"TheOnlyButton", "", 0, {"NO"}, 0, 1, false},
                      BoxCase{"NoBoxCanShow", "YES", std::nullopt, {"YES", "NO"}, 0, 0, true}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// Does not use the fixture, so it prepares the engine itself and clears the same global state at
// the end.
TEST(DesktopHeadless, WithoutADisplayAlertsWaitForTheScriptAndLinksAreOnlyRecorded) {
    Director::getInstance()->reset();
    Director::getInstance()->runWithScene(engine::Scene::create());
    auto owned = std::make_unique<DesktopHost>(DesktopHost::Options{"com.kestrum.orvanta", "1.0.0", true},
                                               engine::createHeadlessPlatformServices());
    DesktopHost* host = owned.get();
    VrkLibController::setBackend(std::move(owned));

    int oks = 0;
    VrkLibController::showAlert("", "Under maintenance", "", nullptr, "OK", [&] { ++oks; });
    VrkLibController::openURL("https://example.com/orvanta", false);
    Director::getInstance()->mainLoop(Director::kFrameSeconds);
    // A frame has passed and the alert is still waiting, so the headless platform did not answer
    // it.
    ASSERT_EQ(host->pendingAlerts().size(), 1u);
    EXPECT_EQ(host->openedUrls(), std::vector<std::string>{"https://example.com/orvanta"});

    // The button is found by its label, and the callback is counted after one more frame.
    EXPECT_TRUE(host->pressAlertButton("OK"));
    Director::getInstance()->mainLoop(Director::kFrameSeconds);
    EXPECT_EQ(oks, 1);

    VrkLibController::setBackend(nullptr);
    Director::getInstance()->reset();
    CallbackHandles::reset();
}

// Calls the host directly, without the controller or an engine scene. The platform's missing
// button does not matter here, as no alert is shown. The link must reach the platform and also be
// kept in the host's own list.
TEST(DesktopLinks, ALinkGoesToThePlatformsBrowser) {
    auto platform = std::make_unique<PressingPlatform>(std::nullopt);
    PressingPlatform* system = platform.get();
    DesktopHost host(DesktopHost::Options{"com.kestrum.orvanta", "1.0.0", true}, std::move(platform));
    host.openUrl("https://example.com/support", false);
    EXPECT_EQ(system->openedUrl, "https://example.com/support");
    EXPECT_EQ(host.openedUrls(), std::vector<std::string>{"https://example.com/support"});
}
