#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/Scene.h"

namespace coretest {

// Every engine core test starts and ends with a clean director.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        director()->reset();
        _liveAtStart = engine::Ref::liveCount();
    }
    void TearDown() override { director()->reset(); }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static engine::HeadlessRenderer* headless() {
        return static_cast<engine::HeadlessRenderer*>(director()->getRenderer());
    }
    static void frame() { director()->advance(engine::Director::kFrameSeconds); }
    // A fresh scene made the running one.
    static engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        director()->runWithScene(scene);
        frame();
        return scene;
    }
    long liveAtStart() const { return _liveAtStart; }

    // Lifecycle calls of journaling nodes; it outlives the reset in TearDown, which still writes to it.
    std::vector<std::string> journal;

private:
    long _liveAtStart = 0;
};

// A node that writes its lifecycle calls, prefixed with its label, into a shared journal.
template <typename Base>
class Journaling : public Base {
public:
    static Journaling* create(const std::string& label, std::vector<std::string>* journal) {
        auto* node = new Journaling();
        node->init();
        node->_label = label;
        node->_journal = journal;
        return static_cast<Journaling*>(node->autorelease());
    }
    void onEnter() override {
        write("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        write("enterDone");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        write("exitStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        write("exit");
        Base::onExit();
    }
    void cleanup() override {
        write("cleanup");
        Base::cleanup();
    }

private:
    void write(const char* what) {
        if (_journal) _journal->push_back(_label + "." + what);
    }
    std::string _label;
    std::vector<std::string>* _journal = nullptr;
};

}  // namespace coretest
