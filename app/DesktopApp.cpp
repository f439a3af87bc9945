/*
 * Runs the game as a desktop program: it sets up folders, server, picture, sound and host, then
 * drives the engine frame by frame until something ends the run. run() takes these steps in a
 * fixed order, because later ones read what earlier ones leave in _options, Config, _window and
 * _host. loop() handles events, plays one frame and then steps a script or autoplay; with a window
 * it also sleeps through stretches where nothing changes. Scripts and autoplay act on the app
 * through the callbacks that launchGame() fills in. The destructor takes the parts down again,
 * also after a failed start.
 */
#include "app/DesktopApp.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "AssetsDir.h"
#include "Classes/CommonLayer.h"
#include "Classes/Config.h"
#include "app/Autoplay.h"
#include "app/AutoplayPlan.h"
#include "app/GameLaunch.h"
#include "app/HostOverlay.h"
#include "app/OnDemandRenderer.h"
#include "app/ReceiptSender.h"
#include "app/ScriptRunner.h"
#include "bridge/VrkLibController.h"
#include "bridge/desktop/DesktopHost.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/sdl/SdlPlatformServices.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Scene.h"
#include "server/GameServer.h"

namespace {

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

engine::Node* runningScene() {
    return engine::Director::getInstance()->getRunningScene();
}

// The running scene's layer, when it is one of the game's.
CommonLayer* runningLayer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The game's layer is expected as the scene's first child; an empty scene or another kind of
    // node gives null, which callers have to check.
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<CommonLayer*>(scene->getChildren().at(0));
}

// Goes through the root node of the running layer, so the result follows that node's current place
// and scale. Without such a layer the point comes back unchanged.
engine::Vec2 designToWorld(const engine::Vec2& design) {
    CommonLayer* layer = runningLayer();
    if (!layer || !layer->getRoot()) return design;
    return layer->getRoot()->convertToWorldSpace(design);
}

}  // namespace

DesktopApp::DesktopApp(AppOptions options) : _options(std::move(options)) {}

DesktopApp::~DesktopApp() {
    shutdown();
}

// Returns the exit code: 1 when a start step fails, otherwise what loop() decides. The first
// failing step stops the chain, so error holds that step's message. Folders come first because the
// server keeps its database in the writable path and autoplay fills in the server's seed and
// config there.
int DesktopApp::run() {
    if (!_options.headlessGiven && !hasDisplay()) {
        // Nobody can see a window here: play by ourselves and leave pictures behind.
        _options.headless = true;
        // A script from the command line goes before autoplay: it still runs, only without a
        // window.
        if (_options.scriptFile.empty()) _options.autoplay = true;
    }
    std::string error;
    if (!prepareFolders(error) || !startEmbeddedServer(error) || !startVideo(error)) {
        std::fprintf(stderr, "orvanta: %s\n", error.c_str());
        return 1;
    }
    startAudio();
    startHost();
    if (!launchGame(error)) {
        std::fprintf(stderr, "orvanta: %s\n", error.c_str());
        return 1;
    }
    return loop();
}

