/*
 * Looks up the world map's area layouts and decides which areas are open and which page to show
 * first. Areas count from 1 and pages from 0, hence the steps of one.
 */
#include "Classes/Journey/WorldAreas.h"

#include <algorithm>

using engine::Vec2;

namespace {

const WorldAreas::Layout kLayouts[WorldAreas::kCount] = {
    {Vec2(-20, -50), Vec2(0, 0)},   {Vec2(30, -50), Vec2(-40, 0)}, {Vec2(-40, -50), Vec2(20, 70)},
    {Vec2(-20, -30), Vec2(20, 20)}, {Vec2(10, -30), Vec2(-5, 20)}, {Vec2(-10, -40), Vec2(0, 30)},
    {Vec2(-10, 30), Vec2(0, 80)},
};

}  // namespace

namespace WorldAreas {

const Layout& layoutOf(int area) {
    return kLayouts[area >= 1 && area <= kCount ? area - 1 : 0];
}

// With type 3, areas 1 to 3 are open and area 4 is not.
bool isOpen(int area, int availableMissionType) {
    return area - 1 < availableMissionType;
}

// A running mission of type 4 gives page 3; a stored page of 9 is held to 6.
int firstPage(int storedPage, const int* runningMissionType) {
    const int page = runningMissionType ? *runningMissionType - 1 : storedPage;
    return std::clamp(page, 0, kCount - 1);
}

}  // namespace WorldAreas
