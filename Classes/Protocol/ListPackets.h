/*
 * Defines one packet class per kind of list, all built on the same ListFields template. The
 * response parser learns from ElementType what to create for each array entry and appends the
 * result to list.
 */
#pragma once

#include "Classes/Protocol/ArenaPackets.h"
#include "Classes/Protocol/Clonable.h"
#include "Classes/Protocol/DragonPacket.h"
#include "Classes/Protocol/EnhancePacket.h"
#include "Classes/Protocol/EventPackets.h"
#include "Classes/Protocol/MissionPackets.h"
#include "engine/base/Vector.h"

// A list packet holds its elements in server order; a clone shares the same element objects.
template <class Element>
struct ListFields {
    using ElementType = Element;
    // The parser releases its own reference after adding an element, so the reference held by this
    // vector is what keeps the element alive.
    engine::Vector<Element*> list;
};

class PromotionListPacket : public ClonablePacketOf<PromotionListPacket, ListFields<PromotionPacket>> {};

class EnhanceListPacket : public ClonablePacketOf<EnhanceListPacket, ListFields<EnhancePacket>> {};

class DragonListPacket : public ClonablePacketOf<DragonListPacket, ListFields<DragonPacket>> {};

class BaseMissionListPacket : public ClonablePacketOf<BaseMissionListPacket, ListFields<BaseMissionPacket>> {
};

class ArenaListPacket : public ClonablePacketOf<ArenaListPacket, ListFields<ArenaPacket>> {};

class EventListPacket : public ClonablePacketOf<EventListPacket, ListFields<EventPacket>> {};

class GameList : public ClonablePacketOf<GameList, ListFields<GameData>> {};

class NewsList : public ClonablePacketOf<NewsList, ListFields<NewsPacket>> {};
