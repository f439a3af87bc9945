#pragma once

#include <string>

#include "Classes/Protocol/Clonable.h"

struct DragonFields {
    int id = 0;         // the player's card instance
    int dragon_id = 0;  // the card kind
    std::string name;
    int exp = 0;
    int level = 1;
    int star_count = 0;
    int total_star_count = 0;
    int start_rank = 0;
    int max_level = 0;
    int skill_type = 0;
    int skill_exp = 0;
    int skill_level = 1;
    int skill1 = 0;
    int skill2 = 0;
    int skill3 = 0;
    int skill4 = 0;
    double skill_per = 0.0;
    int origin_strength = 0;
    int origin_attack = 0;
    int origin_defense = 0;
    int origin_intelligence = 0;
    int origin_speed = 0;
    double increase_strength = 0.0;
    double increase_attack = 0.0;
    double increase_defense = 0.0;
    double increase_intelligence = 0.0;
    double increase_speed = 0.0;
    double speed_value = 0.0;
    int value = 0;
    int last_enhance_count = 0;
    int enhance_count = 0;
    double enhance_ratio = 1.0;
    int slot_num = 0;  // deck slot 1..5; 0 = not in a slot
    int is_levelup = 0;

    bool operator==(const DragonFields&) const = default;
};

// One card.
class DragonPacket : public ClonablePacketOf<DragonPacket, DragonFields> {
public:
    // (origin + increase) * enhance_ratio, truncated toward zero; strength is also the battle hit points.
    int getCurrentSTR() const;
    int getCurrentATK() const;
    int getCurrentDEF() const;
    int getCurrentINT() const;
    int getCurrentSPD() const;
};
