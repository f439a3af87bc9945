/*
 * Implements a touch button on top of a sprite. The create functions differ only in how they make
 * the picture and share build for the rest. A touch that begins on the button sets _pressed and
 * starts the press feedback; leaving the button, scrolling or a cancel clears it again, and only a
 * touch that ends while it is still set plays the sound and runs the callback. Touches arrive
 * through a listener made in onEnter and stopped in onExit.
 */
#include "libs/LxLib/ui/LxButton.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "libs/LxLib/ui/TouchListener.h"
#include "libs/LxLib/ui/ViewRect.h"

using namespace engine;

namespace {

const char* const kClickSound = "sound/click.mp3";
const Color3B kPressedTint{200, 200, 200};
constexpr float kStepSeconds = 0.1f;
// How far the scroll view's offset may drift from its value at the press, on either axis, before
// the press counts as scrolling.
constexpr float kScrollSlop = 3.0f;

struct ScaleStep {
    float x;
    float y;
};

// Animated feedbacks: each step is a scale-to of kStepSeconds.
struct ScaleFeedback {
    kButtonType type;
    std::vector<ScaleStep> press;
    std::vector<ScaleStep> release;
};

// Scales are absolute, not relative to the current one, and each release list ends at 1.0. Bounce
// takes five steps of 0.1 s, so half a second each way, and rests at 0.8 while held.
const std::vector<ScaleFeedback>& scaleFeedbacks() {
    static const std::vector<ScaleFeedback> table = {
        {kButtonTypeScale, {{0.8f, 0.8f}}, {{1.0f, 1.0f}}},
        {kButtonTypeBounce,
         {{0.75f, 0.75f}, {0.85f, 0.85f}, {0.77f, 0.77f}, {0.83f, 0.83f}, {0.8f, 0.8f}},
         {{1.05f, 1.05f}, {0.95f, 0.95f}, {1.03f, 1.03f}, {0.97f, 0.97f}, {1.0f, 1.0f}}},
        {kButtonTypeSquash, {{1.0f, 0.8f}}, {{1.0f, 1.0f}}},
    };
    return table;
}

// Returns null for types without an animated feedback; the callers then try the tint and zoom
// types.
const ScaleFeedback* findScaleFeedback(kButtonType type) {
    for (const auto& feedback : scaleFeedbacks()) {
        if (feedback.type == type) return &feedback;
    }
    return nullptr;
}

void runScaleSteps(Node* node, const std::vector<ScaleStep>& steps) {
    Vector<FiniteTimeAction*> actions;
    for (const auto& step : steps) actions.pushBack(ScaleTo::create(kStepSeconds, step.x, step.y));
    node->runAction(Sequence::create(actions));
}

// One switch shared by all buttons. While it is unset, playClick treats effects as on.
std::function<bool()>& effectSwitch() {
    static std::function<bool()> isEffectOn;
    return isEffectOn;
}

}  // namespace

LxButton* LxButton::build(const std::function<bool(LxButton*)>& initPicture, Ref* target,
                          const Callback& callback, kButtonType type, const std::string& fileName,
                          const std::string& sound) {
    // The new button holds one reference. It is deleted directly when the picture fails, and
    // handed to the autorelease pool only once it is fully set up, so a caller that wants to keep
    // it must retain it or add it to a parent.
    auto* button = new LxButton();
    if (!initPicture(button)) {
        delete button;
        return nullptr;
    }
    button->setUp(target, callback, type);
    button->_soundEffect = sound;
    button->_fileName = fileName;
    button->autorelease();
    return button;
}

LxButton* LxButton::create(Ref* target, const std::string& fileName, const Callback& callback,
                           kButtonType type) {
    return build([&](LxButton* button) { return button->initWithFile(fileName); }, target, callback, type,
                 fileName, kClickSound);
}

LxButton* LxButton::createWithSpriteFrameName(Ref* target, const std::string& frameName,
                                              const Callback& callback, kButtonType type) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    // An unknown frame name makes the lambda return false, so build returns null instead of a
    // button without a picture.
    return build([&](LxButton* button) { return frame && button->initWithSpriteFrame(frame); }, target,
                 callback, type, frameName, kClickSound);
}

LxButton* LxButton::create(Ref* target, const Size& size, const Callback& callback, kButtonType type) {
    auto initArea = [&](LxButton* button) {
        if (!button->init()) return false;
        button->setContentSize(size);
        return true;
    };
    return build(initArea, target, callback, type, "", "");
}

void LxButton::setEffectSwitch(std::function<bool()> isEffectOn) {
    effectSwitch() = std::move(isEffectOn);
}

LxButton::~LxButton() {
    lxui::stopListening(_touchListener);
}

void LxButton::setUp(Ref* target, const Callback& callback, kButtonType type) {
    _target = target;
    _callback = callback;
    _buttonType = type;
    _pressed = false;
    _toggled = false;
    _enabled = true;
    _enableFollowsVisibility = true;
}

void LxButton::setScrollView(LxScrollView* scrollView) {
    _scrollView = scrollView;
    // The flag is read when onEnter makes the listener, so a listener that already exists keeps
    // its old setting. Set the scroll view before the button enters the scene.
    _swallowsTouches = false;
}

