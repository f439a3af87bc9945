#include "Classes/Lobby/LobbyPopupView.h"

#include "engine/action/ActionEase.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/LayerColor.h"

using namespace engine;

namespace {

constexpr float kGrowSeconds = 0.4f;

}  // namespace

LobbyPopupView* LobbyPopupView::createWithFrameName(const std::string& frameName) {
    Sprite* frame = Sprite::createWithSpriteFrameName(frameName);
    if (!frame) return nullptr;
    auto* view = new LobbyPopupView();
    if (!view->initPopup(frame)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

LobbyPopupView* LobbyPopupView::createWithFile(const std::string& path) {
    Sprite* frame = Sprite::create(path);
    if (!frame) return nullptr;
    auto* view = new LobbyPopupView();
    if (!view->initPopup(frame)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool LobbyPopupView::initPopup(Sprite* frame) {
    if (!CommonView::init()) return false;
    const Size& size = getContentSize();
    _shade = LayerColor::create(Color4B(0, 0, 0, 150), size.width, size.height);
    if (_shade) {
        _shade->setPosition(0, 0);
        addChild(_shade, 0);
    }
    _frame = frame;
    _frame->setPosition(size.width / 2, size.height / 2);
    _frame->setScale(0);
    addChild(_frame, 1);
    _frame->runAction(EaseBackOut::create(ScaleTo::create(kGrowSeconds, 1.0f)));
    return true;
}