bool DesktopApp::prepareFolders(std::string& error) {
    auto* files = engine::FileUtils::getInstance();
    if (_options.autoplay && _options.dataDir.empty()) {
        // The plan starts from a new device: a folder of its own, emptied at every start.
        _options.dataDir = files->getWritablePath() + "autoplay";
        std::error_code ignored;
        // Only the folder named just above is emptied. A data folder given on the command line
        // never gets here, so what it holds is kept.
        std::filesystem::remove_all(_options.dataDir, ignored);
    }
    if (!_options.dataDir.empty()) {
        std::string folder = _options.dataDir;
        // Later paths are made by appending a name to this one, as in "data/" + "server/", so the
        // slash has to be there.
        if (folder.back() != '/') folder += '/';
        // The comma operator sets the message first and then returns false; the same form is used
        // for the other failures here.
        if (!files->createDirectory(folder)) return error = "cannot create the data folder " + folder, false;
        files->setWritablePath(folder);
    }
    std::string assets = _options.assetsDir.empty() ? std::string(ORVANTA_ASSETS_DIR) : _options.assetsDir;
    if (!files->isDirectoryExist(assets)) return error = "no asset pack at " + assets, false;
    files->setSearchPaths({assets});
    // Has to follow setWritablePath(), so that the pictures end up inside the data folder chosen
    // above.
    if (_options.autoplay && _options.screenshotsDir.empty()) {
        _options.screenshotsDir = files->getWritablePath() + "screenshots";
    }
    if (!_options.screenshotsDir.empty() && !files->createDirectory(_options.screenshotsDir)) {
        return error = "cannot create the screenshots folder " + _options.screenshotsDir, false;
    }
    return !_options.autoplay || prepareAutoplayServer(error);
}

bool DesktopApp::prepareAutoplayServer(std::string& error) {
    // The plan is written for this seed and the testers' starting profile unless the command line says else.
    if (!_options.seed) _options.seed = autoplay::kSeed;
    // A config from the command line replaces the built-in one completely; the two are not merged.
    if (!_options.serverConfig.empty()) return true;
    auto* files = engine::FileUtils::getInstance();
    std::string path = files->getWritablePath() + "autoplay-server.json";
    if (!files->writeStringToFile(autoplay::serverConfig(), path))
        return error = "cannot write the autoplay server config " + path, false;
    _options.serverConfig = path;
    return true;
}

bool DesktopApp::startEmbeddedServer(std::string& error) {
    Config& config = Config::shared();
    // With a server address given, nothing is started and _server stays null, which shutdown()
    // allows for. The promotion address then keeps its value in Config unless it is given too.
    if (!_options.serverUrl.empty()) {
        config.gameServerBase = _options.serverUrl;
        if (!_options.promoServerUrl.empty()) config.promoServerBase = _options.promoServerUrl;
        return true;
    }
    auto* files = engine::FileUtils::getInstance();
    std::string folder = files->getWritablePath() + "server/";
    files->createDirectory(folder);
    server::ServerOptions options;
    options.dbPath = folder + "orvanta.db";
    options.seed = _options.seed;
    options.configPath = _options.serverConfig;
    _server = std::make_unique<server::GameServer>();
    // The right side is put together before the assignment, so the reason that start() left in
    // error becomes part of the new message.
    if (!_server->start(options, &error)) return error = "the embedded server did not start: " + error, false;
    engine::log("embedded server listening on %s:%d", _server->host().c_str(), _server->port());
    config.gameServerBase = _server->gameServerBase();
    config.promoServerBase =
        _options.promoServerUrl.empty() ? _server->promotionServerBase() : _options.promoServerUrl;
    return true;
}

// Tries a window first, unless headless was asked for, and falls back to an offscreen renderer.
// The fallback also sets _options.headless, which startAudio() reads afterwards.
bool DesktopApp::startVideo(std::string& error) {
    auto* director = engine::Director::getInstance();
    std::unique_ptr<engine::SdlRenderer> renderer;
    if (!_options.headless)
        renderer = engine::SdlRenderer::createWindow(_options.width, _options.height, "Orvanta");
    _window = renderer != nullptr;
    if (!renderer) {
        if (!_options.headless) engine::log("no window could be opened; running offscreen");
        _options.headless = true;
        renderer = engine::SdlRenderer::createOffscreen(_options.width, _options.height);
    }
    if (!renderer) return error = "no renderer could be created", false;
    // Uses the size the renderer really has, which may differ from the one asked for, and must run
    // before the renderer is moved away below.
    director->setWinSize(
        engine::Size(static_cast<float>(renderer->getWidth()), static_cast<float>(renderer->getHeight())));
    if (_window) {
        director->setRenderer(std::move(renderer));
        SDL_StartTextInput();
        // An answer queued from a transfer's thread wakes a resting window.
        director->getScheduler()->setWakeUp([] {
            // SDL copies the event into its queue, so a local one will do. pollEvents() ignores
            // this type; its arrival alone ends the wait in rest().
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        });
    } else {
        auto onDemand = std::make_unique<OnDemandRenderer>(std::move(renderer));
        // The director takes ownership below; this plain pointer stays behind so that
        // takeScreenshot() can switch painting on.
        _offscreen = onDemand.get();
        director->setRenderer(std::move(onDemand));
    }
    return true;
}

