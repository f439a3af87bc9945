#pragma once

#include "engine/scene/Node.h"

class DragonListPacket;
class DragonPacket;

// The row of deck-card thumbnails along the bottom of the field map, in slot order.
class DeckStrip : public engine::Node {
public:
    static constexpr float kHeight = 70;

    static DeckStrip* create(float width);
    // Draws the deck of the list again from scratch.
    void refresh(const DragonListPacket* cards);
    // The deck cards of the list by slot_num, smallest first.
    static std::vector<DragonPacket*> deckOf(const DragonListPacket* cards);

protected:
    DeckStrip() = default;
};
