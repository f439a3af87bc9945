/*
 * Turns the host's calls into calls on the director and the game, gated by two flags. _launched is
 * set once, when start succeeds; _background follows pause and resume. Frames, touches and the
 * back key pass only when the game is launched and in the foreground. Before the launch, pause and
 * resume change just the flag, which start reads afterwards. _openTouches holds the fingers the
 * game was told are down, so that pause can cancel them.
 */
#include "engine/platform/ActivityLifecycle.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/render/Renderer.h"

namespace engine {

// The game object is not owned: it is never deleted here and must outlive this one.
ActivityLifecycle::ActivityLifecycle(Application* game, RendererFactory makeRenderer)
    : _game(game), _makeRenderer(std::move(makeRenderer)) {}

ActivityLifecycle::~ActivityLifecycle() = default;

bool ActivityLifecycle::start(int width, int height) {
    if (_launched) return true;  // a surface made again after a pause keeps the running game
    if (width <= 0 || height <= 0 || !_game) return false;
    std::unique_ptr<Renderer> renderer = _makeRenderer ? _makeRenderer(width, height) : nullptr;
    if (!renderer) {
        log("no renderer for a %dx%d surface", width, height);
        return false;
    }
    Director* director = Director::getInstance();
    // The renderer and window size are in place before the game launches, since it builds its
    // first scene in that call. If the launch fails, _launched stays false and the next start
    // makes a new renderer.
    director->setRenderer(std::move(renderer));
    director->setWinSize(Size(static_cast<float>(width), static_cast<float>(height)));
    if (!_game->applicationDidFinishLaunching()) {
        log("the game did not launch");
        return false;
    }
    _launched = true;
    // Paused before its surface came: the game starts in the background, its music held.
    if (_background) _game->applicationDidEnterBackground();
    return true;
}

bool ActivityLifecycle::renderFrame() {
    if (!_launched || _background) return false;
    Director::getInstance()->mainLoop(Director::kFrameSeconds);
    ++_frames;
    return true;
}

void ActivityLifecycle::dispatch(EventTouch::EventCode eventCode, int id, const Vec2& screenPoint) {
    const bool began = eventCode == EventTouch::EventCode::BEGAN;
    if (!_launched || _background) return;
    auto open = _openTouches.find(id);
    // A begin needs an unknown id and the other codes a known one. For example, began true with
    // the id found, or began false with the id missing, makes both sides equal and the event is
    // dropped.
    if (began == (open != _openTouches.end())) return;  // a second begin, or an end of nothing
    Director* director = Director::getInstance();
    director->getEventDispatcher()->dispatchTouch(eventCode, id, director->convertToGL(screenPoint));
    if (began) {
        _openTouches[id] = screenPoint;
    } else if (eventCode == EventTouch::EventCode::MOVED) {
        open->second = screenPoint;
    } else {
        _openTouches.erase(open);
    }
}

void ActivityLifecycle::touchBegan(int id, const Vec2& p) {
    dispatch(EventTouch::EventCode::BEGAN, id, p);
}
void ActivityLifecycle::touchMoved(int id, const Vec2& p) {
    dispatch(EventTouch::EventCode::MOVED, id, p);
}
void ActivityLifecycle::touchEnded(int id, const Vec2& p) {
    dispatch(EventTouch::EventCode::ENDED, id, p);
}
void ActivityLifecycle::touchCancelled(int id, const Vec2& p) {
    dispatch(EventTouch::EventCode::CANCELLED, id, p);
}

// A finger down when the game leaves would otherwise hold its button pressed until it comes back.
void ActivityLifecycle::cancelOpenTouches() {
    // The map is emptied before anything is sent, so the loop walks a local copy that handlers
    // cannot reach.
    std::unordered_map<int, Vec2> open;
    open.swap(_openTouches);
    Director* director = Director::getInstance();
    for (const auto& [id, point] : open) {
        director->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::CANCELLED, id,
                                                      director->convertToGL(point));
    }
}

void ActivityLifecycle::pause() {
    if (_background) return;
    // Cancelled before the game hears that it goes to the background, so its touch handlers have
    // let go by then.
    if (_launched) cancelOpenTouches();
    _background = true;
    if (_launched) _game->applicationDidEnterBackground();
}

void ActivityLifecycle::resume() {
    if (!_background) return;
    _background = false;
    if (_launched) _game->applicationWillEnterForeground();
}

bool ActivityLifecycle::keyBack() {
    if (!_launched || _background || !_backKey) return false;
    return _backKey();
}

}  // namespace engine
