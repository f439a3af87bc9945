#pragma once

#include <functional>

class CommonLayer;
class LobbyPopupView;

// The arena's answer to a row pressed without battle points: the battle potions the player holds and the
// offer to use one. Both buttons close it; YES first hands over to the scene.
namespace BattlePointPopup {

constexpr const char* kMessage = "Not Enough of Battle Points.\nUse Battle Potion?";

// Opens it on the layer at z with the tag; null when the frame is missing.
LobbyPopupView* show(CommonLayer* layer, int z, int tag, int battlePotions,
                     const std::function<void()>& onYes);

}  // namespace BattlePointPopup