// Without a sound device, or with nobody to listen (headless), SDL's probing of the real drivers fills
// the terminal with their errors; its dummy driver plays into nothing quietly. A driver the user chose
// through SDL_AUDIODRIVER still wins.
void DesktopApp::startAudio() {
    // The final 0 leaves a value that is already set alone. SDL reads the variable when its audio
    // starts, so this has to come before the engine is created.
    if (_options.headless || !std::filesystem::exists("/dev/snd")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto backend = engine::createSdlAudioEngine();
    if (!backend) {
        engine::log("no audio device; sounds are recorded, not played");
        backend = std::make_unique<engine::RecordingAudioEngine>();
    }
    engine::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
}

void DesktopApp::startHost() {
    const Config& config = Config::shared();
    DesktopHost::Options options;
    options.bundleId = config.bundleId;
    options.appVersion = config.appVersion;
    // A message box waits for a person to close it. Runs by script, by autoplay or without a
    // window therefore show their messages through HostOverlay.
    options.useMessageBoxes = _window && _options.scriptFile.empty() && !_options.autoplay;
    auto host = std::make_unique<DesktopHost>(options, engine::createSdlPlatformServices());
    // Ownership goes to VrkLibController below; _host is a plain pointer for use until shutdown()
    // clears it.
    _host = host.get();
    _host->setReceiptSender(makeReceiptSender());
    if (!options.useMessageBoxes) {
        _overlay = std::make_unique<HostOverlay>(_host);
        _host->setNotificationPresenter([this](const std::string& message) {
            _overlay->showNotification(message);
            _bannerShown = true;  // ends a rest: the banner is to be drawn
        });
    }
    VrkLibController::setBackend(std::move(host));
    // Comes after setReceiptSender(), since resending needs a sender in place.
    _host->resendPendingReceipts();
}

// Launches the game before the script is read, so a bad script file still ends with a launched
// game that shutdown() has to take down. The callbacks hold this, which is why shutdown() drops
// _script and _autoplay while the app is still whole.
bool DesktopApp::launchGame(std::string& error) {
    _game = createGameApplication();
    if (!_game || !_game->applicationDidFinishLaunching()) return error = "the game did not launch", false;

    ScriptHost scriptHost;
    scriptHost.runningScene = runningScene;
    scriptHost.designToWorld = designToWorld;
    scriptHost.pressAlert = [this](const std::string& label) { return _host->pressAlertButton(label); };
    scriptHost.enterBackground = [this] { enterBackground(); };
    scriptHost.enterForeground = [this] { enterForeground(); };
    scriptHost.screenshot = [this](const std::string& path) { return takeScreenshot(path); };
    scriptHost.outputDir = _options.screenshotsDir;
    if (!_options.scriptFile.empty()) {
        _script = ScriptRunner::fromFile(scriptHost, _options.scriptFile, &error);
        if (!_script) return false;
    } else if (_options.autoplay) {
        _autoplay = std::make_unique<Autoplay>(scriptHost);
        std::printf("orvanta: screenshots go to %s\n", _options.screenshotsDir.c_str());
    }
    return true;
}

// Empties SDL's queue and returns false on a request to quit, leaving any later events unread. The
// left mouse button plays a single finger, hence touch id 0 throughout.
bool DesktopApp::pollEvents() {
    auto* director = engine::Director::getInstance();
    auto* dispatcher = director->getEventDispatcher();
    using Code = engine::EventTouch::EventCode;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Edit boxes get each event first; one they use up does not reach the game as a touch.
        if (engine::EditBox::handleSdlEvent(event)) continue;
        switch (event.type) {
            case SDL_QUIT:
                return false;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    engine::Vec2 at = director->convertToGL(engine::Vec2(event.button.x, event.button.y));
                    dispatcher->dispatchTouch(event.type == SDL_MOUSEBUTTONDOWN ? Code::BEGAN : Code::ENDED,
                                              0, at);
                }
                break;
            case SDL_MOUSEMOTION:
                // A finger reports moves only while it is down, so movement without the left
                // button held is dropped.
                if (event.motion.state & SDL_BUTTON_LMASK) {
                    dispatcher->dispatchTouch(
                        Code::MOVED, 0, director->convertToGL(engine::Vec2(event.motion.x, event.motion.y)));
                }
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) enterBackground();
                if (event.window.event == SDL_WINDOWEVENT_RESTORED) enterForeground();
                break;
            default:
                break;
        }
    }
    return true;
}

