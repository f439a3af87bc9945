/*
 * Puts the energy potion offer together on a popup frame: title, potion picture with its name, the
 * number owned, the question and the two buttons. The pieces are children of the frame, or of a
 * holder on it, so their positions are relative to those and not to the layer.
 */
#include "Classes/Journey/EnergyPopup.h"

#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/CommonUtil.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace EnergyPopup {

LobbyPopupView* show(CommonLayer* layer, int energyPotions, const std::function<void()>& onYes) {
    LobbyPopupView* view = PopupArt::open(layer, "popup_2.png", CommonLayer::kPopupZOrder);
    // Callers must expect null when the popup can't be opened; onYes is then never wired to a
    // button.
    if (!view) return nullptr;
    Sprite* frame = view->getFrame();
    PopupArt::addTitle(frame, texts::kWarning);
    PopupArt::addHolder(frame, "popup_item_image_bg.png", Vec2(112, 196), "c_potion_4.png");
    if (Sprite* name = PopupArt::addHolder(frame, "popup_item_name_bg.png", Vec2(314, 232))) {
        const Size& own = name->getContentSize();
        PopupArt::addLabel(name, fonts::kOutline25, "Energy Potion", Vec2(own.width / 2, own.height / 2 - 5));
    }
    PopupArt::addHolder(frame, "popup_bag.png", Vec2(80, 108));
    PopupArt::addLabel(frame, fonts::kOutline20, stringf("x %d", energyPotions), Vec2(135, 101));
    // Anchored at its top left corner, so the wrapped lines grow downwards from y 203.
    if (Label* text = PopupArt::addLabel(frame, fonts::kOutline25, kMessage, Vec2(201, 203), Vec2(0, 1))) {
        text->setMaxLineWidth(232);
        text->setAlignment(TextHAlignment::LEFT);
    }
    PopupArt::addYesNo(layer, view, frame, onYes, nullptr);
    return view;
}

}  // namespace EnergyPopup
