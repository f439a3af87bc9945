/*
 * Gives the event, promotion and game packets their create and clone by handing the packet class,
 * and for a clone its field struct too, to the shared templates.
 */
#include "Classes/Protocol/EventPackets.h"

EventPacket* EventPacket::create() {
    return createPacket<EventPacket>();
}
EventPacket* EventPacket::clone() const {
    return clonePacket<EventPacket, EventFields>(*this);
}

PromotionPacket* PromotionPacket::create() {
    return createPacket<PromotionPacket>();
}
PromotionPacket* PromotionPacket::clone() const {
    return clonePacket<PromotionPacket, PromotionFields>(*this);
}

GameData* GameData::create() {
    return createPacket<GameData>();
}
GameData* GameData::clone() const {
    return clonePacket<GameData, GameDataFields>(*this);
}
