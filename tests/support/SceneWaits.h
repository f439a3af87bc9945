#pragma once

#include "Classes/CommonLayer.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/network/LxHttpClient.h"
#include "tests/support/SceneHarness.h"

// Waits the scene suites share: the layer of the running scene, and running until no request is out.
namespace scenewaits {

// The running scene's layer when it is of the class; null otherwise.
template <class Layer>
Layer* runningLayer(const SceneHarness& harness) {
    engine::Scene* scene = harness.runningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<Layer*>(scene->getChildren().at(0));
}

// Transfers end on the client's transfer thread; their answers run at the start of the next frame, and the
// client counts a request out only when its answer runs. The scene's loading indicator is waited out as
// well, for answers that start a next request.
inline void drainRequests(SceneHarness& harness) {
    harness.waitFor([&harness] {
        auto* layer = runningLayer<CommonLayer>(harness);
        return LxHttpClient::getInstance()->getRequestCount() == 0 && (!layer || !layer->getLoadingView());
    });
    harness.frame();
    harness.frame();
}

// Waits, without letting game time pass, until no request is out and the running layer (when it is of the
// class) shows no loading indicator.
template <class Layer>
bool quiet(SceneHarness& harness) {
    return harness.waitFor([&harness] {
        Layer* layer = runningLayer<Layer>(harness);
        return LxHttpClient::getInstance()->getRequestCount() == 0 && (!layer || !layer->getLoadingView());
    });
}

// Runs until no request is out and the scene shows no loading indicator, then lets the answers run.
template <class Layer>
bool settle(SceneHarness& harness) {
    const bool done = quiet<Layer>(harness);
    drainRequests(harness);
    return done;
}

}  // namespace scenewaits
