#include "app/Autoplay.h"

#include <cstdio>

#include "app/driver/SceneDriver.h"
#include "engine/base/Log.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Node.h"

namespace {

// Seconds a scene is left to settle before it is photographed or played.
constexpr float kSettle = 1.5f;
// Seconds between two actions, so animations and requests can finish.
constexpr float kPause = 1.0f;
// Autoplay gives up after this long with nothing to do on one scene.
constexpr float kGiveUp = 45.0f;
// The scene where the game as built so far ends.
constexpr const char* kHub = "LobbyScene";

// Buttons of native alerts, in the order autoplay prefers them.
constexpr const char* kAlertButtons[] = {"OK", "Allow", "Later", "Skip"};
// On-screen labels autoplay taps, in order, when one shows.
constexpr const char* kTapTexts[] = {"Skip", "OK", "Close", "YES"};
// Screenshots are written as PNG files.
constexpr const char* kScreenshotExtension = "png";

std::string layerClass(engine::Node* scene) {
    if (!scene) return "";
    auto& children = scene->getChildren();
    return children.empty() ? SceneDriver::classNameOf(scene) : SceneDriver::classNameOf(children.at(0));
}

engine::EditBox* emptyTextBox(engine::Node* scene) {
    for (engine::Node* node : SceneDriver::inDrawingOrder(scene)) {
        auto* box = dynamic_cast<engine::EditBox*>(node);
        if (box && SceneDriver::isShown(box) && std::string(box->getText()).empty()) return box;
    }
    return nullptr;
}

}  // namespace

Autoplay::Autoplay(Hooks hooks) : _hooks(std::move(hooks)) {}

bool Autoplay::step(float dt) {
    engine::Node* scene = _hooks.runningScene ? _hooks.runningScene() : nullptr;
    std::string now = layerClass(scene);
    if (now != _where) {
        _where = now;
        _sinceChange = 0;
        _idle = 0;
        _photographed = false;
    }
    _sinceChange += dt;
    _sinceAction += dt;
    _idle += dt;
    if (_sinceChange < kSettle) return true;
    if (!_photographed) {
        photograph(_where);
        _photographed = true;
    }
    if (_where == kHub && _sinceChange > kSettle + kPause) return false;
    if (_sinceAction >= kPause && act(scene)) {
        _sinceAction = 0;
        _idle = 0;
    }
    return _idle < kGiveUp;
}

bool Autoplay::act(engine::Node* scene) {
    for (const char* label : kAlertButtons) {
        if (_hooks.pressAlert && _hooks.pressAlert(label)) {
            engine::log("autoplay: pressed %s on an alert", label);
            return true;
        }
    }
    if (engine::EditBox* box = emptyTextBox(scene)) {
        char name[32];
        std::snprintf(name, sizeof(name), "player%d", 100 + _nameTries++);
        box->openKeyboard();
        box->insertText(name);
        box->closeKeyboard();
        engine::log("autoplay: typed the name %s", name);
        return true;
    }
    for (const char* text : kTapTexts) {
        if (engine::Node* node = SceneDriver::frontMostWithText(scene, text)) {
            SceneDriver::tapNode(node);
            engine::log("autoplay: tapped %s", text);
            return true;
        }
    }
    return false;
}

void Autoplay::photograph(const std::string& sceneName) {
    if (_hooks.screenshotsDir.empty() || !_hooks.screenshot) return;
    char file[256];
    std::snprintf(file, sizeof(file), "%s/%02d-%s.%s", _hooks.screenshotsDir.c_str(), ++_shots,
                  sceneName.empty() ? "scene" : sceneName.c_str(), kScreenshotExtension);
    if (!_hooks.screenshot(file)) engine::log("autoplay: could not write %s", file);
}
