/*
 * Fills a strip with one thumbnail for each card that has a slot. refresh clears the strip, asks
 * deckOf for the filtered and sorted cards, and places the thumbnails from left to right.
 */
#include "Classes/Journey/DeckStrip.h"

#include <utility>
#include <vector>

#include "Classes/DThumbSprite.h"
#include "Classes/Protocol/DragonPacket.h"
#include "Classes/Protocol/ListPackets.h"

using namespace engine;

namespace {

constexpr float kThumbScale = 0.7f;
constexpr float kFirstX = 55;  // from the left edge of the 960-point play area
constexpr float kStep = 75;

}  // namespace

DeckStrip* DeckStrip::create(float width) {
    auto* strip = new DeckStrip();
    if (!strip->init()) {
        delete strip;
        return nullptr;
    }
    strip->setContentSize(Size(width, kHeight));
    strip->setAnchorPoint(Vec2(0.5f, 0.5f));
    strip->autorelease();
    return strip;
}

// A null list gives an empty deck, and slot 0 means not in the deck. The pointers are the list's
// own cards, not copies. Slots 3, 1, 2 become 1, 3, 2 after the first pass and 1, 2, 3 after the
// second.
std::vector<DragonPacket*> DeckStrip::deckOf(const DragonListPacket* cards) {
    std::vector<DragonPacket*> deck;
    if (!cards) return deck;
    for (DragonPacket* card : cards->list)
        if (card->slot_num != 0) deck.push_back(card);
    // Each place takes the smallest slot among those after it.
    for (size_t i = 0; i < deck.size(); ++i) {
        for (size_t j = i + 1; j < deck.size(); ++j) {
            if (deck[j]->slot_num < deck[i]->slot_num) std::swap(deck[i], deck[j]);
        }
    }
    return deck;
}

void DeckStrip::refresh(const DragonListPacket* cards) {
    removeAllChildrenWithCleanup(true);
    // Centres the 960-point area in the strip: at width 1136 it starts at 88, so the first
    // thumbnail stands at 143.
    const float left = getContentSize().width / 2 - 480;
    int j = 0;
    for (DragonPacket* card : deckOf(cards)) {
        ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(card->clone());
        if (!thumb) continue;
        thumb->setScale(kThumbScale);
        thumb->setPosition(left + kFirstX + kStep * j, kHeight / 2);
        addChild(thumb);
        // Counts only thumbnails that were made, so a failed one leaves no gap.
        ++j;
    }
}
