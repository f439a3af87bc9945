#pragma once

#include <functional>

class CommonView;
class LobbyPopupView;

// The arena's answer to a row pressed without battle points: the battle potion the player holds and the
// offer to use one. Both buttons close it; YES first hands over to the scene.
namespace BattlePointPopup {

constexpr const char* kMessage = "Not Enough of Battle Points.\nUse Battle Potion?";

// Null when the frame is missing.
LobbyPopupView* create(int battlePotions, const std::function<void()>& onYes);

}  // namespace BattlePointPopup
