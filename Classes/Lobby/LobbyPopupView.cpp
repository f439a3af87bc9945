/*
 * Builds the lobby's popups and their titles. Both public factories make a sprite and pass it to
 * createWithFrame, which gives null for a missing picture, so callers have to test the result
 * before they use getFrame(). initPopup sets up the base view first, then adds the frame with its
 * veil and starts its growth; its result tells keepIfBuilt whether the view is complete.
 */
#include "Classes/Lobby/LobbyPopupView.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "engine/scene/Label.h"

using namespace engine;

namespace {

constexpr float kGrowSeconds = 0.4f;

}  // namespace

namespace LobbyArt {

Label* centredLabel(const char* font, const std::string& text) {
    return bitmapLabel(font, text);
}

void addTitle(Sprite* frame, const std::string& text, float below, float lineWidth) {
    Label* title =
        Label::createWithBMFont(fonts::kOutline43, text, TextHAlignment::CENTER, static_cast<int>(lineWidth));
    if (!title) return;
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& size = frame->getContentSize();
    // y counts up from the bottom edge: in a frame 600 high, `below` = 45 puts the title's centre
    // at 555.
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
    _frame = frame;
    if (!addVeiledFrame(this, _frame)) return false;
    popIn(_frame, kGrowSeconds);
    return true;
}
