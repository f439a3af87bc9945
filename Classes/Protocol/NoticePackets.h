/*
 * Defines the small packets that tell the game about a request's outcome, maintenance, updates,
 * reviews and rewards.
 */
#pragma once

#include <string>

#include "Classes/Protocol/Clonable.h"

struct ResultFields {
    // Stays at -1 when the answer holds no integer status, so an answer with a missing or
    // malformed status does not count as a success.
    int status = -1;
    std::string title;
    std::string message;
};

// Outcome of a request; status 0 is success.
class ResultPacket : public PacketOf<ResultPacket, ResultFields> {};

struct MaintenanceFields {
    std::string notice;
};

class MaintenancePacket : public PacketOf<MaintenancePacket, MaintenanceFields> {};

struct UpdateFields {
    std::string notice;
    std::string url;
    std::string version;
    int force_upgrade = 0;
};

class UpdatePacket : public ClonablePacketOf<UpdatePacket, UpdateFields> {};

struct ReviewFields {
    int review_status = 0;
    int review_for_open = 0;
    std::string review_noti;
    std::string review_url;
};

class ReviewPacket : public ClonablePacketOf<ReviewPacket, ReviewFields> {};

struct RewardFields {
    int has_reward = 0;
    std::string description;
};

class RewardPacket : public ClonablePacketOf<RewardPacket, RewardFields> {};
