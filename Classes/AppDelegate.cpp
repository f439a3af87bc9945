/*
 * Connects the host's launch, background and foreground calls to the engine. At launch the window
 * is opened first, then the notification hooks and the stored switches are put in place, and only
 * after that is the first scene built and run. The switches live in StaticVars, which the settings
 * are copied into once here; the background and foreground handlers read their flag from there
 * too.
 */
#include "Classes/AppDelegate.h"

#include "Classes/CommonLayer.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Scenes/LoadingScene.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Ties a settings key to the variable that receives its value, so a new switch needs only a new
// row in the table.
struct Switch {
    const char* key;
    bool* value;
};

const Switch kSwitches[] = {
    {"sound", &StaticVars::s_isSoundOn},
    {"effect", &StaticVars::s_isEffectOn},
    {"notification", &StaticVars::s_isNotificationOn},
    {"firsttime", &StaticVars::s_isFirstTime},
};

}  // namespace

AppDelegate::AppDelegate(std::function<void()> openWindow) : _openWindow(std::move(openWindow)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::readSwitches() {
    UserDefault* settings = UserDefault::getInstance();
    // A key that was never stored reads as true. Renaming a key therefore turns its switch back on
    // for existing players.
    for (const Switch& entry : kSwitches) *entry.value = settings->getBoolForKey(entry.key, true);
}

void AppDelegate::connectHost() {
    RequestEnvelope::setNotificationHooks({[] { VrkLibController::cancelAllLocalNotifications(); },
                                           [](const std::string& message, float seconds) {
                                               VrkLibController::addLocalNotification(message, seconds);
                                           }});
}

bool AppDelegate::applicationDidFinishLaunching() {
    if (_openWindow) _openWindow();
    connectHost();
    readSwitches();
    Director* director = Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    Scene* first = LoadingScene::scene();
    // Returning false reports a failed launch; the director has been set up by then but runs no
    // scene.
    if (!first) return false;
    director->runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    // Asked of the audio engine even with music switched off; it then has nothing to pause.
    if (StaticVars::s_isPlayingSound) SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    Director* director = Director::getInstance();
    director->startAnimation();
    Scene* running = director->getRunningScene();
    // The scene can be missing or still empty here, and its first child need not be a CommonLayer,
    // in which case nothing is reloaded.
    if (running && !running->getChildren().empty()) {
        if (auto* layer = dynamic_cast<CommonLayer*>(running->getChildren().at(0))) layer->reload();
    }
    // Tests the same flag as the pause, so music that was not playing is not resumed.
    if (StaticVars::s_isPlayingSound) SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}
