#pragma once

#include <functional>

namespace engine {
class Node;
}
class CommonLayer;

// The player's own level-up: the "levelup.png" banner with its light burst, the "Level up" notice, then
// the notice of what the new level opens (slot notices), then the arena offer or the card level-ups.
namespace UserLevelUp {

inline const char* const kTitle = "Level up";
inline const char* const kMessage = "Recharged Energy Points!\nBattle Points!";

struct Steps {
    std::function<void()> bannerShown;       // when the notice opens (the field map enables its button)
    std::function<void()> rebuildLists;      // on the notice's OK, before the slot notice
    std::function<void()> showCardLevelUps;  // the end of the sequence, unless the arena offer is taken
};

// Plays the sequence in the view of the layer for the player's level in StaticVars::s_userPacket.
void play(CommonLayer* layer, engine::Node* view, const Steps& steps);

// The slot notice of the level (or none) and what follows it.
void showSlotNotice(CommonLayer* layer, int level, const std::function<void()>& showCardLevelUps);

}  // namespace UserLevelUp
