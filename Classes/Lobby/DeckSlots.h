#pragma once

#include "Classes/Lobby/DeckCardList.h"
#include "Classes/Lobby/LobbyPart.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine
class CommonView;
class DragonPacket;
class LxButton;

// The five deck slots on the lobby's floor: their locks, the cards they show, the detail popup of a
// filled slot (Remove, Swap) and the card list of an empty one, and the request that moves a card in or
// out of a slot.
class DeckSlots : private LobbyPart {
public:
    explicit DeckSlots(CommonLayer* layer);

    // Adds the slots to the main view and shows the cards that sit in them.
    void build(CommonView* mainView);

    void showDetailDragon(LxButton* slot);
    void showDragonList(engine::Ref* slot) { _list.open(slot); }
    void onResponseSetDragonSlot(const Response& response);

    LxButton* getSlot(int slot) const;
    // True when a slot shows a card; otherwise the player is told to set one and false comes back.
    bool requireCardInSlots() const;

    // Shared with the card list.
    // Also the arena's deck panel: the card's picture fills the slot, or the slot stays empty.
    static void showInSlot(engine::Node* slot, DragonPacket* card);
    static DragonPacket* cardInSlot(int slot);
    static DragonPacket* cardWithId(int id);
    static DragonPacket* cardShownIn(LxButton* slot);
    void setDragonSlot(int dragonId, int slot);

private:
    bool hasCardInAnySlot() const;
    void addSlot(int slot);
    void fillSlots();
    void removeFromSlot(LxButton* slot, DragonPacket* card, CommonView* detail);
    void swapSlot(LxButton* slot, CommonView* detail);

    CommonView* _mainView = nullptr;
    DeckCardList _list;
};
