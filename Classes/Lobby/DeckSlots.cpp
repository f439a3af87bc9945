/*
 * Draws the deck slots as buttons on the lobby's main view and keeps their pictures in step with
 * what the player does. A slot's number is also its button's tag, and whether it is filled is read
 * from the picture inside the button, not from a separate field. A tap leads to the detail popup
 * or, for an empty slot, to the card list, which calls back here to preview and set cards.
 * Pictures change at once while the request that records the change is still under way.
 */
#include "Classes/Lobby/DeckSlots.h"
#include "Classes/Common/NodeFactory.h"

#include <functional>

#include "Classes/Common/Fonts.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/CommonView.h"
#include "Classes/DCardSprite.h"
#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Lobby/LobbyTags.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

const char* const kNoCardsInSlots = "Please Set with Play Cards in slots";
const char* const kLastCard = "You must have at least one card!";
const char* const kNoCardToSwap = "You need more card if you want to swap card.";

// One deck slot: when it opens, its lock text, and where it stands (x in slot widths from the centre).
struct SlotRow {
    int openLevel;
    const char* lockText;
    const char* lockFont;
    float xInWidths;
    float dy;
    float scale;
    int z;
    int textZ;
    float shadowDyInHeights;
    int shadowZ;
};
// Row n-1 describes slot n, in the order of SlotRow's fields. Slot 2 stands one slot width left of
// the centre and 90 up, at nine tenths of its size; its shadow lies 0.45 of the slot's height
// below it.
const SlotRow kSlots[LobbyTags::kSlotCount] = {
    {1, "Opens at Lv.1", fonts::kOutline20, -2, -10, 1.0f, 3, 3, -0.5f, 2},
    {5, "Opens at Lv.5", fonts::kOutline18, -1, 90, 0.9f, 1, 1, -0.45f, 0},
    {10, "Opens at Lv.10", fonts::kOutline18, 0, 40, 1.0f, 2, 2, -0.5f, 1},
    {30, "Opens at Lv.30", fonts::kOutline18, 1, 90, 0.9f, 1, 1, -0.45f, 0},
    {70, "Opens at Lv.70", fonts::kOutline18, 2, -10, 1.0f, 3, 3, -0.5f, 2},
};

// Gives an empty list when no cards have been received, so callers can loop without a null check.
// The reference is to the live list, not a copy.
const Vector<DragonPacket*>& ownedCards() {
    static const Vector<DragonPacket*> kNone;
    return StaticVars::s_dragonPacket ? StaticVars::s_dragonPacket->list : kNone;
}

}  // namespace

// The list gets a reference to this object while it is still being built, which works because its
// constructor only stores it.
DeckSlots::DeckSlots(CommonLayer* layer) : LobbyPart(layer), _list(layer, *this) {}

void DeckSlots::build(CommonView* mainView) {
    _mainView = mainView;
    // The buttons must exist before fillSlots, which finds them by tag.
    for (int slot = 1; slot <= LobbyTags::kSlotCount; ++slot) addSlot(slot);
    fillSlots();
}

