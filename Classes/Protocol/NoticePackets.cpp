/*
 * Implements creation for the result, maintenance, update, review and reward packets, and cloning
 * for the last three. The result and maintenance packets are declared on a base without clone, so
 * they have no such method here.
 */
#include "Classes/Protocol/NoticePackets.h"

ResultPacket* ResultPacket::create() {
    return createPacket<ResultPacket>();
}

MaintenancePacket* MaintenancePacket::create() {
    return createPacket<MaintenancePacket>();
}

UpdatePacket* UpdatePacket::create() {
    return createPacket<UpdatePacket>();
}
UpdatePacket* UpdatePacket::clone() const {
    return clonePacket<UpdatePacket, UpdateFields>(*this);
}

ReviewPacket* ReviewPacket::create() {
    return createPacket<ReviewPacket>();
}
ReviewPacket* ReviewPacket::clone() const {
    return clonePacket<ReviewPacket, ReviewFields>(*this);
}

RewardPacket* RewardPacket::create() {
    return createPacket<RewardPacket>();
}
RewardPacket* RewardPacket::clone() const {
    return clonePacket<RewardPacket, RewardFields>(*this);
}
