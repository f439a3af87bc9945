#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Scene.h"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;  // until the window closes
};

// False, with a log line, for an option we do not know.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            options.frames = std::strtol(argv[++i], nullptr, 10);
        } else {
            engine::log("orvanta: unknown option %s", arg.c_str());
            return false;
        }
    }
    return true;
}

// Mouse input arrives as touch 0, in world points.
bool pollWindowEvents() {
    engine::Director* director = engine::Director::getInstance();
    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        using Code = engine::EventTouch::EventCode;
        switch (event.type) {
            case SDL_QUIT:
                return false;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                engine::Vec2 at = director->convertToGL(engine::Vec2(event.button.x, event.button.y));
                dispatcher->dispatchTouch(event.type == SDL_MOUSEBUTTONDOWN ? Code::BEGAN : Code::ENDED, 0,
                                          at);
                break;
            }
            case SDL_MOUSEMOTION:
                if (event.motion.state & SDL_BUTTON_LMASK) {
                    engine::Vec2 at = director->convertToGL(engine::Vec2(event.motion.x, event.motion.y));
                    dispatcher->dispatchTouch(Code::MOVED, 0, at);
                }
                break;
            default:
                break;
        }
    }
    return true;
}

// Runs frames on the real clock, one per animation interval.
void runRealClock(long frames, bool window) {
    engine::Director* director = engine::Director::getInstance();
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        if (window && !pollWindowEvents()) break;
        if (director->isEndRequested()) break;
        Clock::time_point now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        director->mainLoop(dt);
        auto interval = std::chrono::duration<double>(director->getAnimationInterval());
        std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(interval));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;
    engine::Director* director = engine::Director::getInstance();

    bool window = false;
    if (!options.headless && SDL_Init(SDL_INIT_VIDEO) == 0) {
        auto renderer = engine::SdlRenderer::createWindow();
        if (renderer) {
            director->setWinSize(engine::Size(renderer->getWidth(), renderer->getHeight()));
            director->setRenderer(std::move(renderer));
            window = true;
        }
    }
    if (!window) director->setRenderer(engine::createHeadlessRenderer());

    engine::log("Orvanta");
    director->runWithScene(engine::Scene::create());
    long frames = options.frames >= 0 ? options.frames : (window ? -1 : 3);
    runRealClock(frames, window);
    director->reset();
    if (window) SDL_Quit();
    return 0;
}
