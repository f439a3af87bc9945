#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class HeadlessRenderer;
class Label;
class Node;
class RecordingAudioEngine;
class Scene;
}  // namespace engine

class Config;
class PopupView;
class ScriptedHost;
class StubServer;

// What a test drives a scene with: the director on the virtual clock with the headless renderer, the
// recording audio backend, the scripted host, touches, node lookups and waits. One per test; the
// destructor tears the engine and the game state down again.
class SceneHarness {
public:
    explicit SceneHarness(const engine::Size& window = engine::Size(960, 640));
    ~SceneHarness();
    SceneHarness(const SceneHarness&) = delete;
    SceneHarness& operator=(const SceneHarness&) = delete;

    // The placeholder pack's folder, and its shared sheets ("common.plist" ... "ani2.plist") loaded.
    static std::string assetDir();
    static bool loadCommonSheets();

    void setWindowSize(const engine::Size& window);
    // Points the game and promotion server bases at the stub for this test.
    void useServer(const StubServer& server);
    engine::HeadlessRenderer* renderer() const;
    engine::RecordingAudioEngine* audio() const { return _audio; }
    ScriptedHost* host() const { return _host; }

    // Runs the scene (first or replacing) and one frame, so it is on the stage.
    void runScene(engine::Scene* scene);
    engine::Scene* runningScene() const;
    // Whole 1/60 s frames on the virtual clock, which also drives the scroll views' touch times.
    void advance(float seconds);
    void frame();
    int64_t nowMs() const { return _nowMs; }

    // Touches in world points; each returns whether a listener claimed or held the touch.
    bool touchDown(const engine::Vec2& point, int id = 0);
    bool touchMove(const engine::Vec2& point, int id = 0);
    bool touchUp(const engine::Vec2& point, int id = 0);
    bool touchCancel(const engine::Vec2& point, int id = 0);
    bool tap(const engine::Vec2& point);
    // Taps the centre of the node's rectangle on screen; false for null.
    bool tap(engine::Node* node);
    // Moves in equal steps with the time split between them, then lifts.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 4, float seconds = 0.1f);
    // Drags from the centre of the node's rectangle by the offset; false for null.
    bool drag(engine::Node* node, const engine::Vec2& by, int steps = 4, float seconds = 0.1f);
    static engine::Vec2 centreOf(const engine::Node* node);

    // "100010/100012/1000121": tags from the node down (the running scene's first layer when null); a
    // CommonLayer is searched through its root. Null when a step is missing.
    engine::Node* find(const std::string& tagPath, engine::Node* from = nullptr) const;
    // Visible labels showing the text, front-most (last drawn) first.
    std::vector<engine::Label*> labelsWithText(const std::string& text, engine::Node* from = nullptr) const;
    engine::Label* findLabel(const std::string& text, engine::Node* from = nullptr) const;
    bool tapText(const std::string& text);

    // The popups showing, oldest first, and their texts.
    std::vector<PopupView*> popups() const;
    PopupView* topPopup() const;
    // Taps the top popup's button with that text and lets the frame run.
    bool pressPopupButton(const std::string& text);

    // Runs frames that take no game time until the condition holds: answers from the network threads
    // arrive and are handled, while timers, actions and the touch clock stand still, so a test's game
    // time is only what it advances itself. The timeout is in real seconds and only spent when the
    // condition never holds, so it is long enough for a loaded machine's round trips. False on timeout.
    bool waitFor(const std::function<bool()>& condition, float timeoutSeconds = 30.0f);
    // A scene change is asked for or its fade runs.
    bool isSceneChanging() const;
    // Runs the scene change under way (a fade) for its own length on the game clock; the game seconds
    // run, 0 when no change is under way.
    float runTransition();

private:
    engine::RecordingAudioEngine* _audio = nullptr;
    ScriptedHost* _host = nullptr;
    int64_t _nowMs = 1000000;
    std::unique_ptr<Config> _savedConfig;
};
