/*
 * Supplies the shared pieces of the popups: opening a view, placing labels and holders, and adding
 * buttons that close it. openQuestion puts these together into a full YES / NO popup, with both
 * buttons going through addCloseButton. The helpers return null or do nothing when their parent or
 * frame is null, so callers can chain them with few checks.
 */
#include "Classes/Common/AfterPlay/PopupArt.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace PopupArt {

namespace {
// The question's text is centred at this height, with room for this much between the title band and YES/NO.
constexpr float kQuestionMiddle = 177;
// Centred at 177, the text may reach from 102 to 252.
constexpr float kQuestionHeight = 150;
}  // namespace

LobbyPopupView* open(CommonLayer* layer, const std::string& frame, int z, int tag) {
    LobbyPopupView* view = layer ? LobbyPopupView::createWithFrameName(frame) : nullptr;
    if (!view) return nullptr;
    layer->addChild(view, z, tag);
    return view;
}

Label* addLabel(Node* parent, const char* font, const std::string& text, const Vec2& position,
                const Vec2& anchor) {
    return addBitmapLabel(parent, font, text, position, anchor, Color3B::WHITE, 2);
}

Label* addTitle(Sprite* frame, const std::string& title) {
    if (!frame) return nullptr;
    const Size& size = frame->getContentSize();
    Label* label = addLabel(frame, fonts::kOutline30, title, Vec2(size.width / 2, size.height - 27));
    if (label) {
        // Long titles wrap with 30 left free at either side.
        label->setMaxLineWidth(size.width - 60);
        label->setAlignment(TextHAlignment::CENTER);
    }
    return label;
}

Sprite* addHolder(Node* parent, const std::string& frame, const Vec2& position, const std::string& inner) {
    Sprite* holder = parent ? Sprite::createWithSpriteFrameName(frame) : nullptr;
    if (!holder) return nullptr;
    holder->setPosition(position);
    // Holders sit at z 1, below the close buttons at z 3, whatever the order they are added in.
    parent->addChild(holder, 1);
    if (inner.empty()) return holder;
    // A missing inner picture is tolerated: the holder is still returned, just empty.
    if (Sprite* picture = Sprite::createWithSpriteFrameName(inner)) {
        picture->setPosition(holder->getContentSize().width / 2, holder->getContentSize().height / 2);
        holder->addChild(picture);
    }
    return holder;
}

void addCloseButton(CommonLayer* layer, CommonView* view, Sprite* frame, const std::string& picture,
                    const Vec2& position, const char* font, const std::string& text,
                    const std::function<void()>& onPress) {
    if (!frame) return;
    // The button lives inside the view, so the view stands whenever the button fires.
    LxButton* button = labelledButton(layer, picture, font, text, 5, [view, onPress](LxButton*) {
        // The callback runs before the removal, because removing the view can destroy the button
        // and this closure with it. onPress must therefore leave the view in place, since it is
        // used again on the next line.
        if (onPress) onPress();
        view->removeFromParentAndCleanup(true);
    });
    if (!button) return;
    button->setPosition(position);
    frame->addChild(button, 3);
}

LobbyPopupView* openQuestion(CommonLayer* layer, const std::string& title, const std::string& message,
                             const std::function<void()>& onYes, const std::function<void()>& onNo) {
    LobbyPopupView* view = open(layer, "popup_2.png", CommonLayer::kPopupZOrder);
    if (!view) return nullptr;
    Sprite* frame = view->getFrame();
    addTitle(frame, title);
    // The left edge at 16 and a width of 32 less than the frame give equal margins on both sides.
    if (Label* text = addLabel(frame, fonts::kOutline25, message, Vec2(16, kQuestionMiddle), Vec2(0, 0.5f))) {
        text->setAlignment(TextHAlignment::LEFT);
        fitWrappedLabel(text, frame->getContentSize().width - 32, kQuestionHeight);
    }
    addYesNo(layer, view, frame, onYes, onNo);
    return view;
}

void addYesNo(CommonLayer* layer, CommonView* view, Sprite* frame, const std::function<void()>& onYes,
              const std::function<void()>& onNo) {
    if (!frame) return;
    // The probe is never added to a parent; it is made just to learn the button's width.
    Sprite* probe = Sprite::createWithSpriteFrameName("c_s_btn.png");
    const float bw = probe ? probe->getContentSize().width : 0;
    const float middle = frame->getContentSize().width / 2;
    // The centres lie half a button plus 10 from the middle, which leaves a gap of 20. In a frame
    // 480 wide with buttons of 100 they are at 180 and 300.
    addCloseButton(layer, view, frame, "c_s_btn.png", Vec2(middle - bw / 2 - 10, 52), fonts::kOutline25,
                   texts::kYes, onYes);
    addCloseButton(layer, view, frame, "c_s_btn.png", Vec2(middle + bw / 2 + 10, 52), fonts::kOutline25,
                   texts::kNo, onNo);
}

}  // namespace PopupArt
