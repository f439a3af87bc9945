/*
 * Drives the scene stack and the frame loop. Scene calls change the stack and note the waiting
 * scene in _nextScene; drawScene makes the switch through setNextScene before and after the
 * updates, so a timer or action can ask for a change without its scene being torn down under it.
 * The stack and _runningScene each hold a reference, while _nextScene is a bare pointer relying on
 * the stack's. After drawing, mainLoop drains the autorelease pool.
 */
#include "engine/core/Director.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/action/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TransitionScene.h"
#include "engine/render/TextureCache.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/LabelFontAtlas.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {
const Size kDefaultWinSize(960, 640);
}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes may outlive static destruction order.
    static Director* s_director = new Director();
    return s_director;
}

Director::Director() : _winSize(kDefaultWinSize) {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _eventDispatcher = new EventDispatcher();
    _renderer = createHeadlessRenderer();
}

TextureCache* Director::getTextureCache() const {
    return TextureCache::getInstance();
}

// ---- scenes

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logLine("Director::runWithScene: no scene");
        return;
    }
    if (_runningScene || !_scenesStack.empty()) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logLine("Director::replaceScene: no scene");
        return;
    }
    if (_scenesStack.empty()) {
        runWithScene(scene);
        return;
    }
    // The scene leaving has lost its place on the stack, so setNextScene sends it cleanup() too.
    _sendCleanupToScene = true;
    // A running scene loses its stack reference here but lives on through _runningScene until the
    // switch.
    _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logLine("Director::pushScene: no scene");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::popScene() {
    if (_scenesStack.empty()) return;
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        // With no scene to go back to, the app is asked to quit and no switch is queued.
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
}

void Director::setNextScene() {
    // Holds the scene through the switch, as _runningScene is released below before the new one is
    // retained.
    RefPtr<Scene> next(_nextScene);
    // Cleared before the callbacks, so a change asked for in onEnter() stays waiting for the next
    // check.
    _nextScene = nullptr;
    // Another scene replaces a transition still under way: let the transition end first.
    auto* runningTransition = dynamic_cast<TransitionScene*>(_runningScene);
    if (runningTransition && next.get() != runningTransition->getInScene()) finishRunningTransition();

    // Looked up again because finishing a transition puts its incoming scene into _runningScene.
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
    auto* newTransition = dynamic_cast<TransitionScene*>(next.get());
    if (newTransition) {
        // A transition receives the outgoing scene instead of that scene being exited and cleaned
        // up here.
        newTransition->setOutScene(_runningScene);
    } else if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
    }
    // Stays set across both switches a frame can make, until mainLoop reads it.
    _sceneLeft = _sceneLeft || (_runningScene && !newTransition);
    if (_runningScene) _runningScene->release();
    _runningScene = next.get();
    _runningScene->retain();
    // When a transition gives way to its own incoming scene, no enter calls are sent from here.
    if (!runningIsTransition) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void Director::finishRunningTransition() {
    auto* transition = dynamic_cast<TransitionScene*>(_runningScene);
    if (!transition) return;
    // Saved because the switch below uses both fields for itself; reset() can come here while
    // another scene is waiting.
    Scene* pending = _nextScene;
    bool pendingCleanup = _sendCleanupToScene;
    transition->_finished = true;
    transition->_isSendCleanupToScene = true;
    _nextScene = transition->getInScene();
    _sendCleanupToScene = true;
    // The next scene is now the transition's own incoming scene, so the check in setNextScene does
    // not lead back here.
    setNextScene();
    _nextScene = pending;
    _sendCleanupToScene = pendingCleanup;
}

// ---- window and loop settings

void Director::setWinSize(const Size& size) {
    if (size.width > 0 && size.height > 0) _winSize = size;
}

Vec2 Director::convertToGL(const Vec2& windowPoint) const {
    // Flips y against the window height: at 640 high, 100 from the top becomes 540 from the
    // bottom. convertToUI is the same flip, so the two undo each other.
    return Vec2(windowPoint.x, _winSize.height - windowPoint.y);
}

Vec2 Director::convertToUI(const Vec2& worldPoint) const {
    return Vec2(worldPoint.x, _winSize.height - worldPoint.y);
}

void Director::setAnimationInterval(double interval) {
    if (interval > 0) _animationInterval = interval;
}

void Director::stopAnimation() {
    _animating = false;
}

void Director::startAnimation() {
    _animating = true;
}

void Director::pause() {
    _paused = true;
}

