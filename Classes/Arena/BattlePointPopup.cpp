#include "Classes/Arena/BattlePointPopup.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonUtil.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "engine/scene/Label.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace BattlePointPopup {

namespace {

constexpr float kMessageWidth = 232;

// A sprite frame on the frame, with an optional picture or text centred in it.
Sprite* addPicture(Sprite* frame, const char* name, const Vec2& position) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    frame->addChild(sprite, 1);
    return sprite;
}

void centreIn(Node* holder, Node* content) {
    if (!holder || !content) return;
    const Size& size = holder->getContentSize();
    content->setPosition(size.width / 2, size.height / 2);
    holder->addChild(content, 1);
}

void addTexts(Sprite* frame, int battlePotions) {
    const Size& size = frame->getContentSize();
    if (Sprite* holder = addPicture(frame, "popup_item_image_bg.png", Vec2(112, 196)))
        centreIn(holder, Sprite::createWithSpriteFrameName("c_potion_5.png"));
    if (Sprite* holder = addPicture(frame, "popup_item_name_bg.png", Vec2(314, 232)))
        centreIn(holder, LobbyArt::centredLabel(fonts::kOutline25, "Battle Potion"));
    addPicture(frame, "popup_bag.png", Vec2(80, 108));
    if (Label* count = LobbyArt::centredLabel(fonts::kOutline20, stringf("x %d", battlePotions))) {
        count->setPosition(135, 101);
        frame->addChild(count, 2);
    }
    if (Label* message = Label::createWithBMFont(fonts::kOutline25, kMessage, TextHAlignment::LEFT,
                                                 static_cast<int>(kMessageWidth))) {
        message->setAnchorPoint(Vec2(0, 1));
        message->setPosition(201, 203);
        frame->addChild(message, 2);
    }
    if (Label* title = Label::createWithBMFont(fonts::kOutline30, texts::kWarning, TextHAlignment::CENTER,
                                               static_cast<int>(size.width - 60))) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->setPosition(size.width / 2, size.height - 27);
        frame->addChild(title, 2);
    }
}

void addChoice(LobbyPopupView* view, const char* text, float side, const std::function<void()>& then) {
    Sprite* frame = view->getFrame();
    LxButton* button = LxButton::createWithSpriteFrameName(
        view, "c_s_btn.png",
        [view, then](LxButton*) {
            if (then) then();
            view->removeFromParentAndCleanup(true);
        },
        kButtonTypeScale);
    if (!button) return;
    LobbyArt::labelButton(button, fonts::kOutline25, text, 5);
    const float width = button->getContentSize().width;
    button->setPosition(frame->getContentSize().width / 2 + side * (width / 2 + 10), 52);
    frame->addChild(button, 3);
}

}  // namespace

LobbyPopupView* create(int battlePotions, const std::function<void()>& onYes) {
    LobbyPopupView* view = LobbyPopupView::createWithFrameName("popup_2.png");
    if (!view) return nullptr;
    addTexts(view->getFrame(), battlePotions);
    addChoice(view, texts::kYes, -1, onYes);
    addChoice(view, texts::kNo, 1, nullptr);
    return view;
}

}  // namespace BattlePointPopup
