#pragma once

#include <string>

#include "Classes/Protocol/Clonable.h"
#include "engine/base/Ref.h"

struct ResultFields {
    int status = -1;
    std::string title;
    std::string message;
};

// Outcome of a request; status 0 is success.
class ResultPacket : public engine::Ref, public ResultFields {
public:
    static ResultPacket* create();
};

struct MaintenanceFields {
    std::string notice;
};

class MaintenancePacket : public engine::Ref, public MaintenanceFields {
public:
    static MaintenancePacket* create();
};

struct UpdateFields {
    std::string notice;
    std::string url;
    std::string version;
    int force_upgrade = 0;
};

class UpdatePacket : public engine::Ref, public Clonable, public UpdateFields {
public:
    static UpdatePacket* create();
    UpdatePacket* clone() const override;
};

struct ReviewFields {
    int review_status = 0;
    int review_for_open = 0;
    std::string review_noti;
    std::string review_url;
};

class ReviewPacket : public engine::Ref, public Clonable, public ReviewFields {
public:
    static ReviewPacket* create();
    ReviewPacket* clone() const override;
};

struct RewardFields {
    int has_reward = 0;
    std::string description;
};

class RewardPacket : public engine::Ref, public Clonable, public RewardFields {
public:
    static RewardPacket* create();
    RewardPacket* clone() const override;
};
