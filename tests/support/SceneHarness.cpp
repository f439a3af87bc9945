/*
 * Sets up the engine's process-wide objects for a test and puts them back afterwards: director,
 * renderer, audio, config and, when the bridge is built in, the host. Game time is kept in _nowMs,
 * which frame() and drag() move forward, while waitFor() turns the main loop with a zero step and
 * leaves it alone. Touches go straight to the event dispatcher, and the lookups by tag path, label
 * text and popup supply the nodes to touch. Since the state is shared, two harnesses alive at once
 * would overwrite each other's setup.
 */
#include "tests/support/SceneHarness.h"

#include <charconv>
#include <chrono>
#include <sstream>
#include <thread>

#include "Classes/Common/PopupView.h"
#include "Classes/CommonLayer.h"
#include "Classes/Config.h"
#include "Classes/StaticVars.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/TransitionScene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxRankingPanel.h"
#include "libs/LxLib/ui/ViewRect.h"
#include "tests/support/StubServer.h"

#ifdef ORVANTA_HARNESS_HAS_BRIDGE
#include "bridge/CallbackHandles.h"
#include "bridge/VrkLibController.h"
#include "tests/support/ScriptedHost.h"
#endif

using namespace engine;

namespace {

const char* const kCommonSheets[] = {"common.plist",  "common2.plist", "common3.plist", "common4.plist",
                                     "common5.plist", "ani.plist",     "ani2.plist"};

// Children in drawing order, a CommonLayer's through its root.
const Vector<Node*>& childrenOf(const Node* node) {
    return node->getChildren();
}

// A hidden parent hides its whole subtree while the child's own flag stays true, so each ancestor
// is asked as well.
bool isShown(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// Walks a node before its children and the children in list order, so the matches come out back to
// front. The text must match in full, and a hidden label is left out.
void collectLabels(Node* node, const std::string& text, std::vector<Label*>& out) {
    if (auto* label = dynamic_cast<Label*>(node)) {
        if (label->getString() == text && isShown(label)) out.push_back(label);
    }
    for (Node* child : childrenOf(node)) collectLabels(child, text, out);
}

// Same walk as collectLabels, so a popup later in the child list comes later here; topPopup relies
// on that when it takes the last one.
void collectPopups(Node* node, std::vector<PopupView*>& out) {
    if (auto* popup = dynamic_cast<PopupView*>(node)) out.push_back(popup);
    for (Node* child : childrenOf(node)) collectPopups(child, out);
}

}  // namespace

SceneHarness::SceneHarness(const Size& window) {
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(createHeadlessRenderer());
    director->setWinSize(window);
    StaticVars::reset();
    auto audio = std::make_unique<RecordingAudioEngine>();
    // The pointer is taken before ownership moves to the audio engine, so audio() may be used only
    // while this backend is installed.
    _audio = audio.get();
    SimpleAudioEngine::getInstance()->setBackend(std::move(audio));
    // The lambda holds this, so the clock has to be withdrawn before the harness is gone; the
    // destructor does that.
    LxRankingPanel::setClock([this] { return _nowMs; });
#ifdef ORVANTA_HARNESS_HAS_BRIDGE
    CallbackHandles::reset();
    auto host = std::make_unique<ScriptedHost>();
    _host = host.get();
    VrkLibController::setBackend(std::move(host));
#endif
    FileUtils::getInstance()->addSearchPath(assetDir(), true);
}

SceneHarness::~SceneHarness() {
    // The director goes first, so code that runs while it is torn down still finds the clock and
    // the backends in place.
    Director::getInstance()->reset();
    // A copy exists only after useServer. The whole Config is put back, so other settings changed
    // since that call are undone too.
    if (_savedConfig) Config::shared() = *_savedConfig;
    StaticVars::reset();
    LxRankingPanel::setClock(nullptr);
    // The constructor installs no effect switch; this clears one set during the test.
    LxButton::setEffectSwitch(nullptr);
#ifdef ORVANTA_HARNESS_HAS_BRIDGE
    VrkLibController::setBackend(nullptr);
    CallbackHandles::reset();
#endif
    SimpleAudioEngine::getInstance()->setBackend(nullptr);
}

std::string SceneHarness::assetDir() {
    return ORVANTA_ASSET_PACK_DIR;
}

bool SceneHarness::loadCommonSheets() {
    FileUtils::getInstance()->addSearchPath(assetDir(), true);
    bool all = true;
    for (const char* sheet : kCommonSheets) {
        if (!SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet)) {
            // The load stands before "&& all", so one failed sheet does not keep the later ones
            // from loading.
            all = SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet) && all;
        }
    }
    return all;
}

