/*
 * Declares the arena's data as plain field blocks, each wrapped by an empty packet class that gets
 * creation, reference counting and cloning from ClonablePacketOf. A clone assigns the whole block
 * in one go, so a field added to a struct is copied without further code.
 */
#pragma once

#include <string>

#include "Classes/Protocol/Clonable.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/base/Vector.h"

// The one block here without operator==, so two opponents can't be compared by value as the other
// packets can.
struct ArenaFields {
    int user_id = 0;
    std::string ally_code;
    std::string user_name;
    int level = 1;
    engine::Vector<DragonPacket*> dragons;  // the opponent's deck, shared with clones
};

// One arena opponent.
class ArenaPacket : public ClonablePacketOf<ArenaPacket, ArenaFields> {};

struct ArenaDailyFields {
    int _id = 0;
    int user_id = 0;
    int win = 0;
    int lose = 0;
    int win_streak = 0;

    // Being defaulted, it compares every field, _id included, and takes in new fields by itself.
    bool operator==(const ArenaDailyFields&) const = default;
};

// Today's arena record.
class ArenaDailyPacket : public ClonablePacketOf<ArenaDailyPacket, ArenaDailyFields> {};

struct ArenaRewardFields {
    int _id = 0;
    int win_streak = 0;
    int coins = 0;
    int gems = 0;
    int item_1 = 0;
    int item_2 = 0;
    int item_3 = 0;
    int item_4 = 0;
    int item_5 = 0;
    int item_6 = 0;
    int item_7 = 0;
    int item_8 = 0;

    bool operator==(const ArenaRewardFields&) const = default;
};

// The arena reward table.
class ArenaRewardPacket : public ClonablePacketOf<ArenaRewardPacket, ArenaRewardFields> {};

struct NewsFields {
    int id = 0;
    int user_id = 0;
    int opponent_id = 0;
    std::string opponent_name;
    int opponent_level = 0;
    std::string comment;

    bool operator==(const NewsFields&) const = default;
};

// One arena news item.
class NewsPacket : public ClonablePacketOf<NewsPacket, NewsFields> {};
