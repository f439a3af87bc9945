#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes/Config.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/StubServer.h"

namespace engine {
class Layer;
class Node;
class Sprite;
}  // namespace engine

class LoadingScene;

// Where one node of a screen should stand.
struct Placement {
    const char* what;
    const engine::Node* node;
    engine::Vec2 position;
    engine::Vec2 anchor;
    int z;
};
void expectPlacements(const std::vector<Placement>& placements);
// The child of the parent drawn from the picture file, or null.
engine::Sprite* pictureChild(const engine::Node* parent, const std::string& file);
bool endsWith(const std::string& text, const std::string& end);

// One login test: the scene harness, a stub game and promotion server on 127.0.0.1 that answers every
// request of the start sequence with a success, a settings store in a folder of the test's own, and
// quit() counted instead of ending the process.
class LoginStage {
public:
    // keepSettings: the settings folder of an earlier stage of the same test stays, as at a new launch.
    explicit LoginStage(bool keepSettings = false);
    ~LoginStage();

    // The answers a returning player gets; tests override single endpoints with server.on / reply.
    static fixtures::Answer loginAnswer();
    static std::string resultOnly(const char* fixture);

    // The running scene's layer once no transition runs, else null.
    engine::Layer* settledLayer() const;
    template <class Layer>
    Layer* settled() const {
        return dynamic_cast<Layer*>(settledLayer());
    }
    // Answers arrive without game time passing; each scene change on the way runs its fade.
    template <class Layer>
    bool waitForScene(float timeoutSeconds = 5.0f) {
        return waitThroughSceneChanges([this] { return settled<Layer>() != nullptr; }, timeoutSeconds);
    }
    bool waitThroughSceneChanges(const std::function<bool()>& arrived, float timeoutSeconds = 5.0f);
    bool waitForRequests(const std::string& endpoint, size_t count, float timeoutSeconds = 5.0f);
    bool waitForAlert(float timeoutSeconds = 5.0f);
    bool waitForPopup(const std::string& message, float timeoutSeconds = 5.0f);
    // Lets the answers of requests already sent arrive and be handled.
    void settle();

    LoadingScene* startLoading();
    std::vector<std::string> fieldsOf(const std::string& endpoint, size_t index = 0) const;

    StubServer server;
    SceneHarness harness;
    int quits = 0;
    std::string dataDir;

private:
    Config _savedConfig;
};
