/*
 * Builds a sliding list of the cards that sit in no slot and lets the player try them in the slot
 * that was tapped. Opening it adds a view with the list picture and a screen-wide button behind
 * it; each cell's tap only redraws the slot through DeckSlots. Closing compares what the slot
 * shows with the current card list and, if that card is not set yet, asks the player. Only a yes
 * sends the request, and a no puts the slot's former picture back.
 */
#include "Classes/Lobby/DeckCardList.h"

#include <utility>
#include <vector>

#include "Classes/CommonLayer.h"
#include "Classes/CommonView.h"
#include "Classes/DCardSprite.h"
#include "Classes/Lobby/DeckSlots.h"
#include "Classes/Lobby/LobbyTags.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/StaticVars.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

constexpr float kSlideSeconds = 0.5f;
constexpr int kColumns = 7;

}  // namespace

DeckCardList::DeckCardList(CommonLayer* layer, DeckSlots& slots) : LobbyPart(layer), _slots(slots) {}

void DeckCardList::open(Ref* sender) {
    auto* slot = dynamic_cast<LxButton*>(sender);
    const UserPacket* user = StaticVars::s_userPacket;
    // The slot's tag is its number, so a slot_size of 2 lets slots 1 and 2 open the list and a tap
    // on slot 3 does nothing.
    if (!slot || !user || user->slot_size < slot->getTag()) return;
    // The view keeps its tag until its closing slide has ended, so a second list cannot open over
    // one that is still leaving.
    if (_layer->getChildByTag(LobbyTags::kTagListView)) return;
    CommonView* view = CommonView::create();
    Sprite* list = Sprite::createWithSpriteFrameName("l_list_bg.png");
    if (!view || !list) return;
    _layer->addChild(view, 1, LobbyTags::kTagListView);
    const Size& screen = view->getContentSize();
    const Size& own = list->getContentSize();
    // The list starts just below the screen and its slide ends at plus half its height: a picture
    // 200 high moves its centre from -100 to 100.
    list->setPosition(screen.width / 2, -own.height / 2);
    view->addChild(list, 1, LobbyTags::kTagListPicture);

    const Size area(own.width - 20, own.height - 20);
    LxScrollView* scroll = LxScrollView::create(util().scale, area);
    if (scroll) {
        scroll->setDirection(SCROLL_DIRECTION_HORIZONTAL);
        scroll->setScrollEase(true);
        scroll->setPosition(own.width / 2, own.height / 2 - 5);
        list->addChild(scroll, 1, LobbyTags::kTagListScroll);
        std::vector<std::pair<Node*, DragonPacket*>> cells;
        for (DragonPacket* card :
             StaticVars::s_dragonPacket ? StaticVars::s_dragonPacket->list : Vector<DragonPacket*>()) {
            if (card->slot_num != 0) continue;
            if (Node* cell = makeCell(slot, card, scroll, Size(area.width / kColumns, area.height)))
                cells.emplace_back(cell, card);
        }
        // Highest value first: each place takes the most valuable card among those after it.
        for (size_t i = 0; i < cells.size(); ++i) {
            // With values 10, 30, 20 the first pass gives 30, 10, 20 and the second 30, 20, 10.
            // The cells enter the scroll view only after this, in their final order.
            for (size_t j = i + 1; j < cells.size(); ++j) {
                if (cells[i].second->value < cells[j].second->value) std::swap(cells[i], cells[j]);
            }
        }
        for (auto& cell : cells) scroll->addChildNode(cell.first);
    }

    // The callback holds a reference to the slot button, so the button outlives the list even if
    // it leaves the lobby meanwhile.
    RefPtr<LxButton> target(slot);
    // Lies at z 0 under the list picture at z 1 and fills the screen, so a tap beside the list
    // closes it.
    LxButton* outside = LxButton::create(
        _layer, screen, [this, target, view](LxButton*) { close(target.get(), view); }, kButtonTypePlain);
    if (outside) {
        outside->setPosition(screen.width / 2, screen.height / 2);
        view->addChild(outside, 0, LobbyTags::kTagListClose);
    }
    list->runAction(
        EaseExponentialOut::create(MoveTo::create(kSlideSeconds, Vec2(screen.width / 2, own.height / 2))));
}

Node* DeckCardList::makeCell(LxButton* slot, DragonPacket* card, LxScrollView* scroll, const Size& size) {
    // Keeps the packet alive for as long as the cell can be tapped, even if the owned card list is
    // replaced in the meantime.
    RefPtr<DragonPacket> chosen(card);
    LxButton* button = LxButton::createWithSpriteFrameName(
        _layer, "c_card_slot_110.jpg",
        [this, slot, chosen](LxButton*) { _slots.showInSlot(slot, chosen.get()); }, kButtonTypeTint);
    // The caller leaves a card out of the list when its cell comes back null.
    if (!button) return nullptr;
    Node* cell = Node::create();
    cell->setContentSize(size);
    cell->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setScrollView(scroll);
    button->setPosition(size.width / 2, size.height / 2);
    cell->addChild(button);
    if (CardSprite* sprite = CardSprite::createWithSpriteFrameName(card->clone())) {
        const Size& b = button->getContentSize();
        sprite->setWidth(b.width);
        sprite->setPosition(b.width / 2, b.height / 2);
        button->addChild(sprite);
    }
    return cell;
}

void DeckCardList::close(LxButton* slot, CommonView* view) {
    auto* outside = dynamic_cast<LxButton*>(view->getChildByTag(LobbyTags::kTagListClose));
    if (outside) {
        // The button is disabled on the first tap, so further taps during the slide cannot ask the
        // question or start the slide again.
        if (!outside->isEnable()) return;
        outside->setEnable(false);
    }
    // The slot's picture holds a copy; the current card list says whether the card is set yet.
    DragonPacket* shown = DeckSlots::cardShownIn(slot);
    if (DragonPacket* current = shown ? DeckSlots::cardWithId(shown->id) : nullptr) shown = current;
    // A card whose slot_num is not 0 already sits in a slot, so closing without a new choice asks
    // nothing.
    if (shown && shown->slot_num == 0) askToSet(slot, shown);
    Node* list = view->getChildByTag(LobbyTags::kTagListPicture);
    if (!list) {
        view->removeFromParentAndCleanup(true);
        return;
    }
    const float W = view->getContentSize().width;
    const float h = list->getContentSize().height;
    // The view is removed only after the slide, since removing it earlier would take the moving
    // picture with it.
    list->runAction(
        Sequence::create(EaseExponentialIn::create(MoveTo::create(kSlideSeconds, Vec2(W / 2, -h / 2))),
                         CallFunc::create([view] { view->removeFromParentAndCleanup(true); }), nullptr));
}

void DeckCardList::askToSet(LxButton* slot, DragonPacket* card) {
    RefPtr<LxButton> target(slot);
    RefPtr<DragonPacket> chosen(card);
    // The number is copied now, so both answers work on the slot that was tapped. No looks up the
    // card recorded for that number and redraws it, or empties the slot if there is none.
    const int number = slot->getTag();
    _layer->showPopupYN(
        "Notice", "Do you want to set this card??",
        [this, chosen, number] { _slots.setDragonSlot(chosen->id, number); },
        [this, target, number] { _slots.showInSlot(target.get(), DeckSlots::cardInSlot(number)); });
}
