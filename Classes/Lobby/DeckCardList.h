#pragma once

#include "Classes/Lobby/LobbyPart.h"
#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine
class CommonView;
class DeckSlots;
class DragonPacket;
class LxButton;
class LxScrollView;

// The card list that slides up under a deck slot: the cards outside the slots, most valuable first. A
// tap previews the card in the slot; closing the list asks whether to set it.
class DeckCardList : private LobbyPart {
public:
    DeckCardList(CommonLayer* layer, DeckSlots& slots);

    void open(engine::Ref* slot);

private:
    engine::Node* makeCell(LxButton* slot, DragonPacket* card, LxScrollView* scroll,
                           const engine::Size& size);
    void close(LxButton* slot, CommonView* view);
    void askToSet(LxButton* slot, DragonPacket* card);

    DeckSlots& _slots;
};
