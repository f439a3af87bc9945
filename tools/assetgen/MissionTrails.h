#pragma once

// Where the mission map of each area sets its six zone markers: offsets from the centre of the map picture
// (which the scene centres on the screen), y up. The picture draws its trail through them, zone 1 to 6; a
// test holds the game's own table against this one.
namespace assetgen {

struct TrailPoint {
    int x, y;
};

inline constexpr int kTrailAreas = 7;
inline constexpr int kTrailZones = 6;

inline constexpr TrailPoint kZoneMarkers[kTrailAreas][kTrailZones] = {
    {{455, 54}, {171, -127}, {126, 115}, {-116, 77}, {-405, -6}, {-129, -267}},
    {{-382, -200}, {-321, 66}, {99, -5}, {364, -105}, {255, 70}, {410, 215}},
    {{292, -146}, {-96, -256}, {-263, -41}, {-329, 190}, {-73, -4}, {270, 85}},
    {{387, -191}, {-164, -272}, {334, -10}, {72, 196}, {-365, 14}, {-328, 214}},
    {{356, 87}, {55, -172}, {-371, -221}, {-272, 85}, {104, -37}, {117, 197}},
    {{-378, -215}, {375, -269}, {205, 6}, {-25, -95}, {-264, -26}, {-293, 180}},
    {{-345, -142}, {158, -154}, {386, -150}, {351, 190}, {128, 187}, {-170, 186}},
};

}  // namespace assetgen
