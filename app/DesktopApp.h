#pragma once

#include <memory>
#include <string>

#include "app/AppOptions.h"

class Autoplay;
class HostOverlay;
class OnDemandRenderer;
class DesktopHost;
class ScriptRunner;
namespace engine {
class Application;
}
namespace server {
class GameServer;
}

// The orvanta desktop program: the embedded reference server, the window or the offscreen frame,
// the game's host, the clock, input, and the script runner or autoplay on top.
class DesktopApp {
public:
    explicit DesktopApp(AppOptions options);
    ~DesktopApp();

    // Sets everything up and plays until the window closes, the script ends or autoplay stops.
    // The process exit status: 0, or 1 with a message on standard error.
    int run();

private:
    bool prepareFolders(std::string& error);
    // The plan's seed and server config, unless the command line gave them.
    bool prepareAutoplayServer(std::string& error);
    // False once the autoplay ended, with `status` 1 when it got stuck.
    bool stepAutoplay(float frame, int& status);
    bool startEmbeddedServer(std::string& error);
    bool startVideo(std::string& error);
    void startAudio();
    void startHost();
    bool launchGame(std::string& error);
    bool pollEvents();  // false when the player closed the window
    void enterBackground();
    void enterForeground();
    bool takeScreenshot(const std::string& path);
    int loop();
    double secondsToRest() const;
    void rest();
    void shutdown();

    AppOptions _options;
    bool _window = false;
    bool _inBackground = false;
    float _restedSeconds = 0;
    bool _bannerShown = false;  // game seconds the last rest lasted, not yet given to the app's clocks
    std::unique_ptr<server::GameServer> _server;
    DesktopHost* _host = nullptr;            // owned by the bridge
    OnDemandRenderer* _offscreen = nullptr;  // owned by the director; null with a window
    std::unique_ptr<engine::Application> _game;
    std::unique_ptr<ScriptRunner> _script;
    std::unique_ptr<Autoplay> _autoplay;
    std::unique_ptr<HostOverlay> _overlay;  // without system dialogs: alerts and notifications in the game
};
