/*
 * Supplies creation and cloning for the packets that carry a list. Each class passes itself to the
 * shared templates, and a clone also names ListFields with the element type the class was declared
 * with in the header. The two must agree, or the clone would be asked to copy a struct the packet
 * does not have.
 */
#include "Classes/Protocol/ListPackets.h"

PromotionListPacket* PromotionListPacket::create() {
    return createPacket<PromotionListPacket>();
}
PromotionListPacket* PromotionListPacket::clone() const {
    return clonePacket<PromotionListPacket, ListFields<PromotionPacket>>(*this);
}

EnhanceListPacket* EnhanceListPacket::create() {
    return createPacket<EnhanceListPacket>();
}
EnhanceListPacket* EnhanceListPacket::clone() const {
    return clonePacket<EnhanceListPacket, ListFields<EnhancePacket>>(*this);
}

DragonListPacket* DragonListPacket::create() {
    return createPacket<DragonListPacket>();
}
// The copied list refers to the same card objects, so a change made to a card through the clone
// also shows in the original.
DragonListPacket* DragonListPacket::clone() const {
    return clonePacket<DragonListPacket, ListFields<DragonPacket>>(*this);
}

BaseMissionListPacket* BaseMissionListPacket::create() {
    return createPacket<BaseMissionListPacket>();
}
BaseMissionListPacket* BaseMissionListPacket::clone() const {
    return clonePacket<BaseMissionListPacket, ListFields<BaseMissionPacket>>(*this);
}

ArenaListPacket* ArenaListPacket::create() {
    return createPacket<ArenaListPacket>();
}
ArenaListPacket* ArenaListPacket::clone() const {
    return clonePacket<ArenaListPacket, ListFields<ArenaPacket>>(*this);
}

EventListPacket* EventListPacket::create() {
    return createPacket<EventListPacket>();
}
EventListPacket* EventListPacket::clone() const {
    return clonePacket<EventListPacket, ListFields<EventPacket>>(*this);
}

GameList* GameList::create() {
    return createPacket<GameList>();
}
GameList* GameList::clone() const {
    return clonePacket<GameList, ListFields<GameData>>(*this);
}

NewsList* NewsList::create() {
    return createPacket<NewsList>();
}
NewsList* NewsList::clone() const {
    return clonePacket<NewsList, ListFields<NewsPacket>>(*this);
}
