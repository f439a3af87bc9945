/*
 * Defines the data of missions: the rows of the mission map, the mission being played, and the
 * outcome of one step. The parser fills the plain members from a field table and the vectors
 * separately afterwards.
 */
#pragma once

#include <string>
#include <vector>

#include "Classes/Protocol/Clonable.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/base/Vector.h"

struct BaseMissionFields {
    int id = 0;
    int type = 0;
    int sub_type = 0;
    int zone = 0;
    std::string mission_name;
    int step_count = 0;
    int battle_count = 0;
    int dragon_count = 0;
    int coin_count = 0;
    int chest_count = 0;
    int total_exp = 0;

    bool operator==(const BaseMissionFields&) const = default;
};

// One mission of the mission map.
class BaseMissionPacket : public ClonablePacketOf<BaseMissionPacket, BaseMissionFields> {};

struct MissionFields {
    int mission_id = 0;
    std::string mission_name;
    int mission_type = 0;
    int mission_sub_type = 0;
    std::vector<int> mission_data;  // one entry per step of the path
    int step_count = 0;
    int current_step = 0;
    int got_exp = 0;
    int got_coins = 0;
    int got_chest = 0;
    int is_clear = 0;
    int last_mission = 0;

    bool operator==(const MissionFields&) const = default;
};

// The mission in progress.
class MissionPacket : public ClonablePacketOf<MissionPacket, MissionFields> {};

// The integers here are read from JSON numbers, unlike those of the other two structs, which are
// read from strings.
struct DoMissionFields {
    int spot_type = 0;
    engine::Vector<DragonPacket*> dragons;  // shared with clones
    // A log entry that was not an array is kept as an empty row, so check the size of a row before
    // indexing into it.
    std::vector<std::vector<double>> battle_log;
    int battle_win = 0;
    int opponent_id = 0;
    int exp = 0;
    int coins = 0;
    int item1 = 0;
    int item2 = 0;
    int item3 = 0;
    int item4 = 0;
    int item5 = 0;
    int item6 = 0;
    int item7 = 0;
    int item8 = 0;
    int mission_finish = 0;
    int is_levelup = 0;
};

// Result of one mission step or battle, with the battle log.
class DoMissionPacket : public ClonablePacketOf<DoMissionPacket, DoMissionFields> {};