void LxButton::setEnable(bool enable) {
    _enabled = enable;
    // An explicit disable outlasts visibility changes: after setEnable(false), setVisible(true)
    // shows the button but leaves it disabled until setEnable(true).
    _enableFollowsVisibility = enable;
}

void LxButton::setVisible(bool visible) {
    if (_enableFollowsVisibility) _enabled = visible;
    Sprite::setVisible(visible);
}

// The colour is remembered because the tint feedback returns to it on release; one set through
// setColor alone would be lost after the first press.
void LxButton::setInitColor(const Color3B& color) {
    _initColor = color;
    setColor(color);
}

// Runs the callback even when the button is disabled or hidden, without sound or feedback.
void LxButton::forceAction() {
    invokeCallback();
}

// Clearing _pressed makes a later end of the same touch do nothing, so the callback does not run.
void LxButton::forceCancel() {
    if (_enabled) runReleaseFeedback();
    _pressed = false;
}

Rect LxButton::getViewRect() const {
    return lxui::worldViewRect(this);
}

bool LxButton::isInRect(Touch* touch) const {
    return _scrollView && _scrollView->containsTouchLocation(touch);
}

bool LxButton::onTouchBegan(Touch* touch, Event*) {
    if (!getViewRect().containsPoint(touch->getLocation()) || !_enabled || !isVisible()) return false;
    // A button can be partly scrolled out of the view's window; a touch on the part outside it is
    // not accepted.
    if (_scrollView && !isInRect(touch)) {
        _pressed = false;
        return false;
    }
    _pressed = true;
    // These offsets are the reference onTouchMoved measures scrolling against.
    if (_scrollView) {
        _offsetYAtPress = _scrollView->getOffset().y;
        _offsetXAtPress = _scrollView->getOffset().x;
    }
    if (_buttonType == kButtonTypeToggle) _toggled = !_toggled;
    runPressFeedback();
    return true;
}

void LxButton::onTouchMoved(Touch* touch, Event*) {
    // Sliding back onto the button does not press it again, since only onTouchBegan sets _pressed.
    if (_pressed && !getViewRect().containsPoint(touch->getLocation())) {
        releasePress();
        return;
    }
    if (!_scrollView) return;
    Vec2 offset = _scrollView->getOffset();
    // With a press at offset 100, an offset of 103 still keeps it and 103.5 releases it.
    if (std::fabs(_offsetYAtPress - offset.y) > kScrollSlop) {
        releasePress();
        return;
    }
    if (std::fabs(_offsetXAtPress - offset.x) > kScrollSlop) releasePress();
}

void LxButton::onTouchEnded(Touch*, Event*) {
    if (!_pressed) return;
    playClick();
    // _toggled was already flipped when the touch began, so it holds the new state here: a toggle
    // just switched on skips the release feedback.
    if (!(_buttonType == kButtonTypeToggle && _toggled)) runReleaseFeedback();
    _pressed = false;
    // The callback may remove this button; nothing of it is touched afterwards.
    invokeCallback();
}

void LxButton::invokeCallback() {
    if (!_callback) return;
    // The local copy keeps the function alive while it runs, even if it destroys this button and
    // _callback with it.
    Callback callback = _callback;
    callback(this);
}

void LxButton::onTouchCancelled(Touch*, Event*) {
    releasePress();
}

void LxButton::releasePress() {
    runReleaseFeedback();
    _pressed = false;
}

void LxButton::playClick() {
    // The switch is asked at each click, so a changed sound setting applies from the next one.
    const auto& isEffectOn = effectSwitch();
    if (isEffectOn && !isEffectOn()) return;
    if (_soundEffect.empty()) return;
    SimpleAudioEngine::getInstance()->playEffect(_soundEffect.c_str(), false, 1.0f, 0.0f, 1.0f);
}

void LxButton::runPressFeedback() {
    if (const ScaleFeedback* feedback = findScaleFeedback(_buttonType)) {
        runScaleSteps(this, feedback->press);
    } else if (_buttonType == kButtonTypeTint) {
        tintWith(kPressedTint);
    } else if (_buttonType == kButtonTypeZoom) {
        setScale(1.1f);
    }
}

void LxButton::runReleaseFeedback() {
    if (const ScaleFeedback* feedback = findScaleFeedback(_buttonType)) {
        runScaleSteps(this, feedback->release);
    } else if (_buttonType == kButtonTypeTint) {
        tintWith(_initColor);
    } else if (_buttonType == kButtonTypeZoom) {
        setScale(1.0f);
    }
}

// Reaches direct children only; labels keep their own colour so that their text does not change
// with the picture.
void LxButton::tintWith(const Color3B& color) {
    setColor(color);
    for (Node* child : getChildren()) {
        if (!dynamic_cast<Label*>(child)) child->setColor(color);
    }
}

void LxButton::onEnter() {
    Sprite::onEnter();
    if (!_touchListener) _touchListener = lxui::listenToTouches(this, _swallowsTouches);
}

void LxButton::onExit() {
    // Listening stops as the button leaves the scene, before the base class handles the exit; the
    // destructor stops it too.
    lxui::stopListening(_touchListener);
    Sprite::onExit();
}