void DeckSlots::addSlot(int slot) {
    const SlotRow& row = kSlots[slot - 1];
    LxButton* button = LxButton::createWithSpriteFrameName(
        _layer, "c_card_slot_180.jpg", [this](LxButton* b) { showDetailDragon(b); }, kButtonTypeTint);
    if (!button) return;
    const Size& view = _mainView->getContentSize();
    const Size& own = button->getContentSize();
    // The unscaled width is used, so slots drawn at 0.9 keep the same spacing as the others.
    const Vec2 place(view.width / 2 + row.xInWidths * own.width, view.height / 2 + row.dy);
    button->setPosition(place);
    button->setScale(row.scale);
    // The tag is what getSlot, the card list's slot_size test and the set request use as the slot
    // number.
    _mainView->addChild(button, row.z, slot);
    if (Sprite* shadow = Sprite::createWithSpriteFrameName("l_card_bottom.png")) {
        shadow->setPosition(place.x, place.y + row.shadowDyInHeights * own.height);
        shadow->setScale(row.scale);
        _mainView->addChild(shadow, row.shadowZ);
    }
    // Without a user packet the level counts as 0, below the first slot's 1, so every slot gets
    // its lock.
    const int level = StaticVars::s_userPacket ? StaticVars::s_userPacket->level : 0;
    // Only locked slots go past this point: at level 7 slots 1 and 2 return here and 3 to 5 get a
    // lock and text.
    if (level >= row.openLevel) return;
    if (Sprite* lock = Sprite::createWithSpriteFrameName("locker.png")) {
        lock->setColor(Color3B(150, 150, 150));
        lock->setPosition(place);
        lock->setScale(row.scale);
        _mainView->addChild(lock, 3);
    }
    if (Label* text = LobbyArt::centredLabel(row.lockFont, row.lockText)) {
        text->setPosition(place.x, place.y - 65);
        _mainView->addChild(text, row.textZ);
    }
}

void DeckSlots::fillSlots() {
    for (DragonPacket* card : ownedCards()) {
        // Cards outside the deck carry slot_num 0 and are passed over, as is any number beyond the
        // last slot.
        if (card->slot_num >= 1 && card->slot_num <= LobbyTags::kSlotCount)
            showInSlot(getSlot(card->slot_num), card);
    }
}

LxButton* DeckSlots::getSlot(int slot) const {
    // Null before build has run, for a number outside the slots, or where the button could not be
    // made; showInSlot accepts that null.
    if (!_mainView || slot < 1 || slot > LobbyTags::kSlotCount) return nullptr;
    return dynamic_cast<LxButton*>(_mainView->getChildByTag(slot));
}

bool DeckSlots::hasCardInAnySlot() const {
    for (int slot = 1; slot <= LobbyTags::kSlotCount; ++slot) {
        LxButton* button = getSlot(slot);
        // Shadow, lock and lock text are added to the main view and not to the button, so a child
        // here stands for a card picture. A card that is only being previewed counts too.
        if (button && !button->getChildren().empty()) return true;
    }
    return false;
}

bool DeckSlots::requireCardInSlots() const {
    if (hasCardInAnySlot()) return true;
    _layer->showPopup(texts::kWarning, kNoCardsInSlots, nullptr);
    return false;
}

void DeckSlots::showInSlot(Node* slot, DragonPacket* card) {
    if (!slot) return;
    // The old picture goes first, so a null card empties the slot and pictures never pile up.
    slot->removeAllChildren();
    if (!card) return;
    CardSprite* sprite = CardSprite::createWithSpriteFrameName(card->clone());
    if (!sprite) return;
    const Size& size = slot->getContentSize();
    sprite->setWidth(size.width);
    sprite->setPosition(size.width / 2, size.height / 2);
    slot->addChild(sprite);
}

DragonPacket* DeckSlots::cardInSlot(int slot) {
    DragonPacket* found = nullptr;
    // The whole list is searched, so if two cards carry the same number the later one is returned.
    for (DragonPacket* card : ownedCards())
        if (card->slot_num == slot) found = card;
    return found;
}

DragonPacket* DeckSlots::cardWithId(int id) {
    for (DragonPacket* card : ownedCards())
        if (card->id == id) return card;
    return nullptr;
}

DragonPacket* DeckSlots::cardShownIn(LxButton* slot) {
    if (!slot) return nullptr;
    for (Node* child : slot->getChildren()) {
        // This is the packet held by the picture, a clone from the time it was drawn; its slot_num
        // may lag behind the owned list, while its id still identifies the card.
        if (auto* card = dynamic_cast<CardSprite*>(child)) return card->getPacket();
    }
    return nullptr;
}

// ---- the detail popup of a filled slot