// Called for a minimized window as well as by scripts. The flag lets the game hear of each change
// once, even when both ask for it.
void DesktopApp::enterBackground() {
    if (_inBackground || !_game) return;
    _inBackground = true;
    _game->applicationDidEnterBackground();
}

void DesktopApp::enterForeground() {
    if (!_inBackground || !_game) return;
    _inBackground = false;
    _game->applicationWillEnterForeground();
}

bool DesktopApp::takeScreenshot(const std::string& path) {
    auto* director = engine::Director::getInstance();
    if (_offscreen) {
        // Offscreen frames are not painted unless asked for: paint this one as it stands.
        _offscreen->setPainting(true);
        // A step of 0 seconds draws the frame without moving game time on, so taking a picture
        // does not change how the run goes.
        director->mainLoop(0);
        _offscreen->setPainting(false);
    }
    auto* renderer = director->getRenderer();
    return renderer && renderer->saveScreenshot(path);
}

int DesktopApp::loop() {
    using Clock = std::chrono::steady_clock;
    auto* director = engine::Director::getInstance();
    // The game clock runs whole frames; the wall clock paces them, time-scale times faster.
    const float frame = engine::Director::kFrameSeconds;
    // With a time-scale of 4, a frame of 0.02 game seconds would get 0.005 seconds of real time.
    // Game steps keep their length; they just follow each other faster.
    const auto wallPerFrame = std::chrono::duration<double>(frame / _options.timeScale);
    auto next = Clock::now();
    int status = 0;
    while (true) {
        if (!pollEvents()) break;
        if (director->isEndRequested()) break;
        // In the background the game's time stands still, but the overlay and a script below still
        // get theirs, so a script can wait there and bring the game back.
        director->mainLoop(_inBackground ? 0.0f : frame);
        // A rest before this frame counts as time gone by for the app's own clocks too.
        const float gone = frame + std::exchange(_restedSeconds, 0.0f);
        if (_host) _host->showDueNotifications();
        if (_overlay) _overlay->update(gone);
        if (_script) {
            ScriptRunner::State state = _script->step(gone);
            if (state == ScriptRunner::State::kFailed) {
                std::fprintf(stderr, "orvanta: script failed at %s\n", _script->failure().c_str());
                status = 1;
                break;
            }
            if (state == ScriptRunner::State::kDone) break;
        } else if (_autoplay && !stepAutoplay(frame, status)) {
            break;
        }
        if (secondsToRest() > 0) {
            rest();
            // The time slept is no delay to catch up on, so pacing starts afresh. The next round
            // begins with the events that may have ended the rest.
            next = Clock::now();
            continue;
        }
        // Counts on from the planned time, not from now, so a frame that ran 5 ms late is made up
        // by a shorter sleep after the next one.
        next += std::chrono::duration_cast<Clock::duration>(wallPerFrame);
        auto now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else if (now - next > std::chrono::milliseconds(250)) {
            next = now;  // fell behind: do not run a burst of catch-up frames
        }
    }
    return status;
}

