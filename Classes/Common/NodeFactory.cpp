/*
 * Builds the sprites, labels, buttons, bars and veils that screens are made of and hangs them on
 * their parents. A missing picture or font makes a creation call give null, so results are tested
 * before use and the caller learns of it through null or false. The two fitting functions work on
 * a finished label and change only its wrap width and scale.
 */
#include "Classes/Common/NodeFactory.h"

#include "Classes/CommonView.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

engine::Scene* sceneWith(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

engine::ProgressTimer* leftFilledBar(const std::string& frameName, float percent,
                                     const engine::Vec2& midpoint) {
    using engine::ProgressTimer;
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!picture) return nullptr;
    ProgressTimer* bar = ProgressTimer::create(picture);
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(midpoint);
    // The rate (1, 0) lets the percentage act on the width alone. With the midpoint's x at 0 the
    // bar grows from its left edge, so 25 percent shows the left quarter.
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setPercentage(percent);
    return bar;
}

bool addVeiledFrame(CommonView* view, engine::Node* frame, int frameZ) {
    if (!view) return false;
    const engine::Size& size = view->getContentSize();
    if (auto* veil = engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), size.width, size.height)) {
        veil->setPosition(engine::Vec2::ZERO);
        view->addChild(veil, 0);
    }
    if (!frame) return false;
    frame->setPosition(size.width / 2, size.height / 2);
    // With a frameZ of 0 the frame shares the veil's z and is drawn over it only because it is
    // added later.
    view->addChild(frame, frameZ);
    return true;
}

void popIn(engine::Node* frame, float seconds) {
    if (!frame) return;
    frame->setScale(0);
    frame->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(seconds, 1.0f)));
}

engine::Label* bitmapLabel(const char* font, const std::string& text, const engine::Vec2& anchor) {
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    if (label) label->setAnchorPoint(anchor);
    return label;
}

engine::Label* addBitmapLabel(engine::Node* parent, const char* font, const std::string& text,
                              const engine::Vec2& position, const engine::Vec2& anchor,
                              const engine::Color3B& color, int z) {
    // The parent is tested first, so no label is made that could not be attached.
    engine::Label* label = parent ? bitmapLabel(font, text, anchor) : nullptr;
    if (!label) return nullptr;
    label->setPosition(position);
    label->setColor(color);
    parent->addChild(label, z);
    return label;
}

engine::Sprite* addSprite(engine::Node* parent, const std::string& name, const engine::Vec2& position, int z,
                          bool file) {
    if (!parent) return nullptr;
    engine::Sprite* sprite =
        file ? engine::Sprite::create(name) : engine::Sprite::createWithSpriteFrameName(name);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

LxButton* labelledButton(engine::Ref* target, const std::string& frame, const char* font,
                         const std::string& text, float below, const std::function<void(LxButton*)>& callback,
                         int labelZ) {
    LxButton* button = LxButton::createWithSpriteFrameName(target, frame, callback, kButtonTypeScale);
    if (!button) return nullptr;
    if (engine::Label* label = bitmapLabel(font, text)) {
        const engine::Size& size = button->getContentSize();
        // y grows upwards, so `below` is subtracted: on a button 60 high, 5 puts the text's centre
        // at 25.
        label->setPosition(size.width / 2, size.height / 2 - below);
        button->addChild(label, labelZ);
    }
    return button;
}

void fitWrappedLabel(engine::Label* label, float lineWidth, float height) {
    if (!label || lineWidth <= 0 || height <= 0) return;
    label->setMaxLineWidth(lineWidth);
    label->setScale(1);
    if (label->getContentSize().height <= height) return;
    auto fits = [&](float scale) {
        // The wrap width is in unscaled units: at scale 0.5 a line width of 200 wraps at 400,
        // which is drawn 200 wide.
        label->setMaxLineWidth(lineWidth / scale);
        return label->getContentSize().height * scale <= height;
    };
    // Wider lines mean fewer of them, so the scale that fits is searched rather than worked out.
    float low = 0.2f, high = 1.0f;
    // Ten halvings narrow the range from 0.8 to under 0.001. low moves only to a scale that fitted
    // and high only to one that did not; when no tried scale fits, low stays at its floor of 0.2.
    for (int step = 0; step < 10; ++step) {
        const float middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    // The last scale tried may have failed and left its own wrap width behind, so the width for
    // low is set again before its scale is applied.
    fits(low);
    label->setScale(low);
}

void fitLabelWidth(engine::Label* label, float width) {
    if (!label || width <= 0) return;
    const float needed = label->getContentSize().width;
    // A label 300 wide in a width of 200 gets 0.667. The content size ignores the scale, so a
    // second call gives the same result.
    label->setScale(needed > width ? width / needed : 1.0f);
}
