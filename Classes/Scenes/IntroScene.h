#pragma once

#include "Classes/Common/SceneLayer.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine

class CommonView;
class LxButton;

// The opening story, told once per device: three backgrounds drift behind the framed picture while the
// captions fade in and out; at its end, or on "Skip", the lobby follows.
class IntroScene : public SceneLayerOf<IntroScene> {
public:
    static constexpr float kStoryLength = 53.5f;
    static constexpr int kTimelineTag = 13;

    void onEnter() override;

    void initMainView();
    // The story is over: remembers that this device has seen it and fades to the lobby, once.
    void endStory();

    CommonView* getMainView() const { return _mainView; }
    LxButton* getSkipButton() const { return _skipButton; }

protected:
    friend class SceneLayerOf<IntroScene>;
    IntroScene() = default;
    ~IntroScene() override;

private:
    void runTimeline();
    void startRowsAt(float time);

    CommonView* _mainView = nullptr;
    engine::Sprite* _frame = nullptr;
    engine::Sprite* _backgrounds[3] = {nullptr, nullptr, nullptr};
    LxButton* _skipButton = nullptr;
    bool _leaving = false;
};