// Returns true while the plan is running and false once the loop should end. Only a failure
// changes status; the gallery is announced either way. It gets the plain frame time because
// secondsToRest() returns 0 under autoplay.
bool DesktopApp::stepAutoplay(float frame, int& status) {
    ScriptRunner::State state = _autoplay->step(frame);
    if (state == ScriptRunner::State::kRunning) return true;
    if (state == ScriptRunner::State::kFailed) {
        std::fprintf(stderr, "orvanta: autoplay stuck at %s\n", _autoplay->failure().c_str());
        status = 1;
    }
    std::printf("orvanta: autoplay %s; the gallery of its %d pictures is %s\n",
                state == ScriptRunner::State::kDone ? "done" : "stopped", _autoplay->screenshotsTaken(),
                _autoplay->galleryPath().c_str());
    return false;
}

// A window rests while nothing on it can change by itself and a script, if any, only waits; autoplay and
// offscreen runs go frame by frame.
double DesktopApp::secondsToRest() const {
    if (!_window || _autoplay) return 0;
    double seconds = engine::Director::getInstance()->secondsUntilChange();
    if (_script) seconds = std::min(seconds, static_cast<double>(_script->secondsUntilDue()));
    // Timers count game seconds, sleeping takes real ones: 2 seconds until a timer at a time-scale
    // of 4 are 0.5 seconds of rest.
    return seconds / _options.timeScale;
}

// Sleeps until an event arrives (input, the window, a transfer's answer queued for the engine thread) or
// the next timer falls due, instead of drawing the same frame again; the timers get the time slept. Due
// notifications are still looked at every so often.
void DesktopApp::rest() {
    using Clock = std::chrono::steady_clock;
    constexpr double kNotificationCheckSeconds = 0.25;
    auto* director = engine::Director::getInstance();
    const auto start = Clock::now();
    auto slept = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    while (true) {
        // The timers do not move during the rest, so secondsToRest() still counts from its start
        // and the time slept has to come off. With 1 second to go, two rounds of 0.25 leave 0.5.
        const double left = secondsToRest() - slept();
        if (left <= 0) break;
        const double wait = std::min(left, kNotificationCheckSeconds);
        // The null pointer leaves the event in the queue for pollEvents(). Rounding up turns 0.4
        // ms into 1 ms; rounded down, the wait would be 0 and the loop would spin.
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(wait * 1000))) == 1) break;
        // Cleared before the check, so only a banner shown by this check ends the rest. The
        // presenter set in startHost() raises it.
        _bannerShown = false;
        if (_host) _host->showDueNotifications();
        if (_bannerShown) break;
    }
    // Back to game seconds: 0.5 slept at a time-scale of 4 counts as 2. The director gets them now
    // for its timers, and loop() adds them once to the next step of the overlay and the script.
    _restedSeconds = static_cast<float>(slept() * _options.timeScale);
    director->passRestingTime(_restedSeconds);
}

// Goes from the users to what they use. Settings are flushed first; script, autoplay and overlay
// go while the host they point to is still there, and the director lets go of its scenes before
// the game object does. The server stops last, after the game that talks to it. Without a game,
// after an early failed start, the first part is skipped.
void DesktopApp::shutdown() {
    if (_game) {
        engine::UserDefault::getInstance()->flush();
        _script.reset();
        _autoplay.reset();
        _overlay.reset();
        engine::Director::getInstance()->reset();
        _game.reset();
    }
    engine::Director::getInstance()->getScheduler()->setWakeUp({});
    VrkLibController::setBackend(nullptr);
    _host = nullptr;
    if (_server) _server->stop();
    _server.reset();
}
