#pragma once

#include <string>

#include "engine/base/Map.h"
#include "engine/base/Ref.h"

// Packets of one answer by map key ("RESULT_PACKET", "USER_PACKET", ...); the map holds one reference to
// each.
using PacketMap = engine::Map<std::string, engine::Ref*>;

// Selection bits of ResponseParser::parse, one per top-level key of an answer.
enum ParseFlag : int {
    kParseResult = 0x1,
    kParseUser = 0x2,
    kParseMaintenance = 0x4,
    kParseUpdate = 0x8,
    kParseEvent = 0x10,
    kParsePromotion = 0x20,
    kParseReward = 0x40,
    kParseDragonList = 0x80,
    kParseMission = 0x100,
    kParseBaseMission = 0x200,
    kParseDoMission = 0x400,
    kParseOriginDragon = 0x1000,
    kParseCurrentDragon = 0x2000,
    kParseBuild = 0x4000,
    kParseEnhance = 0x8000,
    kParseArena = 0x10000,
    kParseArenaDaily = 0x20000,
    kParseArenaReward = 0x40000,
    kParseRevenge = 0x80000,
    kParseGameList = 0x100000,
    kParseNewsList = 0x200000,
    kParseReview = 0x400000,
};

class ResponseParser {
public:
    // Packets for the selected keys of a JSON answer, in a new map the caller deletes; null when the
    // text is null or is not one JSON object or array.
    static PacketMap* parse(int flags, const char* text);
};

// The packet under a key when it is of the expected class, else null.
template <class Packet>
Packet* packetAt(const PacketMap* map, const std::string& key) {
    return map ? dynamic_cast<Packet*>(map->at(key)) : nullptr;
}
