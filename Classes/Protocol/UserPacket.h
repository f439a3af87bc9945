/*
 * Keeps the account values in a comparable plain struct and wraps them in a packet class that can
 * be created and cloned.
 */
#pragma once

#include <string>

#include "Classes/Protocol/Clonable.h"

struct UserFields {
    int user_id = 0;
    std::string user_code;
    std::string user_name;
    std::string ally_code;
    std::string facebook_id;
    std::string facebook_name;
    std::string facebook_pic;
    std::string bundle_id;
    int need_exp = 0;
    int init_exp = 0;
    int exp = 0;
    int level = 0;
    int coins = 0;
    int cash = 0;  // gems
    int slot_size = 0;
    int card_limit = 0;
    int revenge_limit = 0;
    int energy_point = 0;
    int battle_point = 0;
    int item_1 = 0;  // potion counts item_1 .. item_8
    int item_2 = 0;
    int item_3 = 0;
    int item_4 = 0;
    int item_5 = 0;
    int item_6 = 0;
    int item_7 = 0;
    int item_8 = 0;
    // These three start at 1, not 0, so a default-built packet already names a first mission.
    int available_mission = 1;
    int available_mission_type = 1;
    int available_mission_sub_type = 1;
    int win_count = 0;
    int lose_count = 0;
    int got_first_dragon = 0;
    int review = 0;
    int energy_time = 0;  // seconds until energy is full
    int battle_time = 0;  // seconds until battle points are full
    std::string update_date;
    int news_count = 0;

    // Compares member by member, strings by content, so a field added above joins the comparison
    // without further work.
    bool operator==(const UserFields&) const = default;
};

// The player's account state.
class UserPacket : public ClonablePacketOf<UserPacket, UserFields> {};
