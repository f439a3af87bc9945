#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Classes/Common/PopupView.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/SceneWaits.h"
#include "tests/support/StubServer.h"

// The stage of a scene suite: the harness answered by the stub server, the running layer of the class the
// suite is about, and the waits for its requests. A suite adds its player, its cards and its answers; its
// SetUp begins with ASSERT_NO_FATAL_FAILURE(SceneStage::SetUp()).
template <class Layer>
class SceneStage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        harness.useServer(server);
    }
    void TearDown() override {
        drainRequests();
        server.stop();
    }

    // Runs the scene and lets its first requests be answered; its layer when that is the running one.
    Layer* openScene(engine::Scene* scene) {
        harness.runScene(scene);
        EXPECT_TRUE(settle());
        return running();
    }
    Layer* running() const { return scenewaits::runningLayer<Layer>(harness); }
    // Runs until no request is out and the layer shows no loading indicator, then lets the answers run;
    // false when that does not come or the layer is no longer the running one.
    bool settle() { return scenewaits::settle<Layer>(harness) && running(); }
    void drainRequests() { scenewaits::drainRequests(harness); }
    // The front popup as "title/message"; empty without one.
    std::string popupText() const {
        PopupView* top = harness.topPopup();
        return top ? top->getTitle() + "/" + top->getMessage() : "";
    }

    SceneHarness harness;
    StubServer server;
};
