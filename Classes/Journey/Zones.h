#pragma once

#include "engine/base/Geometry.h"

class MissionPacket;
class UserPacket;

// The six zones of an area: where their markers stand on the area's picture and what the player may do
// with each.
namespace Zones {

constexpr int kCount = 6;

// The marker's offset from the centre of the view, for area 1 to 7 (area 1's for any other value).
engine::Vec2 markerOffset(int area, int zone);

struct State {
    bool open;    // the marker opens the zone popup
    bool locked;  // the lock stands over it
    bool arrow;   // the mark of where the player is
};
// Every area below available_mission_type is open; in the frontier area the zones up to
// available_mission_sub_type. The arrow stands on the running mission's zone, else on the frontier.
State stateOf(int area, int zone, const UserPacket* user, const MissionPacket* running);

}  // namespace Zones
