#pragma once

#include <functional>

namespace engine {
class Node;
class Ref;
}  // namespace engine
class ArenaPacket;
class LxScrollView;

// One opponent in an arena list: the row button with the opponent's deck as thumbnails, the level and
// the name. The press goes to the scene, which decides between a battle and the battle-point popup.
namespace OpponentRow {

// A row node for the list (not yet added); null when the row picture is missing.
engine::Node* create(engine::Ref* target, LxScrollView* list, ArenaPacket* opponent, float firstThumbX,
                     const std::function<void()>& onPress);

}  // namespace OpponentRow
