/*
 * Gives the four arena packet classes their create() and clone() through shared template helpers.
 * Each clone() names its packet class together with the field block to copy, so the two template
 * arguments must stay a matching pair.
 */
#include "Classes/Protocol/ArenaPackets.h"

ArenaPacket* ArenaPacket::create() {
    return createPacket<ArenaPacket>();
}
ArenaPacket* ArenaPacket::clone() const {
    return clonePacket<ArenaPacket, ArenaFields>(*this);
}

ArenaDailyPacket* ArenaDailyPacket::create() {
    return createPacket<ArenaDailyPacket>();
}
ArenaDailyPacket* ArenaDailyPacket::clone() const {
    return clonePacket<ArenaDailyPacket, ArenaDailyFields>(*this);
}

ArenaRewardPacket* ArenaRewardPacket::create() {
    return createPacket<ArenaRewardPacket>();
}
ArenaRewardPacket* ArenaRewardPacket::clone() const {
    return clonePacket<ArenaRewardPacket, ArenaRewardFields>(*this);
}

NewsPacket* NewsPacket::create() {
    return createPacket<NewsPacket>();
}
NewsPacket* NewsPacket::clone() const {
    return clonePacket<NewsPacket, NewsFields>(*this);
}
