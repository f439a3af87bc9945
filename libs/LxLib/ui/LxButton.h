#pragma once

#include <functional>
#include <string>

#include "engine/scene/Sprite.h"

namespace engine {
class Touch;
class Event;
class EventListenerTouchOneByOne;
}  // namespace engine

class LxScrollView;

// Press feedbacks; values outside 1-6 behave as kButtonTypePlain.
enum kButtonType : int {
    kButtonTypeScale = 1,
    kButtonTypeTint = 2,
    kButtonTypeZoom = 3,
    kButtonTypeBounce = 4,
    kButtonTypeSquash = 5,
    kButtonTypeToggle = 6,
    kButtonTypePlain = 7,
};

// The game's one push button: a sprite with its own touch listener, a press feedback, a click sound
// and one callback. Tied to a scroll view it lets drags of the list through without firing.
class LxButton : public engine::Sprite {
public:
    using Callback = std::function<void(LxButton*)>;

    static LxButton* create(engine::Ref* target, const std::string& fileName, const Callback& callback,
                            kButtonType type);
    static LxButton* createWithSpriteFrameName(engine::Ref* target, const std::string& frameName,
                                               const Callback& callback, kButtonType type);
    // An invisible hit area of the given size; silent unless setSoundEffect is called.
    static LxButton* create(engine::Ref* target, const engine::Size& size, const Callback& callback,
                            kButtonType type);

    // The game's effects switch; the click plays only while it answers true (no gate: always).
    static void setEffectSwitch(std::function<bool()> isEffectOn);

    // Must be called before the button enters the stage: turns swallowing off so the list sees the touch.
    void setScrollView(LxScrollView* scrollView);
    LxScrollView* getScrollView() const { return _scrollView; }
    void setSwallowsTouches(bool swallows) { _swallowsTouches = swallows; }
    void setSoundEffect(const std::string& file) { _soundEffect = file; }
    const std::string& getSoundEffect() const { return _soundEffect; }
    void setCallback(const Callback& callback) { _callback = callback; }

    void setEnable(bool enable);
    bool isEnable() const { return _enabled; }
    bool isToggled() const { return _toggled; }
    void setToggled(bool toggled) { _toggled = toggled; }
    const std::string& getFileName() const { return _fileName; }
    void setButtonType(kButtonType type) { _buttonType = type; }
    kButtonType getButtonType() const { return _buttonType; }
    engine::Ref* getTarget() const { return _target; }

    void setVisible(bool visible) override;
    void setInitColor(const engine::Color3B& color);

    void forceAction();
    void forceCancel();
    engine::Rect getViewRect() const;
    bool isInRect(engine::Touch* touch) const;

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    virtual bool getIsTouched() const { return _pressed; }

    void onEnter() override;
    void onExit() override;

protected:
    LxButton() = default;
    ~LxButton() override;

private:
    // Runs the picture step on a new button and, when it succeeds, the steps every creator shares.
    static LxButton* build(const std::function<bool(LxButton*)>& initPicture, engine::Ref* target,
                           const Callback& callback, kButtonType type, const std::string& fileName,
                           const std::string& sound);
    void setUp(engine::Ref* target, const Callback& callback, kButtonType type);
    void runPressFeedback();
    void runReleaseFeedback();
    void tintWith(const engine::Color3B& color);
    void playClick();
    void releasePress();
    void invokeCallback();

    bool _pressed = false;
    bool _enabled = true;
    bool _enableFollowsVisibility = true;
    bool _swallowsTouches = true;
    Callback _callback;
    engine::Ref* _target = nullptr;
    LxScrollView* _scrollView = nullptr;
    kButtonType _buttonType = kButtonTypePlain;
    std::string _soundEffect;
    std::string _fileName;
    bool _toggled = false;
    engine::Color3B _initColor = engine::Color3B::WHITE;
    float _offsetYAtPress = 0;
    float _offsetXAtPress = 0;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
};
