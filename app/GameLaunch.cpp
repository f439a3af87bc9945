#include "app/GameLaunch.h"

#include "Classes/AppDelegate.h"
#include "Classes/Scenes/LoadingScene.h"
#include "engine/core/Director.h"

std::unique_ptr<engine::Application> createGameApplication() {
    // Leaving the game (the maintenance notice's OK) ends the loop, so the settings are flushed and the
    // embedded server shuts down cleanly.
    LoadingScene::setQuitHandler([] { engine::Director::getInstance()->end(); });
    // The window already exists when the game launches.
    return std::make_unique<AppDelegate>();
}
