#pragma once

#include "Classes/Protocol/ArenaPackets.h"
#include "Classes/Protocol/Clonable.h"
#include "Classes/Protocol/DragonPacket.h"
#include "Classes/Protocol/EventPackets.h"
#include "Classes/Protocol/MissionPackets.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

// A list packet holds its elements in server order; a clone shares the same element objects.
template <class Element>
struct ListFields {
    using ElementType = Element;
    engine::Vector<Element*> list;
};

class PromotionListPacket : public engine::Ref, public Clonable, public ListFields<PromotionPacket> {
public:
    static PromotionListPacket* create();
    PromotionListPacket* clone() const override;
};

class EnhanceListPacket : public engine::Ref, public Clonable, public ListFields<EnhancePacket> {
public:
    static EnhanceListPacket* create();
    EnhanceListPacket* clone() const override;
};

class DragonListPacket : public engine::Ref, public Clonable, public ListFields<DragonPacket> {
public:
    static DragonListPacket* create();
    DragonListPacket* clone() const override;
};

class BaseMissionListPacket : public engine::Ref, public Clonable, public ListFields<BaseMissionPacket> {
public:
    static BaseMissionListPacket* create();
    BaseMissionListPacket* clone() const override;
};

class ArenaListPacket : public engine::Ref, public Clonable, public ListFields<ArenaPacket> {
public:
    static ArenaListPacket* create();
    ArenaListPacket* clone() const override;
};

class EventListPacket : public engine::Ref, public Clonable, public ListFields<EventPacket> {
public:
    static EventListPacket* create();
    EventListPacket* clone() const override;
};

class GameList : public engine::Ref, public Clonable, public ListFields<GameData> {
public:
    static GameList* create();
    GameList* clone() const override;
};

class NewsList : public engine::Ref, public Clonable, public ListFields<NewsPacket> {
public:
    static NewsList* create();
    NewsList* clone() const override;
};
