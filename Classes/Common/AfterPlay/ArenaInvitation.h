#pragma once

#include <functional>

class CommonLayer;
class LobbyPopupView;

// The offer that follows the level-10 notice: join the arena now, or go on with the card level-ups.
namespace ArenaInvitation {

inline const char* const kMessage =
    "Arena is now opened!\nStreak more wins to get better rewards!\nDo you want to participate now?";

// Opens the offer at z 1001; YES leaves for the arena, NO runs onNo. Both close it.
LobbyPopupView* show(CommonLayer* layer, const std::function<void()>& onNo);

// Where YES leads: the arena.
void openArena();

}  // namespace ArenaInvitation