void Director::resume() {
    _paused = false;
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    // drawScene uses _renderer without a check, so null is turned into a headless one.
    _renderer = renderer ? std::move(renderer) : createHeadlessRenderer();
}

// ---- frames

void Director::mainLoop(float dt) {
    if (!_animating) return;
    drawScene(dt);
    // Drained before the picture check below, so references the pool held are gone by then.
    AutoreleasePool::current().clear();
    // The pictures only the scene gone showed cost nothing until a scene shows them again.
    if (std::exchange(_sceneLeft, false))
        TextureCache::getInstance()->releaseUnusedPixels(
            SpriteFrameCache::getInstance()->countIdleFrameHolds());
}

void Director::drawScene(float dt) {
    _deltaTime = dt;
    if (_nextScene) setNextScene();
    if (!_paused) {
        _scheduler->update(dt);
        // The scale is read after the scheduler's update, so a timer that changes it affects the
        // actions of the same frame: at scale 2, 1/60 s becomes 1/30 s.
        _actionManager->update(dt * _scheduler->getTimeScale());
    }
    if (_nextScene) setNextScene();
    _renderer->beginFrame(_clearColor);
    if (_runningScene) _runningScene->visit(_renderer.get(), AffineTransform::IDENTITY, 0);
    _renderer->endFrame();
    ++_totalFrames;
}

float Director::secondsUntilChange() const {
    const float never = std::numeric_limits<float>::infinity();
    // Tested first, since a stopped mainLoop does nothing even when a scene is waiting.
    if (!_animating) return never;
    // Ahead of the pause test, because paused frames still switch scenes.
    if (_nextScene) return 0;
    if (_paused) return _scheduler->getPendingFunctionCount() > 0 ? 0 : never;
    if (_actionManager->hasActiveActions()) return 0;
    return _scheduler->secondsUntilDue();
}

void Director::passRestingTime(float seconds) {
    // Written as !(seconds > 0) so that NaN is turned away as well.
    if (!_animating || _paused || !(seconds > 0)) return;
    _scheduler->update(seconds);
    // No frame follows to drain what the timers autoreleased, so it happens here.
    AutoreleasePool::current().clear();
}

int Director::advance(float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return 0;
    _virtualClockRemainder += seconds;
    // The slack keeps 0.5 s at 30 frames when float seconds round just below.
    int frames = static_cast<int>(std::floor(_virtualClockRemainder * 60.0 + 1e-4));
    // Two calls with 0.01: the first makes 0.6 frames, runs none and keeps 0.01; the second makes
    // 1.2, runs one and keeps about 0.0033. The max stops the slack from leaving a negative rest.
    _virtualClockRemainder = std::max(0.0, _virtualClockRemainder - frames / 60.0);
    for (int i = 0; i < frames; ++i) mainLoop(kFrameSeconds);
    return frames;
}

// ---- reset

void Director::exitAndCleanup(Scene* scene, bool cleanup) {
    // Exit calls go only to a scene that reports itself running; one already off the stage just
    // gets its cleanup.
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    if (cleanup) scene->cleanup();
}

void Director::reset() {
    // Comes first, so that the transition is exited and its incoming scene is the one torn down
    // below.
    finishRunningTransition();
    if (_runningScene) {
        exitAndCleanup(_runningScene, true);
        _runningScene->release();
        _runningScene = nullptr;
    }
    for (Scene* scene : _scenesStack) exitAndCleanup(scene, true);
    _scenesStack.clear();
    // A bare pointer whose stack reference has just gone, so it must not survive the clearing.
    _nextScene = nullptr;
    _sendCleanupToScene = false;

    _scheduler->unscheduleAll();
    _scheduler->removeAllFunctionsToBePerformedInEngineThread();
    _scheduler->setTimeScale(1);
    _actionManager->removeAllActions();
    _eventDispatcher->removeAllEventListeners();
    _eventDispatcher->setEnabled(true);
    // Emptied before the caches, so references held only by the pool are given up first.
    AutoreleasePool::current().clear();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    FontAtlasCache::purge();
    AnimationCache::destroyInstance();

    // These values repeat the starting values of the constructor and header; keep them in step.
    _winSize = kDefaultWinSize;
    _animationInterval = 1.0 / 60.0;
    _animating = true;
    _paused = false;
    _displayStats = false;
    _endRequested = false;
    _clearColor = Color4B(0, 0, 0, 255);
    _renderer = createHeadlessRenderer();
    _totalFrames = 0;
    _deltaTime = 0;
    _virtualClockRemainder = 0;
}

}  // namespace engine
