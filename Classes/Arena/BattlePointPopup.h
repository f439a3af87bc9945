#pragma once

#include <functional>

class CommonLayer;
class LobbyPopupView;

// The arena's answer to a row pressed without battle points: the battle potions the player holds and the
// offer to use one. Both buttons close it; YES first hands over to the scene.
namespace BattlePointPopup {

constexpr const char* kMessage = "Not Enough of Battle Points.\nUse Battle Potion?";

constexpr const char* kBuyPotions = "Not enough of potion.\nDo you want to buy potions now?";

// Opens it on the layer at z with the tag; null when the frame is missing.
LobbyPopupView* show(CommonLayer* layer, int z, int tag, int battlePotions,
                     const std::function<void()>& onYes);

// The offer wherever a battle needs a point the player lacks (the arena's rows, the lobby's revenge): the
// popup with the potions the user packet holds, whose YES runs fill (the scene's refill request) when
// there is a potion, and otherwise asks whether to buy potions, YES opening the shop on them.
LobbyPopupView* offer(CommonLayer* layer, int z, int tag, const std::function<void()>& fill);

}  // namespace BattlePointPopup
