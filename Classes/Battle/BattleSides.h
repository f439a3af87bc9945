#pragma once

#include <array>

#include "Classes/Battle/BattleLog.h"
#include "engine/base/Vector.h"

class DragonPacket;

namespace battle {

using Places = std::array<DragonPacket*, kPlaces>;

// Each side's cards by place, place = slot_num - 1. The first card listed for a slot takes it; a card
// outside slots 1..5 is not in the battle. Empty places are null.
Places cardsByPlace(const engine::Vector<DragonPacket*>& cards);

// A card's full strength, which its hit-point bar measures against; 0 for an empty place.
double fullStrength(const DragonPacket* card);

SideSetup sideOf(int owner, const Places& places);

// Both sides of a battle: the player's battle deck under the user id, the answer's opponents under its
// opponent id.
BattleSetup setupOf(int userId, const engine::Vector<DragonPacket*>& deck, int opponentId,
                    const engine::Vector<DragonPacket*>& opponents);

}  // namespace battle