void SceneHarness::setWindowSize(const Size& window) {
    Director::getInstance()->setWinSize(window);
}

void SceneHarness::useServer(const StubServer& server) {
    // Saved on the first call only, or a second call would keep the first stub's addresses as the
    // ones to restore.
    if (!_savedConfig) _savedConfig = std::make_unique<Config>(Config::shared());
    Config::shared().gameServerBase = server.gameServerBase();
    Config::shared().promoServerBase = server.promotionServerBase();
}

HeadlessRenderer* SceneHarness::renderer() const {
    return dynamic_cast<HeadlessRenderer*>(Director::getInstance()->getRenderer());
}

void SceneHarness::runScene(Scene* scene) {
    Director* director = Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    frame();
}

Scene* SceneHarness::runningScene() const {
    return Director::getInstance()->getRunningScene();
}

void SceneHarness::frame() {
    // Integer division: each frame adds 16 ms, so 60 frames add 960. The clock moves before the
    // loop runs, so code in the frame reads the new time.
    _nowMs += 1000 / 60;
    Director::getInstance()->mainLoop(Director::kFrameSeconds);
}

void SceneHarness::advance(float seconds) {
    // Rounds to the nearest frame: 0.4 s gives 24.5, cut to 24. Less than half a frame, or a
    // negative time, runs none.
    int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) frame();
}

bool SceneHarness::touchDown(const Vec2& point, int id) {
    return Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::BEGAN, id,
                                                                        point);
}

bool SceneHarness::touchMove(const Vec2& point, int id) {
    return Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::MOVED, id,
                                                                        point);
}

bool SceneHarness::touchUp(const Vec2& point, int id) {
    return Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::ENDED, id,
                                                                        point);
}

bool SceneHarness::touchCancel(const Vec2& point, int id) {
    return Director::getInstance()->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::CANCELLED, id,
                                                                        point);
}

// The result is the press's alone. The lift is sent even when nothing claimed the press, and the
// frame then runs what the tap set off.
bool SceneHarness::tap(const Vec2& point) {
    bool claimed = touchDown(point);
    touchUp(point);
    frame();
    return claimed;
}

Vec2 SceneHarness::centreOf(const Node* node) {
    Rect rect = lxui::worldViewRect(node);
    return Vec2(rect.getMidX(), rect.getMidY());
}

// The touch goes to a point, so true means that some listener there claimed it, not necessarily
// this node's.
bool SceneHarness::tap(Node* node) {
    return node && tap(centreOf(node));
}

void SceneHarness::drag(const Vec2& from, const Vec2& to, int steps, float seconds) {
    // At least one step, which rules out a division by zero below and guarantees a move to the end
    // point.
    steps = std::max(1, steps);
    touchDown(from);
    int64_t stepMs = static_cast<int64_t>(seconds * 1000 / steps);
    for (int i = 1; i <= steps; ++i) {
        // Only the clock moves, no frame runs: by default each of the 4 moves comes 25 ms after
        // the last, while timers and actions stand still.
        _nowMs += stepMs;
        float t = static_cast<float>(i) / steps;
        touchMove(from + (to - from) * t);
    }
    // Lifts at the same clock time as the last move, so the gesture ends without a pause.
    touchUp(to);
    frame();
}

