#pragma once

#include "engine/base/Geometry.h"

// The seven areas of the world map: where each page puts its area button and lock, and which are open.
namespace WorldAreas {

constexpr int kCount = 7;

struct Layout {
    engine::Vec2 button;  // from the page's centre (the button stands 20 higher than that)
    engine::Vec2 lock;    // from the button's corner (bw/2, bw/2)
};

// The layout of area 1 to 7; area 1's for any other value.
const Layout& layoutOf(int area);
// An area is open when it comes before the player's available_mission_type.
bool isOpen(int area, int availableMissionType);
// The page the map opens on: the running mission's area when there is one, else the page last shown,
// kept within the seven pages.
int firstPage(int storedPage, const int* runningMissionType);

}  // namespace WorldAreas
