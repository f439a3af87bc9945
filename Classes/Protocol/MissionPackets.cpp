/*
 * Connects the mission table row, the mission in progress and the mission step result to the
 * shared create and clone templates, each clone naming the field struct that its packet is made
 * of.
 */
#include "Classes/Protocol/MissionPackets.h"

BaseMissionPacket* BaseMissionPacket::create() {
    return createPacket<BaseMissionPacket>();
}
BaseMissionPacket* BaseMissionPacket::clone() const {
    return clonePacket<BaseMissionPacket, BaseMissionFields>(*this);
}

MissionPacket* MissionPacket::create() {
    return createPacket<MissionPacket>();
}
MissionPacket* MissionPacket::clone() const {
    return clonePacket<MissionPacket, MissionFields>(*this);
}

DoMissionPacket* DoMissionPacket::create() {
    return createPacket<DoMissionPacket>();
}
DoMissionPacket* DoMissionPacket::clone() const {
    return clonePacket<DoMissionPacket, DoMissionFields>(*this);
}
