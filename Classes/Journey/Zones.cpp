/*
 * Gives each zone's marker offset on an area map and works out whether the zone is open, locked or
 * pointed at by the arrow. Areas and zones both count from 1.
 */
#include "Classes/Journey/Zones.h"

#include "Classes/Protocol/MissionPackets.h"
#include "Classes/Protocol/UserPacket.h"

using engine::Vec2;

namespace {

constexpr int kAreas = 7;
const Vec2 kMarkers[kAreas][Zones::kCount] = {
    {Vec2(455, 54), Vec2(171, -127), Vec2(126, 115), Vec2(-116, 77), Vec2(-405, -6), Vec2(-129, -267)},
    {Vec2(-382, -200), Vec2(-321, 66), Vec2(99, -5), Vec2(364, -105), Vec2(255, 70), Vec2(410, 215)},
    {Vec2(292, -146), Vec2(-96, -256), Vec2(-263, -41), Vec2(-329, 190), Vec2(-73, -4), Vec2(270, 85)},
    {Vec2(387, -191), Vec2(-164, -272), Vec2(334, -10), Vec2(72, 196), Vec2(-365, 14), Vec2(-328, 214)},
    {Vec2(356, 87), Vec2(55, -172), Vec2(-371, -221), Vec2(-272, 85), Vec2(104, -37), Vec2(117, 197)},
    {Vec2(-378, -215), Vec2(375, -269), Vec2(205, 6), Vec2(-25, -95), Vec2(-264, -26), Vec2(-293, 180)},
    {Vec2(-345, -142), Vec2(158, -154), Vec2(386, -150), Vec2(351, 190), Vec2(128, 187), Vec2(-170, 186)},
};

}  // namespace

namespace Zones {

// Area and zone fall back separately: area 9 with zone 2 gives the second marker of area 1.
Vec2 markerOffset(int area, int zone) {
    const int a = area >= 1 && area <= kAreas ? area - 1 : 0;
    const int z = zone >= 1 && zone <= kCount ? zone - 1 : 0;
    return kMarkers[a][z];
}

// In areas below the player's type all zones are open; otherwise the sub type decides. With type 3
// and sub type 2, area 3 has zones 1 and 2 open and the rest locked. A null user counts as 0 for
// both.
State stateOf(int area, int zone, const UserPacket* user, const MissionPacket* running) {
    const int types = user ? user->available_mission_type : 0;
    const int subTypes = user ? user->available_mission_sub_type : 0;
    const bool below = area < types;
    State state;
    state.open = below || zone - 1 < subTypes;
    state.locked = !below && zone > subTypes;
    // A running mission takes the arrow for itself, wherever it is. Without one, the arrow marks
    // the newest open zone, here zone 2.
    state.arrow = running ? running->mission_type == area && running->mission_sub_type == zone
                          : !below && zone == subTypes;
    return state;
}

}  // namespace Zones
