#include "Classes/Lobby/LobbyPopupView.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

constexpr float kGrowSeconds = 0.4f;

}  // namespace

namespace LobbyArt {

Label* centredLabel(const char* font, const std::string& text) {
    Label* label = Label::createWithBMFont(font, text);
    if (label) label->setAnchorPoint(Vec2(0.5f, 0.5f));
    return label;
}

LxButton* labelledButton(Ref* target, const std::string& frame, const char* font, const std::string& text,
                         float below, const std::function<void(LxButton*)>& callback) {
    LxButton* button = LxButton::createWithSpriteFrameName(target, frame, callback, kButtonTypeScale);
    if (!button) return nullptr;
    if (Label* label = centredLabel(font, text)) {
        const Size& size = button->getContentSize();
        label->setPosition(size.width / 2, size.height / 2 - below);
        button->addChild(label, 1);
    }
    return button;
}

void addTitle(Sprite* frame, const std::string& text, float below, float lineWidth) {
    Label* title =
        Label::createWithBMFont(fonts::kOutline43, text, TextHAlignment::CENTER, static_cast<int>(lineWidth));
    if (!title) return;
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& size = frame->getContentSize();
    title->setPosition(size.width / 2, size.height - below);
    frame->addChild(title, 2);
}

}  // namespace LobbyArt

LobbyPopupView* LobbyPopupView::createWithFrameName(const std::string& frameName) {
    return createWithFrame(Sprite::createWithSpriteFrameName(frameName));
}

LobbyPopupView* LobbyPopupView::createWithFile(const std::string& path) {
    return createWithFrame(Sprite::create(path));
}

LobbyPopupView* LobbyPopupView::createWithFrame(Sprite* frame) {
    if (!frame) return nullptr;
    auto* view = new LobbyPopupView();
    return keepIfBuilt(view, view->initPopup(frame));
}

bool LobbyPopupView::initPopup(Sprite* frame) {
    if (!CommonView::init()) return false;
    const Size& size = getContentSize();
    if (LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 150), size.width, size.height)) {
        shade->setPosition(0, 0);
        addChild(shade, 0);
    }
    _frame = frame;
    _frame->setPosition(size.width / 2, size.height / 2);
    _frame->setScale(0);
    addChild(_frame, 1);
    _frame->runAction(EaseBackOut::create(ScaleTo::create(kGrowSeconds, 1.0f)));
    return true;
}
