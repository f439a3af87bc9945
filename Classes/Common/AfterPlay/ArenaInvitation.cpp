/*
 * Wires a yes/no question to its two outcomes: YES gets the scene change as its handler, while NO
 * gets the function passed in by the caller.
 */
#include "Classes/Common/AfterPlay/ArenaInvitation.h"

#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/AfterPlay/SlotNotices.h"
#include "Classes/CommonLayer.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Scenes/ArenaScene.h"

namespace ArenaInvitation {

void openArena() {
    CommonLayer::replaceFadeScene(ArenaScene::scene());
}

LobbyPopupView* show(CommonLayer* layer, const std::function<void()>& onNo) {
    return PopupArt::openQuestion(layer, SlotNotices::kTitle, kMessage, openArena, onNo);
}

}  // namespace ArenaInvitation
