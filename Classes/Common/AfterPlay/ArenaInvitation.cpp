#include "Classes/Common/AfterPlay/ArenaInvitation.h"

#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/AfterPlay/SlotNotices.h"
#include "Classes/Common/Fonts.h"
#include "Classes/CommonLayer.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Scenes/LobbyScene.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace ArenaInvitation {

void openArena() {
    // The arena scene takes this over once it is part of the game; until then the lobby.
    CommonLayer::replaceFadeScene(LobbyScene::scene());
}

LobbyPopupView* show(CommonLayer* layer, const std::function<void()>& onNo) {
    LobbyPopupView* view = PopupArt::open(layer, "popup_2.png", CommonLayer::kPopupZOrder);
    if (!view) return nullptr;
    Sprite* frame = view->getFrame();
    const Size& size = frame->getContentSize();
    PopupArt::addTitle(frame, SlotNotices::kTitle);
    if (Label* text = PopupArt::addLabel(frame, fonts::kOutline25, kMessage, Vec2(16, 177), Vec2(0, 0.5f))) {
        text->setMaxLineWidth(size.width - 32);
        text->setAlignment(TextHAlignment::LEFT);
    }
    PopupArt::addYesNo(layer, view, frame, openArena, onNo);
    return view;
}

}  // namespace ArenaInvitation
