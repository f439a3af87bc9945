#include "Classes/Common/AfterPlay/ArenaInvitation.h"

#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/AfterPlay/SlotNotices.h"
#include "Classes/CommonLayer.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Scenes/LobbyScene.h"

namespace ArenaInvitation {

engine::Scene* arenaScene() {
    // The arena scene takes this over once it is part of the game; until then the lobby.
    return LobbyScene::scene();
}

void openArena() {
    CommonLayer::replaceFadeScene(arenaScene());
}

LobbyPopupView* show(CommonLayer* layer, const std::function<void()>& onNo) {
    return PopupArt::openQuestion(layer, SlotNotices::kTitle, kMessage, openArena, onNo);
}

}  // namespace ArenaInvitation
