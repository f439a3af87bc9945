// The login against the reference server: a new device names its player and sees the story; the same
// device is then known at its next start.
#include <gtest/gtest.h>

#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/Config.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/IntroScene.h"
#include "Classes/Scenes/LoadingScene.h"
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/StaticVars.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "libs/LxLib/ui/LxButton.h"
#include "server/GameServer.h"
#include "tests/login/LoginStage.h"

TEST(LoginEndToEnd, ANewDeviceNamesItsPlayerSeesTheStoryAndIsKnownAtItsNextStart) {
    LoginStage stage;
    server::GameServer game;
    server::ServerOptions options;
    // The database lies in the stage's data folder, and the one server runs through both starts,
    // so the player made in the first is there for the second.
    options.dbPath = stage.dataDir + "server.db";
    options.seed = 7;
    std::string error;
    ASSERT_TRUE(game.start(options, &error)) << error;
    // The addresses are known only once the server has started, and they have to be in place
    // before the loading scene sends its first request.
    Config::shared().gameServerBase = game.gameServerBase();
    Config::shared().promoServerBase = game.promotionServerBase();

    LoadingScene* loading = stage.startLoading();
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(stage.harness.waitFor([&] { return loading->getNameBox() != nullptr; }, 10.0f));
    stage.harness.advance(0.7f);
    stage.harness.tap(loading->getNameBox());
    ASSERT_NE(engine::EditBox::getFocused(), nullptr);
    engine::EditBox::getFocused()->insertText("green mage");
    engine::Node* popup = stage.harness.find(std::to_string(LoadingScene::kNamePopupTag));
    ASSERT_NE(popup, nullptr);
    // The search is limited to the name popup, so an "OK" elsewhere in the scene cannot be tapped
    // by mistake.
    ASSERT_TRUE(stage.harness.tap(stage.harness.findLabel("OK", popup)));

    ASSERT_TRUE(stage.waitForScene<IntroScene>(10.0f));
    ASSERT_NE(StaticVars::s_userPacket, nullptr);
    EXPECT_EQ(StaticVars::s_userPacket->user_name, "green mage");
    // Copied out as a number, because the packet it comes from does not outlast the reset below.
    const int userId = StaticVars::s_userPacket->user_id;
    EXPECT_GT(userId, 0);
    auto* intro = stage.settled<IntroScene>();
    ASSERT_TRUE(stage.harness.tap(intro->getSkipButton()));
    ASSERT_TRUE(stage.waitForScene<LobbyScene>(10.0f));
    stage.settle();

    // The next start on this device reads the story as seen and logs the named player in again.
    StaticVars::reset();
    // Reads the switches from the stored settings as a launch does; the false checked next was
    // stored on the way from the story to the lobby.
    AppDelegate::readSwitches();
    EXPECT_FALSE(StaticVars::s_isFirstTime);
    stage.harness.runScene(LoadingScene::scene());
    ASSERT_TRUE(stage.harness.waitFor([] { return StaticVars::s_userPacket != nullptr; }, 10.0f));
    EXPECT_EQ(StaticVars::s_userPacket->user_id, userId);
    EXPECT_EQ(StaticVars::s_userPacket->user_name, "green mage");
    // Settling comes before the stop, so that requests still under way find their server.
    stage.settle();
    game.stop();
}
