#include "Classes/Arena/BattlePointPopup.h"

#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonUtil.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace BattlePointPopup {

namespace {

constexpr float kMessageWidth = 232;

}  // namespace

LobbyPopupView* show(CommonLayer* layer, int z, int tag, int battlePotions,
                     const std::function<void()>& onYes) {
    LobbyPopupView* view = PopupArt::open(layer, "popup_2.png", z, tag);
    if (!view) return nullptr;
    Sprite* frame = view->getFrame();
    PopupArt::addHolder(frame, "popup_item_image_bg.png", Vec2(112, 196), "c_potion_5.png");
    if (Sprite* name = PopupArt::addHolder(frame, "popup_item_name_bg.png", Vec2(314, 232))) {
        const Size& size = name->getContentSize();
        PopupArt::addLabel(name, fonts::kOutline25, "Battle Potion", Vec2(size.width / 2, size.height / 2));
    }
    PopupArt::addHolder(frame, "popup_bag.png", Vec2(80, 108));
    PopupArt::addLabel(frame, fonts::kOutline20, stringf("x %d", battlePotions), Vec2(135, 101));
    if (Label* message = PopupArt::addLabel(frame, fonts::kOutline25, kMessage, Vec2(201, 203), Vec2(0, 1))) {
        message->setMaxLineWidth(kMessageWidth);
        message->setAlignment(TextHAlignment::LEFT);
    }
    PopupArt::addTitle(frame, texts::kWarning);
    PopupArt::addYesNo(layer, view, frame, onYes, nullptr);
    return view;
}

}  // namespace BattlePointPopup
