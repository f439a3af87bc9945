/*
 * Gives a test a running scene whose frames, touches and clock it drives by hand. The constructor
 * installs a headless renderer, a recording audio backend and the clock in process-wide objects,
 * and the destructor clears them, so a later stage takes over from an earlier one. Frames and the
 * clock are independent: running frames leaves the millisecond clock alone, and a test that needs
 * a measurable drag speed moves it between touches.
 */
#pragma once

#include <cstdint>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxRankingPanel.h"

// A running scene on the headless director with a manual clock, for the toolkit's own tests; they need
// no game code, so they do not go through the scene harness.
class ToolkitStage {
public:
    explicit ToolkitStage(engine::Size window = engine::Size(960, 640)) {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setRenderer(engine::createHeadlessRenderer());
        director->setWinSize(window);
        auto audio = std::make_unique<engine::RecordingAudioEngine>();
        // The raw pointer is taken before ownership moves to the audio engine; it is valid only
        // while that backend stays installed.
        audioEngine = audio.get();
        engine::SimpleAudioEngine::getInstance()->setBackend(std::move(audio));
        // The callback captures this object, so the stage must keep its address, and the
        // destructor must remove the callback.
        LxRankingPanel::setClock([this] { return nowMs; });
        scene = engine::Scene::create();
        director->runWithScene(scene);
        frame();
    }
    ~ToolkitStage() {
        engine::Director::getInstance()->reset();
        LxRankingPanel::setClock(nullptr);
        LxButton::setEffectSwitch(nullptr);
        engine::SimpleAudioEngine::getInstance()->setBackend(nullptr);
    }

    void frame() { engine::Director::getInstance()->mainLoop(engine::Director::kFrameSeconds); }
    void advance(float seconds) {
        // Rounds to whole frames at 60 a second: 0.1 s gives 6.
        int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) frame();
    }
    engine::HeadlessRenderer* renderer() const {
        return static_cast<engine::HeadlessRenderer*>(engine::Director::getInstance()->getRenderer());
    }
    bool touch(engine::EventTouch::EventCode code, engine::Vec2 at) {
        // The fixed touch id 0 makes down, move and up act as a single finger.
        return engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(code, 0, at);
    }
    bool down(engine::Vec2 at) { return touch(engine::EventTouch::EventCode::BEGAN, at); }
    bool move(engine::Vec2 at) { return touch(engine::EventTouch::EventCode::MOVED, at); }
    bool up(engine::Vec2 at) { return touch(engine::EventTouch::EventCode::ENDED, at); }

    engine::Scene* scene = nullptr;
    engine::RecordingAudioEngine* audioEngine = nullptr;
    int64_t nowMs = 5000;
};
