#pragma once

namespace engine {
class Sprite;
}
class DragonListPacket;

// The player's deck on the arena screen: the panel picture, and inside it, clipped to the panel, the lobby
// floor with its turning light and the five card slots showing the cards placed in them.
namespace ArenaDeckPanel {

constexpr int kSlotCount = 5;
// Tags of the slot sprites inside the clipped layer (1 to 5 by slot number) and of the clipped area.
constexpr int kTagClip = 50;
constexpr int kTagFloor = 51;
constexpr int kTagSlots = 52;

// Null when the panel picture is missing; the cards come from the list (may be null).
engine::Sprite* create(const DragonListPacket* cards);

}  // namespace ArenaDeckPanel
