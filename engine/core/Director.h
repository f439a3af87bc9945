#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Vector.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// Runs the scenes one frame at a time. The app drives it with the real clock through mainLoop(dt);
// tests and scripts use advance(seconds), a virtual clock of whole 1/60 s frames. Engine thread only.
class Director {
public:
    static Director* getInstance();

    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    // A scene change asked for between frames takes effect at the start of the next frame; one asked for by
    // a timer, action or update takes effect before that frame draws.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // The pushed scene runs above the current one, which leaves the stage without cleanup until popScene.
    void pushScene(Scene* scene);
    void popScene();
    // The running scene; a transition while one runs; null before the first frame after runWithScene.
    Scene* getRunningScene() const { return _runningScene; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    bool isSceneChangePending() const { return _nextScene != nullptr; }

    // Window size in points; the world is as large as the window.
    const Size& getWinSize() const { return _winSize; }
    void setWinSize(const Size& size);
    Size getVisibleSize() const { return _winSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    // One point is one window pixel.
    float getContentScaleFactor() const { return 1.0f; }
    // Window coordinates (y down from the top) to world points (y up) and back.
    Vec2 convertToGL(const Vec2& windowPoint) const;
    Vec2 convertToUI(const Vec2& worldPoint) const;

    void setAnimationInterval(double interval);
    double getAnimationInterval() const { return _animationInterval; }
    // While stopped, frames do nothing at all: no queued functions, timers, actions, drawing or draining.
    void stopAnimation();
    void startAnimation();
    bool isAnimationRunning() const { return _animating; }
    // While paused, frames still draw but timers, actions and queued functions wait.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }
    void setClearColor(const Color4B& color) { _clearColor = color; }

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    // The process-wide TextureCache::getInstance().
    TextureCache* getTextureCache() const;
    Renderer* getRenderer() const { return _renderer.get(); }
    // Null restores a headless renderer.
    void setRenderer(std::unique_ptr<Renderer> renderer);

    // One frame of dt seconds: a pending scene change, then the scheduler (queued functions, updates,
    // timers), the actions, a scene change they asked for, visit and draw, and the autorelease pool is
    // drained.
    void mainLoop(float dt);
    // Runs as many whole 1/60 s frames as fit in the time given plus what earlier calls left over;
    // returns the number of frames run.
    int advance(float seconds);
    // Frame time until what is shown can change by itself: 0 while a scene change waits, an action, update
    // or queued function runs; the time to the next timer otherwise; infinity when only input (or another
    // thread's queued function) can change it. An app may sleep that long instead of drawing the same frame.
    float secondsUntilChange() const;
    // Hands the time an app slept to the timers (which may fall due and change the scene) without a frame.
    void passRestingTime(float seconds);
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }

    // Asks the app to quit after the current frame.
    void end() { _endRequested = true; }
    bool isEndRequested() const { return _endRequested; }

    // Tears down every scene and all engine state (timers, actions, listeners, queued functions, pool,
    // cached textures and sprite frames, window size and intervals) and installs a fresh headless renderer,
    // so the next test starts clean.
    void reset();

private:
    Director();
    ~Director() = delete;

    void setNextScene();
    void finishRunningTransition();
    void drawScene(float dt);
    void exitAndCleanup(Scene* scene, bool cleanup);

    Size _winSize;
    double _animationInterval = 1.0 / 60.0;
    bool _animating = true;
    bool _paused = false;
    bool _displayStats = false;
    bool _endRequested = false;
    Color4B _clearColor{0, 0, 0, 255};

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    std::unique_ptr<Renderer> _renderer;

    Vector<Scene*> _scenesStack;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    bool _sceneLeft = false;  // a scene went this frame: its pictures' pixels go after it

    unsigned int _totalFrames = 0;
    float _deltaTime = 0;
    double _virtualClockRemainder = 0;
};

}  // namespace engine
