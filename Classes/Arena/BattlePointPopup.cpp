/*
 * Builds the popup offered when a battle point is lacking and decides what its YES does. show only
 * lays out the frame and passes the YES action on to the buttons; offer wraps it with the potion
 * count and the choice between refilling and going to the shop. The count is read from the shared
 * user packet.
 */
#include "Classes/Arena/BattlePointPopup.h"

#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/CommonUtil.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace BattlePointPopup {

namespace {

constexpr float kMessageWidth = 232;
constexpr int kPotionTab = 1;

// Counts as no potions while there is no user packet.
int battlePotions() {
    return StaticVars::s_userPacket ? StaticVars::s_userPacket->item_8 : 0;
}

}  // namespace

// The battlePotions parameter hides the function of that name, so the number shown is the one the
// caller passes.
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
        // Wraps the text at this width, in addition to the line break already in the message.
        message->setMaxLineWidth(kMessageWidth);
        message->setAlignment(TextHAlignment::LEFT);
    }
    PopupArt::addTitle(frame, texts::kWarning);
    PopupArt::addYesNo(layer, view, frame, onYes, nullptr);
    return view;
}

LobbyPopupView* offer(CommonLayer* layer, int z, int tag, const std::function<void()>& fill) {
    // The count is read once for the label and again when YES is pressed, so the decision uses the
    // user packet as it is at that moment. The layer is captured as a plain pointer and must
    // outlive the popup.
    return show(layer, z, tag, battlePotions(), [layer, fill] {
        if (battlePotions() > 0) {
            if (fill) fill();
            return;
        }
        layer->showPopupYN(
            texts::kWarning, kBuyPotions, TextHAlignment::LEFT, [layer] { layer->showShop(kPotionTab); },
            nullptr);
    });
}

}  // namespace BattlePointPopup
