/*
 * Builds the arena's deck panel from the outside in: the panel picture, a clipping area inside it,
 * then one layer holding the floor, the slots and their bases. Cards are placed last, because each
 * needs its slot sprite to exist already. Later code can reach a slot by tag, going from the panel
 * through kTagClip and kTagSlots to the slot number.
 */
#include "Classes/Arena/ArenaDeckPanel.h"

#include "Classes/Lobby/DeckSlots.h"
#include "Classes/Protocol/ListPackets.h"
#include "engine/action/ActionCamera.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/ScissorPanel.h"

using namespace engine;

namespace ArenaDeckPanel {

namespace {

// Taken once from the width and once from the height, so centring the area leaves 7.5 on each
// side.
constexpr float kInset = 15;
constexpr float kLightScale = 0.457f;
constexpr float kTurnSeconds = 20;

// Where each slot stands on the floor: x from the area's centre, the height, scale and depth; the card
// base under it is smaller under the two back slots.
struct SlotPlace {
    // An offset from the middle of the area, while y is measured from its bottom edge.
    float dx;
    float y;
    float scale;
    int z;
    float baseScale;
};
// Row 0 is slot 1. The base scale follows the slot's scale: 0.474 * 0.9 is about 0.426.
constexpr SlotPlace kSlots[kSlotCount] = {
    {-176, 143, 1.0f, 3, 0.474f}, {-90, 191, 0.9f, 1, 0.426f}, {0, 169, 1.0f, 2, 0.474f},
    {89, 191, 0.9f, 1, 0.426f},   {174, 143, 1.0f, 3, 0.474f},
};

void addFloor(Node* layer, const Size& area) {
    if (Sprite* floor = Sprite::create("lobby_bg.jpg")) {
        // Fits the width only; the height scales along with it, and the clip cuts off what reaches
        // past the area.
        floor->setScale(area.width / floor->getContentSize().width);
        floor->setPosition(area.width / 2, area.height / 2);
        layer->addChild(floor, 0);
    }
    // The orbit lays the turning light flat on the floor, as in the lobby.
    Node* holder = Node::create();
    holder->setContentSize(area);
    holder->setAnchorPoint(Vec2(0.5f, 0.5f));
    holder->setPosition(area.width / 2, area.height / 2);
    layer->addChild(holder, 0, kTagFloor);
    if (Sprite* light = Sprite::create("lobby_under_light3.png")) {
        light->setScale(kLightScale);
        light->setPosition(area.width / 2, area.height / 2);
        holder->addChild(light);
        // Half a turn every 20 seconds. The turn is relative, so each repeat goes on from the last
        // angle and two make a full circle.
        light->runAction(RepeatForever::create(RotateBy::create(kTurnSeconds, 180)));
    }
    // The radius and angle changes are all 0, so the orbit holds a fixed tilt instead of moving.
    // It runs on the holder while the light turns inside it, which keeps the two rotations apart.
    holder->runAction(RepeatForever::create(OrbitCamera::create(kTurnSeconds, 1, 0, 75, 0, 90, 0)));
}

Sprite* addSlot(Node* layer, const Size& area, int number) {
    const SlotPlace& place = kSlots[number - 1];
    Sprite* slot = Sprite::createWithSpriteFrameName("c_card_slot_90.jpg");
    if (!slot) return nullptr;
    slot->setPosition(area.width / 2 + place.dx, place.y);
    slot->setScale(place.scale);
    layer->addChild(slot, place.z, number);
    if (Sprite* base = Sprite::createWithSpriteFrameName("l_card_bottom.png")) {
        base->setScale(place.baseScale);
        // The slot's centre less half its scaled height puts the base on the slot's lower edge.
        base->setPosition(slot->getPositionX(), place.y - slot->getContentSize().height * place.scale / 2);
        // One step behind its own slot. For the two back slots that is depth 0, the floor's own
        // depth, which is why the floor is added before the slots.
        layer->addChild(base, place.z - 1);
    }
    return slot;
}

}  // namespace

Sprite* create(const DragonListPacket* cards) {
    Sprite* panel = Sprite::createWithSpriteFrameName("battle_my_bg.png");
    if (!panel) return nullptr;
    const Size& own = panel->getContentSize();
    const Size area(own.width - kInset, own.height - kInset);
    ScissorPanel* clip = ScissorPanel::create(area);
    // Without the clipping area the bare panel picture is returned, with no floor or slots.
    if (!clip) return panel;
    clip->setPosition((own.width - area.width) / 2, (own.height - area.height) / 2);
    panel->addChild(clip, 1, kTagClip);
    Node* layer = Node::create();
    layer->setContentSize(area);
    clip->addChild(layer, 0, kTagSlots);
    addFloor(layer, area);
    // Index 0 stays unused so that slot numbers can index the array directly.
    Sprite* slots[kSlotCount + 1] = {};
    for (int number = 1; number <= kSlotCount; ++number) slots[number] = addSlot(layer, area, number);
    if (!cards) return panel;
    for (DragonPacket* card : cards->list) {
        const int number = card->slot_num;
        // Cards outside slots 1 to 5, or whose slot picture is missing, are left out.
        if (number >= 1 && number <= kSlotCount && slots[number]) DeckSlots::showInSlot(slots[number], card);
    }
    return panel;
}

}  // namespace ArenaDeckPanel