void DeckSlots::showDetailDragon(LxButton* slot) {
    if (!slot) return;
    DragonPacket* card = cardShownIn(slot);
    // An empty slot has no details to show, so the tap goes on to the card list, which itself
    // refuses a slot the player may not use yet.
    if (slot->getChildren().empty() || !card) {
        showDragonList(slot);
        return;
    }
    LobbyPopupView* view = LobbyPopupView::createWithFrameName("popup_card_levelup.png");
    if (!view) return;
    _layer->addChild(view, 1, LobbyTags::kTagDetailView);
    Sprite* frame = view->getFrame();
    const Size& size = frame->getContentSize();
    LobbyArt::addTitle(frame, "Details", 40);
    CardInfoPanel::addTo(frame, card);
    LxButton* close = LxButton::createWithSpriteFrameName(
        _layer, "setting_btn_close.png", [view](LxButton*) { view->removeFromParentAndCleanup(true); },
        kButtonTypeTint);
    if (close) {
        const Size& own = close->getContentSize();
        close->setPosition(size.width - own.width / 2, size.height - own.height / 2);
        frame->addChild(close, 3);
    }
    // Holds the card for the Remove button, since the slot's picture that owns it may be replaced
    // while the popup is open.
    RefPtr<DragonPacket> shown(card);
    struct Choice {
        const char* text;
        Vec2 place;
        std::function<void()> action;
    };
    const Choice choices[] = {
        {"Remove", Vec2(372, 70), [this, slot, view, shown] { removeFromSlot(slot, shown.get(), view); }},
        {"Swap", Vec2(576, 70), [this, slot, view] { swapSlot(slot, view); }},
    };
    for (const Choice& choice : choices) {
        // Copied into the callback because the choices array ends with this function, long before
        // the button is tapped.
        auto action = choice.action;
        LxButton* button = labelledButton(_layer, "c_s_btn.png", fonts::kOutline33, choice.text, 5,
                                          [action](LxButton*) { action(); });
        if (!button) continue;
        button->setPosition(choice.place);
        frame->addChild(button, 3);
    }
}

void DeckSlots::removeFromSlot(LxButton* slot, DragonPacket* card, CommonView* detail) {
    // Counts by the owned list, not by pictures. With cards in slots 1 and 3 the count is 2 and
    // one may go; with a single card the warning appears and the popup stays open.
    int placed = 0;
    for (DragonPacket* each : ownedCards())
        if (each->slot_num > 0) ++placed;
    if (placed < 2) {
        _layer->showPopup(texts::kWarning, kLastCard, nullptr);
        return;
    }
    // The card's id is read before the popup goes, because the popup's Remove button holds the
    // reference that keeps the card alive.
    setDragonSlot(card->id, 0);
    slot->removeAllChildren();
    detail->removeFromParentAndCleanup(true);
}

void DeckSlots::swapSlot(LxButton* slot, CommonView* detail) {
    // Keeps the slot button alive after the popup is gone, as the list is opened for it
    // afterwards.
    RefPtr<LxButton> keep(slot);
    detail->removeFromParentAndCleanup(true);
    // The count includes the card in this slot, so 2 is the least that leaves another card to swap
    // with.
    if (ownedCards().size() < 2) {
        _layer->showPopup(texts::kWarning, kNoCardToSwap, nullptr);
        return;
    }
    showDragonList(slot);
}

void DeckSlots::setDragonSlot(int dragonId, int slot) {
    // Slot 0 takes the card out of the deck; 1 and up place it there.
    send(Endpoint::kUpdateDragonSlotNum, {userId(), dragonId, slot},
         [this](const Response& response) { onResponseSetDragonSlot(response); });
}

void DeckSlots::onResponseSetDragonSlot(const Response& response) {
    // The envelope has made the answer's card list current; the slots already show it.
    if (!response.success) _layer->showNetworkError(nullptr);
}
