#pragma once

#include <functional>

class CommonLayer;
class LobbyPopupView;

// The offer of an energy potion when the party has no energy left to walk.
namespace EnergyPopup {

inline const char* const kMessage = "Not Enough of Battle Points.\nUse Energy Potion?";

// At z 1001 on the layer with the player's energy potions; YES runs onYes, NO only closes it.
LobbyPopupView* show(CommonLayer* layer, int energyPotions, const std::function<void()>& onYes);

}  // namespace EnergyPopup
