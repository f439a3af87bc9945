#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/core/Event.h"

namespace engine {

class Application;
class Renderer;

// The engine's side of a phone activity's life. The host's render thread calls every operation, one at a
// time (touches and lifecycle changes are queued to that thread by the host, as a GL view does):
//   start      the surface exists: the first time, the renderer is made and the game launches
//   renderFrame one frame of 1/60 s of game time; nothing before the start or while in the background
//   touches    screen pixels, y down, each with the pointer id the host gives it
//   pause / resume  the game goes to the background and comes back; repeats are ignored
//   keyBack    the back key; false when nobody took it (the host then does its own)
class ActivityLifecycle {
public:
    using RendererFactory = std::function<std::unique_ptr<Renderer>(int width, int height)>;

    ActivityLifecycle(Application* game, RendererFactory makeRenderer);
    ~ActivityLifecycle();

    // False when no renderer could be made for the size or the game did not launch; the host may try again.
    bool start(int width, int height);
    // True when a frame ran.
    bool renderFrame();

    void touchBegan(int id, const Vec2& screenPoint);
    void touchMoved(int id, const Vec2& screenPoint);
    void touchEnded(int id, const Vec2& screenPoint);
    void touchCancelled(int id, const Vec2& screenPoint);

    void pause();
    void resume();

    bool keyBack();
    void setBackKeyHandler(std::function<bool()> handler) { _backKey = std::move(handler); }

    bool isLaunched() const { return _launched; }
    bool isInBackground() const { return _background; }
    unsigned framesRendered() const { return _frames; }

private:
    // The touch goes to the game only while it runs in the foreground, and moves, ends and cancels only
    // for a pointer that began there.
    void dispatch(EventTouch::EventCode code, int id, const Vec2& screenPoint);
    void cancelOpenTouches();

    Application* _game;
    RendererFactory _makeRenderer;
    bool _launched = false;
    bool _background = false;
    unsigned _frames = 0;
    std::unordered_map<int, Vec2> _openTouches;  // pointer id -> last screen point
    std::function<bool()> _backKey;
};

}  // namespace engine
