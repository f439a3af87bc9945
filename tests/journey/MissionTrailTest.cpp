// The stand-in mission maps draw their trail and clearings where the mission map sets its zone markers: a
// marker moved on one side only fails here.
#include <gtest/gtest.h>

#include "Classes/Journey/Zones.h"
#include "tools/assetgen/MissionTrails.h"

TEST(MissionTrail, EveryZoneMarkerStandsOnItsClearing) {
    static_assert(assetgen::kTrailZones == Zones::kCount);
    for (int area = 1; area <= assetgen::kTrailAreas; ++area) {
        for (int zone = 1; zone <= Zones::kCount; ++zone) {
            SCOPED_TRACE(testing::Message() << "area " << area << " zone " << zone);
            const assetgen::TrailPoint& drawn = assetgen::kZoneMarkers[area - 1][zone - 1];
            const engine::Vec2 placed = Zones::markerOffset(area, zone);
            EXPECT_EQ(placed.x, drawn.x);
            EXPECT_EQ(placed.y, drawn.y);
        }
    }
}