bool SceneHarness::drag(Node* node, const Vec2& by, int steps, float seconds) {
    if (!node) return false;
    Vec2 from = centreOf(node);
    drag(from, from + by, steps, seconds);
    return true;
}

Node* SceneHarness::find(const std::string& tagPath, Node* from) const {
    Node* node = from;
    if (!node) {
        Scene* scene = runningScene();
        // Starts at the layer, not the scene, so the first tag is looked up among the layer's
        // children. An empty path gives the layer itself.
        node = scene && !scene->getChildren().empty() ? scene->getChildren().at(0) : nullptr;
    }
    std::istringstream parts(tagPath);
    std::string part;
    while (node && std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        // A step that is not a tag number leads nowhere, like a missing one.
        int tag = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), tag);
        // The whole step must be a number: "12a" parses as 12 but stops before the "a", so it is
        // refused, as is a number too large for an int.
        if (error != std::errc() || end != part.data() + part.size()) return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

std::vector<Label*> SceneHarness::labelsWithText(const std::string& text, Node* from) const {
    std::vector<Label*> found;
    Node* start = from ? from : runningScene();
    if (start) collectLabels(start, text, found);
    return {found.rbegin(), found.rend()};
}

Label* SceneHarness::findLabel(const std::string& text, Node* from) const {
    auto labels = labelsWithText(text, from);
    return labels.empty() ? nullptr : labels.front();
}

bool SceneHarness::tapText(const std::string& text) {
    // A text that is not found arrives as null, which tap() answers with false.
    return tap(findLabel(text));
}

std::vector<PopupView*> SceneHarness::popups() const {
    std::vector<PopupView*> found;
    if (Scene* scene = runningScene()) collectPopups(scene, found);
    return found;
}

PopupView* SceneHarness::topPopup() const {
    auto all = popups();
    return all.empty() ? nullptr : all.back();
}

bool SceneHarness::pressPopupButton(const std::string& text) {
    PopupView* popup = topPopup();
    if (!popup) return false;
    // A player presses once the frame has grown to its size.
    if (popup->getFrame() && popup->getFrame()->getNumberOfRunningActions() > 0) advance(0.4f);
    // Only labels directly under a button are compared, and the first match in the popup's button
    // order is tapped.
    for (LxButton* button : popup->getButtons()) {
        for (Node* child : button->getChildren()) {
            auto* label = dynamic_cast<Label*>(child);
            if (label && label->getString() == text) return tap(button);
        }
    }
    return false;
}

bool SceneHarness::waitFor(const std::function<bool()>& condition, float timeoutSeconds) {
    // Real time, because the answers come from other threads and _nowMs does not move in this
    // loop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<float>(timeoutSeconds);
    // The condition is asked before the deadline, so one that already holds returns without
    // running a frame.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // A frame that takes no game time: queued answers run, timers and actions stand still.
        Director::getInstance()->mainLoop(0.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool SceneHarness::isSceneChanging() const {
    // Covers both phases: a change asked for but not yet carried out, and a transition that is
    // itself the running scene.
    return dynamic_cast<TransitionScene*>(runningScene()) || Director::getInstance()->isSceneChangePending();
}

float SceneHarness::runTransition() {
    const int64_t start = _nowMs;
    // A pending change needs this frame before its transition is the running scene and the cast
    // below can find it.
    if (Director::getInstance()->isSceneChangePending()) frame();
    // The fade's length, then the frame in which the director puts the new scene on the stage.
    if (auto* transition = dynamic_cast<TransitionScene*>(runningScene())) {
        advance(transition->getDuration());
        frame();
    }
    // Measured on the 16 ms clock: a 0.5 s fade already on stage takes 30 frames and one more, 496
    // ms, so 0.496 is returned.
    return static_cast<float>(_nowMs - start) / 1000.0f;
}
