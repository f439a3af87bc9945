// Scene backgrounds, the seven areas and their walking layers, world-map islands, veils, lights, magic
// circles and the turning emblem of the loading indicator.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/ArtTable.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/MissionTrails.h"

namespace assetgen {

namespace {

// Paints landscapes, rooms and effects from a small palette per area and seeded random numbers, so
// the same number gives the same hills and scattered features. areaLayer is the core: it paints
// one depth of an area from a wavy ridge line plus features standing on it, and wholeArea stacks
// the four depths from far to near. The draw functions at the end read the row or picture, pick
// palette, seed and size, and combine the shared helpers. Painting order is depth order
// throughout, and squashed or moved drawing is wrapped in save and restore.
enum Feature { kTrees, kCacti, kPines, kSnowPines, kRocks, kDeadTrees, kCrystals };

// The rows of kAreas fill these fields by position, so their order must match. Colours are
// 0xRRGGBB; skyTop also seeds the clouds, so a new value there moves them as well.
struct Area {
    uint32_t skyTop, skyBottom, sun, far, mid, near;
    Feature feature;
};

// Meadow, desert, forest, snowfield, volcano, marsh ruins, sky realm.
const Area kAreas[] = {
    {0x3A7BD5, 0xBDE6FF, 0xFFF4C0, 0x7C9CC0, 0x5FA048, 0x3E7E2E, kTrees},
    {0xE0783A, 0xFFD89A, 0xFFF0B0, 0xC89060, 0xD8B070, 0xB88A48, kCacti},
    {0x1E5A5A, 0x9AD8C0, 0xF0FFD0, 0x4A7A70, 0x2E6A40, 0x1E4A2A, kPines},
    {0x5A7AB0, 0xE8F4FF, 0xFFFFFF, 0xB0C4DE, 0xDDE8F4, 0xF4F8FF, kSnowPines},
    {0x200808, 0xC04020, 0xFFB060, 0x5A2A22, 0x40201C, 0x281412, kRocks},
    {0x2A2440, 0x8A7AA0, 0xD0F0C0, 0x5A5470, 0x4A5A48, 0x303C30, kDeadTrees},
    {0xB070D0, 0xFFD8F0, 0xFFFFFF, 0xE0B0E8, 0xC8A0E0, 0xA080C8, kCrystals},
};

// Numbers start at 1 and wrap after 7, so 8 gives the first area again; zero and negative numbers
// give the first area too.
const Area& areaAt(int number) {
    return kAreas[(std::max(number, 1) - 1) % 7];
}

// The top edge of a range of hills: a sum of waves, the same for the same seed.
double ridge(double x, double w, double base, double amplitude, uint32_t seed) {
    // The dice starts afresh from the seed on every call, so each x sees the same phases and wave
    // lengths. Dice shared between calls would give every point its own waves and break the line
    // into noise.
    Dice dice(seed);
    double y = base;
    for (int k = 1; k <= 3; ++k) {
        double phase = dice.range(0, 2 * kPi);
        // Wave k has amplitude / k as its height, so y stays within 1 + 1/2 + 1/3, about 1.83,
        // amplitudes of base: an amplitude of 40 moves it by at most 73. The first wave repeats
        // 1.2 to 2.2 times across w.
        y += amplitude / k * std::sin(x / w * 2 * kPi * (k + dice.range(0.2, 1.2)) + phase);
    }
    return y;
}

// Leaves a closed path, ridge on top and the picture's lower edge below, for the caller to fill;
// nothing is painted here.
void ridgePath(Canvas& c, double w, double h, double base, double amplitude, uint32_t seed, bool sharp) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    // Running on to w + 8 puts the last point beyond the right edge whatever w is: for w = 100 it
    // lies at 104. The slanted closing line then falls outside the picture.
    for (double x = 0; x <= w + 8; x += 8) {
        double y = ridge(x, w, base, amplitude, seed);
        // Subtracting lifts the line into nine humps with sharp notches between them, up to 0.6
        // amplitude high. ridge knows nothing of this, so features placed by ridge fit only ranges
        // drawn with sharp off.
        if (sharp) y -= std::abs(std::sin(x / w * kPi * 9 + seed % 7)) * amplitude * 0.6;
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
}

// x, y is the foot of the feature, and it grows upwards from there, so callers can put it straight
// on a ridge. s is a scale rather than an exact height: a pine reaches 1.2 s, a rock 0.5 s.
void feature(Canvas& c, Feature f, double x, double y, double s, Rgb colour) {
    cairo_t* cr = c.cr();
    switch (f) {
        case kTrees:
            c.roundedRect(x - s * 0.06, y - s * 0.5, s * 0.12, s * 0.5, 2);
            c.fill(Rgb::hex(0x5A3A20));
            c.circle(x, y - s * 0.65, s * 0.32);
            c.fillVertical(colour.lighter(0.25), colour.darker(0.25), y - s, y - s * 0.3);
            break;
        case kPines:
        case kSnowPines:
            for (int i = 0; i < 3; ++i) {
                // Each tier is narrower and 0.25 s higher than the last and overlaps it. With s =
                // 100 they span 20 to 70, 45 to 95 and 70 to 120 above the foot, so drawing
                // upwards lets each tip cover the tier below.
                const double tier[] = {
                    x - s * (0.35 - i * 0.08), y - s * (0.2 + i * 0.25),  x,
                    y - s * (0.7 + i * 0.25),  x + s * (0.35 - i * 0.08), y - s * (0.2 + i * 0.25)};
                c.polygon(tier, 3);
                c.fill(f == kSnowPines && i == 2 ? Rgb{1, 1, 1} : colour.darker(0.2 - i * 0.1));
            }
            c.roundedRect(x - s * 0.04, y - s * 0.2, s * 0.08, s * 0.2, 1);
            c.fill(Rgb::hex(0x4A3020));
            break;
        case kCacti:
            c.roundedRect(x - s * 0.07, y - s * 0.8, s * 0.14, s * 0.8, s * 0.07);
            c.fill(Rgb::hex(0x4A8A3A));
            c.roundedRect(x - s * 0.3, y - s * 0.55, s * 0.1, s * 0.3, s * 0.05);
            c.fill(Rgb::hex(0x4A8A3A));
            c.roundedRect(x - s * 0.3, y - s * 0.32, s * 0.25, s * 0.09, s * 0.04);
            c.fill(Rgb::hex(0x4A8A3A));
            break;
        case kRocks: {
            const double rock[] = {
                x - s * 0.4,  y, x - s * 0.3, y - s * 0.35, x, y - s * 0.5, x + s * 0.35, y - s * 0.3,
                x + s * 0.45, y};
            c.polygon(rock, 5);
            c.fillVertical(colour.lighter(0.2), colour.darker(0.4), y - s * 0.5, y);
            c.glow(x, y - s * 0.1, s * 0.3, Rgb::hex(0xFF7030), 0.5);
            break;
        }
        case kDeadTrees:
            cairo_new_path(cr);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y - s * 0.8);
            cairo_move_to(cr, x, y - s * 0.45);
            cairo_line_to(cr, x - s * 0.25, y - s * 0.7);
            cairo_move_to(cr, x, y - s * 0.6);
            cairo_line_to(cr, x + s * 0.22, y - s * 0.85);
            // The trunk and both branches are separate pieces of one path, drawn by a single
            // stroke. The minimum width of 2 keeps small, distant trees visible.
            c.stroke(colour.darker(0.5), std::max(2.0, s * 0.06));
            break;
        case kCrystals:
            for (int i = -1; i <= 1; ++i) {
                // The middle shard is 0.8 s tall and the outer two 0.5 s. The tips are spread by
                // 0.2 s but the bases by only 0.16 s, so the outer shards lean outwards while
                // their bases touch.
                double tall = s * (0.8 - std::abs(i) * 0.3);
                const double shard[] = {x + i * s * 0.16 - s * 0.08, y, x + i * s * 0.2, y - tall,
                                        x + i * s * 0.16 + s * 0.08, y};
                c.polygon(shard, 3);
                c.fillVertical(kWhite, colour, y - tall, y, 0.9);
            }
            break;
    }
}

void sky(Canvas& c, const Area& a, double w, double h) {
    c.roundedRect(0, 0, w, h, 0);
    c.fillVertical(Rgb::hex(a.skyTop), Rgb::hex(a.skyBottom), 0, h * 0.7);
    c.glow(w * 0.75, h * 0.22, h * 0.35, Rgb::hex(a.sun), 0.8);
    c.circle(w * 0.75, h * 0.22, h * 0.06);
    c.fill(Rgb::hex(a.sun));
    // Seeding from the palette gives an area the same clouds wherever its sky is drawn, whatever
    // the number or layer seed.
    Dice dice(static_cast<uint32_t>(a.skyTop));
    for (int i = 0; i < 5; ++i) {
        double x = dice.range(0, w), y = dice.range(h * 0.08, h * 0.4), s = dice.range(40, 90);
        // Puffs stand 0.45 s apart and reach 0.5 s to either side, so neighbours overlap and the
        // translucent white grows denser towards the middle of the cloud.
        for (int k = 0; k < 4; ++k) {
            c.ellipse(x + k * s * 0.45, y + (k % 2) * s * 0.1, s * 0.5, s * 0.28);
            c.fill(kWhite, 0.35);
        }
    }
}

// One walking layer: 4 the far sky and ranges, 3 distant hills, 2 middle hills, 1 the near ground.
void areaLayer(Canvas& c, const Area& a, int layer, double w, double h, uint32_t seed) {
    if (layer >= 4) {
        sky(c, a, w, h);
        ridgePath(c, w, h, h * 0.5, h * 0.08, seed + 4, true);
        c.fillVertical(Rgb::hex(a.far).lighter(0.15), Rgb::hex(a.far).mix(Rgb::hex(a.skyBottom), 0.4),
                       h * 0.35, h * 0.7);
        return;
    }
    // Both tables are indexed by layer, so it must be 1 to 3 here; slot 0 only fills the place.
    // With h = 1000 the ridges lie around 780, 680 and 600: farther hills stand higher in the
    // picture.
    const double base[] = {0, 0.78, 0.68, 0.6};
    const double amplitude[] = {0, 0.04, 0.06, 0.07};
    Rgb colour = layer == 1   ? Rgb::hex(a.near)
                 : layer == 2 ? Rgb::hex(a.mid)
                              : Rgb::hex(a.mid).mix(Rgb::hex(a.far), 0.5);
    ridgePath(c, w, h, h * base[layer], h * amplitude[layer], seed + layer, false);
    c.fillVertical(colour.lighter(0.15), colour.darker(0.35), h * (base[layer] - amplitude[layer]), h);
    // The features have dice of their own, apart from those inside ridge, so changing their number
    // or size leaves the hill line as it is.
    Dice dice(seed * 13 + layer);
    int count = layer == 1 ? 7 : layer == 2 ? 10 : 14;
    double size = h * (layer == 1 ? 0.2 : layer == 2 ? 0.11 : 0.06);
    for (int i = 0; i < count; ++i) {
        double x = dice.range(0, w);
        // Base, amplitude and seed must equal those given to ridgePath above, or features would
        // float or sink. The extra size * 0.1 moves the foot a little below the ridge, which hides
        // gaps on slopes.
        double y = ridge(x, w, h * base[layer], h * amplitude[layer], seed + layer) + size * 0.1;
        feature(c, a.feature, x, y, size * dice.range(0.7, 1.3), colour.mix(Rgb::hex(0x2A6A30), 0.35));
    }
    if (layer == 1) {  // grass tufts and stones along the path
        for (int i = 0; i < 40; ++i) {
            double x = dice.range(0, w), y = dice.range(h * 0.86, h * 0.98);
            c.ellipse(x, y, dice.range(4, 12), dice.range(2, 5));
            c.fill(colour.lighter(0.3), 0.6);
        }
    }
}

// The layers go from 4 down to 1 because nearer ones must cover farther ones. The palette wraps
// after seven but the seed does not, so area 8 has the colours of area 1 with different hills.
void wholeArea(Canvas& c, int number, double w, double h) {
    const Area& a = areaAt(number);
    for (int layer = 4; layer >= 1; --layer)
        areaLayer(c, a, layer, w, h, static_cast<uint32_t>(number) * 101);
}

// Pillars stand in the middle of equal strips: four across 800 are at 100, 300, 500 and 700. They
// end at 0.72 h, below the horizons used with them, so the floor has to be painted afterwards to
// cover their feet.
void pillars(Canvas& c, double w, double h, Rgb stone, int count, double top) {
    for (int i = 0; i < count; ++i) {
        double x = (i + 0.5) * w / count;
        c.roundedRect(x - w * 0.025, top, w * 0.05, h * 0.72 - top, 4);
        c.fillVertical(stone.lighter(0.2), stone.darker(0.4), top, h * 0.72);
        c.roundedRect(x - w * 0.035, top - 10, w * 0.07, 14, 3);
        c.fill(stone.lighter(0.3));
    }
}

void floorTiles(Canvas& c, double w, double h, double horizon, Rgb colour) {
    c.roundedRect(0, horizon, w, h - horizon, 0);
    c.fillVertical(colour.darker(0.2), colour.lighter(0.1), horizon, h);
    cairo_t* cr = c.cr();
    // The lines lie 0.03 w apart at the horizon and 0.2 w apart at the lower edge. That fan gives
    // the depth; the outer ones simply run out of the picture.
    for (int i = -8; i <= 8; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, w / 2 + i * w * 0.03, horizon);
        cairo_line_to(cr, w / 2 + i * w * 0.2, h);
        c.stroke(colour.darker(0.4), 1.5, 0.5);
    }
    for (int k = 1; k < 6; ++k) {
        // Squares make the rows widen towards the viewer. For a floor 360 high the lines fall 10,
        // 40, 90, 160 and 250 below the horizon; k = 6 would land on the lower edge, so the loop
        // stops before it.
        double y = horizon + (h - horizon) * (k * k) / 36.0;
        cairo_new_path(cr);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
        c.stroke(colour.darker(0.4), 1.5, 0.5);
    }
}

void starField(Canvas& c, double w, double h, uint32_t seed, int count) {
    Dice dice(seed);
    for (int i = 0; i < count; ++i) {
        double x = dice.range(0, w), y = dice.range(0, h), r = dice.range(0.6, 2.2);
        c.circle(x, y, r);
        c.fill(kWhite, dice.range(0.4, 1));
    }
}

// turn moves the star and the ticks together, while the rings look the same at any angle. alpha
// scales every part, the glow included, so one value fades the whole circle.
void runeCircle(Canvas& c, double cx, double cy, double r, Rgb colour, double turn, double alpha) {
    cairo_t* cr = c.cr();
    c.glow(cx, cy, r * 1.15, colour, 0.35 * alpha);
    for (double k : {1.0, 0.86, 0.5}) {
        c.circle(cx, cy, r * k);
        c.stroke(colour.lighter(0.4), std::max(1.5, r * 0.02), alpha);
    }
    c.star(cx, cy, r * 0.86, r * 0.33, 6, turn);
    c.stroke(colour, std::max(1.5, r * 0.015), alpha);
    for (int i = 0; i < 24; ++i) {
        // Twenty-four ticks, 15 degrees apart, run from 0.88 r to 0.98 r and so stay between the
        // two outer rings at 0.86 r and r.
        double a = turn + i * kPi / 12;
        cairo_new_path(cr);
        cairo_move_to(cr, cx + std::cos(a) * r * 0.88, cy + std::sin(a) * r * 0.88);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.98, cy + std::sin(a) * r * 0.98);
        c.stroke(colour.lighter(0.5), std::max(1.5, r * 0.025), alpha);
    }
}

}  // namespace

void drawArea(Canvas& c, const ArtRow&, const Picture& p) {
    wholeArea(c, numberAt(p, 0, 1), c.width(), c.height());
}

void drawMissionMap(Canvas& c, const ArtRow&, const Picture& p) {
    const int number = numberAt(p, 0, 1);
    const double w = c.width(), h = c.height();
    const Area& area = areaAt(number);
    // The markers have their own wrap by kTrailAreas, apart from the palette's wrap in areaAt;
    // this index must stay within kZoneMarkers.
    const int index = (std::max(number, 1) - 1) % kTrailAreas;
    // The area seen from above: its ground, patches of lighter and darker land, a dirt trail from zone to
    // zone smoothed through the markers, a clearing under each marker, and the area's trees or rocks
    // scattered where the trail leaves room.
    double xy[kTrailZones][2];
    for (int z = 0; z < kTrailZones; ++z) {
        // Markers are measured from the picture's centre with y upwards, so y is subtracted: on
        // 800 by 600 the marker (100, 50) becomes (500, 250).
        xy[z][0] = w / 2 + kZoneMarkers[index][z].x;
        xy[z][1] = h / 2 - kZoneMarkers[index][z].y;
    }
    c.roundedRect(0, 0, w, h, 0);
    c.fillVertical(Rgb::hex(area.mid), Rgb::hex(area.near), 0, h);
    Dice dice(static_cast<uint32_t>(number) * 977u + 13u);
    for (int i = 0; i < 26; ++i) {
        c.ellipse(dice.range(0, w), dice.range(0, h), dice.range(60, 180), dice.range(25, 70));
        c.fill(i % 2 ? Rgb::hex(area.mid).lighter(0.2) : Rgb::hex(area.near).darker(0.2), 0.35);
    }
    cairo_t* cr = c.cr();
    // Builds the path but does not paint it. The strokes below do not ask to keep it, so it is
    // built anew before each one.
    auto trail = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, xy[0][0], xy[0][1]);
        for (int z = 0; z + 1 < kTrailZones; ++z) {  // Catmull-Rom through the markers, as Bezier pieces
            // The curve from b to d takes its direction from the markers on either side, a and e.
            // At the ends there is no such neighbour, so the end marker stands in for it and no
            // index leaves the array.
            const double* a = xy[z > 0 ? z - 1 : z];
            const double* b = xy[z];
            const double* d = xy[z + 1];
            const double* e = xy[z + 2 < kTrailZones ? z + 2 : z + 1];
            // Both pieces that meet at a marker use the same difference there, so they join
            // without a kink. For x values 0, 60, 120 and 180 the middle piece gets its control
            // points at 80 and 100.
            cairo_curve_to(cr, b[0] + (d[0] - a[0]) / 6, b[1] + (d[1] - a[1]) / 6, d[0] - (e[0] - b[0]) / 6,
                           d[1] - (e[1] - b[1]) / 6, d[0], d[1]);
        }
    };
    const Rgb dirt = Rgb::hex(0xC8A46A);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    trail();
    // Three strokes of falling width make the trail: the 17 wide dirt leaves 3.5 of the 24 wide
    // dark edge on each side, and the dashes run along the middle.
    c.stroke(dirt.darker(0.45), 24, 0.6);
    trail();
    c.stroke(dirt, 17, 0.95);
    const double dashes[] = {10, 14};
    cairo_set_dash(cr, dashes, 2, 0);
    trail();
    c.stroke(dirt.lighter(0.45), 4, 0.8);
    // The dash pattern stays in the cairo context until it is changed; without this reset later
    // strokes, such as those of dead trees, would come out dashed.
    cairo_set_dash(cr, nullptr, 0, 0);
    for (const auto& at : xy) {
        // The dark ellipse is larger and 2 lower than the light one, so it shows as a shaded lip
        // around the clearing. Both come after the trail and cover it at the markers.
        c.ellipse(at[0], at[1] + 6, 42, 18);
        c.fill(dirt.darker(0.5), 0.5);
        c.ellipse(at[0], at[1] + 4, 37, 15);
        c.fill(dirt.lighter(0.1));
    }
    // Features from the top down, so the nearer ones stand in front; none on the trail's straight lines.
    auto nearTrail = [&](double x, double y) {
        for (int z = 0; z + 1 < kTrailZones; ++z) {
            double ax = xy[z][0], ay = xy[z][1], dx = xy[z + 1][0] - ax, dy = xy[z + 1][1] - ay;
            // t is the nearest spot on the segment, held between its ends. From (0, 0) to (200, 0)
            // the point (250, 30) gives t = 1 and a distance of 58, so it counts as near.
            // Neighbouring markers must differ, because the squared length divides.
            double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            if (std::hypot(x - ax - t * dx, y - ay - t * dy) < 70) return true;
        }
        return false;
    };
    for (int row = 0; row < 9; ++row) {
        for (int i = 0; i < 9; ++i) {
            // Both coordinates are drawn before the test, and feature uses no dice, so a skipped
            // spot does not shift the rest. Rows lie 0.11 h apart and the size grows from 38 to 70
            // towards the bottom.
            double x = dice.range(0, w), y = h * (0.08 + row * 0.11) + dice.range(-20, 20);
            if (nearTrail(x, y)) continue;
            feature(c, area.feature, x, y, 38 + row * 4, Rgb::hex(area.near).lighter(0.15));
        }
    }
}

// Uses the same seed formula as wholeArea. At equal picture size the separate layers therefore
// stack up to the same scene; change the factor in one place and the two drift apart.
void drawLayer(Canvas& c, const ArtRow&, const Picture& p) {
    int number = numberAt(p, 0, 1), layer = numberAt(p, 1, 1);
    areaLayer(c, areaAt(number), layer, c.width(), c.height(), static_cast<uint32_t>(number) * 101);
}

// Each variant is a complete scene painted from the back wall or sky forwards. Positions are
// mostly fractions of w and h, so the scenes follow the picture's shape.
void drawBackdrop(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    switch (row.variant) {
        case 0: {  // the lobby: a vaulted hall with a lit floor
            Rgb wall = Rgb::hex(0x2C2A5A);
            c.roundedRect(0, 0, w, h, 0);
            c.fillVertical(wall.darker(0.5), wall.lighter(0.1), 0, h * 0.62);
            for (int i = 0; i < 3; ++i) {
                double x = w * (0.2 + i * 0.3);
                cairo_new_path(c.cr());
                // The arc draws the round top from left to right; the two lines then go down the
                // right side and along the sill, and closing the path supplies the left side.
                cairo_arc(c.cr(), x, h * 0.32, w * 0.09, kPi, 2 * kPi);
                cairo_line_to(c.cr(), x + w * 0.09, h * 0.6);
                cairo_line_to(c.cr(), x - w * 0.09, h * 0.6);
                cairo_close_path(c.cr());
                c.fillVertical(Rgb::hex(0x9FD8FF), Rgb::hex(0x3A4A8A), h * 0.2, h * 0.6, 0.55);
            }
            pillars(c, w, h, Rgb::hex(0x5A5480), 4, h * 0.12);
            floorTiles(c, w, h, h * 0.62, Rgb::hex(0x6A5A78));
            for (int i = 0; i < 2; ++i) {  // banners
                double x = i ? w * 0.88 : w * 0.12;
                // The middle of the lower edge is at 0.34 h and the corners at 0.4 h, which cuts
                // the notch of a swallowtail.
                const double banner[] = {x - 40, 0, x + 40, 0, x + 40, h * 0.4, x, h * 0.34, x - 40, h * 0.4};
                c.polygon(banner, 5);
                c.fillVertical(Rgb::hex(0xB03040), Rgb::hex(0x701828), 0, h * 0.4);
                c.star(x, h * 0.16, 22, 9, 5);
                c.fill(Rgb::hex(0xF2C230));
            }
            c.glow(w / 2, h * 0.7, h * 0.5, Rgb::hex(0xFFE0A0), 0.25);
            break;
        }
        case 1: {  // the arena: stone stands under an open sky, a sand floor
            sky(c, areaAt(1), w, h);
            Rgb stone = Rgb::hex(0xA08870);
            c.roundedRect(0, h * 0.25, w, h * 0.4, 0);
            c.fillVertical(stone.lighter(0.1), stone.darker(0.3), h * 0.25, h * 0.65);
            for (int i = 0; i < 12; ++i) {
                double x = (i + 0.5) * w / 12;
                cairo_new_path(c.cr());
                cairo_arc(c.cr(), x, h * 0.38, w * 0.025, kPi, 2 * kPi);
                cairo_line_to(c.cr(), x + w * 0.025, h * 0.5);
                cairo_line_to(c.cr(), x - w * 0.025, h * 0.5);
                cairo_close_path(c.cr());
                c.fill(stone.darker(0.55));
            }
            // The floor starts at 0.62 h while the wall reaches 0.65 h, so it overlaps the foot of
            // the wall and no gap can show between them.
            floorTiles(c, w, h, h * 0.62, Rgb::hex(0xD8B880));
            break;
        }
        case 2: {  // the combination room: a violet workshop around a rune circle
            c.roundedRect(0, 0, w, h, 0);
            c.fillVertical(Rgb::hex(0x1A1030), Rgb::hex(0x4A2A6A), 0, h);
            for (int i = 0; i < 6; ++i) {
                // Three shelves go on the left, from 0.03 w, and three on the right, from 0.75 w,
                // leaving the middle free for the circle.
                double x = i < 3 ? w * (0.03 + i * 0.08) : w * (0.75 + (i - 3) * 0.08);
                c.roundedRect(x, h * 0.15, w * 0.06, h * 0.5, 4);
                c.fill(Rgb::hex(0x2A1A40));
                for (int k = 0; k < 5; ++k) {
                    c.roundedRect(x + 4, h * (0.18 + k * 0.09), w * 0.06 - 8, h * 0.05, 2);
                    c.fill(Rgb::hex(0x8A5A3A).mix(Rgb::hex(0x3A6A8A), (i + k) % 3 * 0.5), 0.8);
                }
            }
            floorTiles(c, w, h, h * 0.65, Rgb::hex(0x3A2A50));
            c.save();
            c.translate(w / 2, h * 0.8);
            // Squashing y makes the circle look as if it lay on the floor. The origin was moved
            // first, so the circle is squashed about its own centre; restore then ends the
            // distortion for whatever follows.
            c.scale(1, 0.3);
            runeCircle(c, 0, 0, h * 0.45, Rgb::hex(0xC080FF), 0, 0.8);
            c.restore();
            break;
        }
        case 3: {  // the summoning temple at night
            c.roundedRect(0, 0, w, h, 0);
            c.fillVertical(Rgb::hex(0x070A20), Rgb::hex(0x2A2A6A), 0, h * 0.7);
            // Stars fill only the top 0.6 h, above the floor that starts at 0.7 h, and come before
            // the pillars so that these hide the ones behind them.
            starField(c, w, h * 0.6, 77, 140);
            pillars(c, w, h, Rgb::hex(0x3A3A6A), 6, h * 0.08);
            floorTiles(c, w, h, h * 0.7, Rgb::hex(0x2A2A50));
            c.save();
            c.translate(w / 2, h * 0.84);
            c.scale(1, 0.28);
            runeCircle(c, 0, 0, h * 0.5, Rgb::hex(0x80C0FF), 0.3, 0.9);
            c.restore();
            break;
        }
        case 4: {  // the loading picture: a castle under the moon
            c.roundedRect(0, 0, w, h, 0);
            c.fillVertical(Rgb::hex(0x0A0A28), Rgb::hex(0x5A3A7A), 0, h);
            starField(c, w, h * 0.7, 11, 200);
            c.glow(w * 0.72, h * 0.25, h * 0.3, Rgb::hex(0xFFF4D0), 0.6);
            c.circle(w * 0.72, h * 0.25, h * 0.08);
            c.fill(Rgb::hex(0xFFF8E0));
            ridgePath(c, w, h, h * 0.7, h * 0.06, 5, true);
            c.fill(Rgb::hex(0x1A1430));
            Rgb castle = Rgb::hex(0x120E22);
            for (int i = 0; i < 5; ++i) {
                // i % 2 alternates the tower tops between 0.42 h and 0.5 h. Each tower is 0.04 w
                // wide on a step of 0.05 w, which leaves narrow gaps between them.
                double x = w * (0.3 + i * 0.05), top = h * (0.42 + (i % 2) * 0.08);
                c.roundedRect(x, top, w * 0.04, h * 0.7 - top, 0);
                c.fill(castle);
                const double roof[] = {x - 6, top, x + w * 0.02, top - h * 0.08, x + w * 0.04 + 6, top};
                c.polygon(roof, 3);
                c.fill(castle);
                c.roundedRect(x + w * 0.015, top + h * 0.05, w * 0.01, h * 0.03, 2);
                c.fill(Rgb::hex(0xFFD070));
            }
            break;
        }
        case 5: {  // the tall backgrounds of the enhance and summon animations
            c.roundedRect(0, 0, w, h, 0);
            c.fillVertical(Rgb::hex(0x0A0620), Rgb::hex(0x3A1A5A), 0, h);
            starField(c, w, h, 23, 260);
            // The radii are 0.2, 0.35, 0.5 and 0.65 w around one centre, so the middle gets all
            // four glows and the light falls off outwards in steps.
            for (int k = 0; k < 4; ++k) c.glow(w / 2, h / 2, w * (0.2 + k * 0.15), Rgb::hex(0x8A60E0), 0.18);
            break;
        }
        default:  // the story pictures: the first areas, seen from afar
            wholeArea(c, numberAt(p, 0, 1), w, h);
            break;
    }
}

void drawIsland(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    int number = numberAt(p, 0, 1);
    const Area& a = areaAt(number);
    bool closed = row.variant == 1;
    // For variant 1 a colour is replaced by a darkened grey of its own brightness, so light and
    // dark parts of the island stay distinct. Otherwise it passes through unchanged.
    auto shade = [closed](Rgb colour) {
        double grey = colour.luma();
        return closed ? Rgb{grey, grey, grey}.darker(0.35) : colour;
    };
    c.glow(w / 2, h * 0.45, w * 0.45, shade(Rgb::hex(a.skyBottom)), 0.5);
    const double rock[] = {w * 0.12, h * 0.5, w * 0.88, h * 0.5,  w * 0.62,
                           h * 0.82, w * 0.5, h * 0.97, w * 0.38, h * 0.8};
    c.polygon(rock, 5);
    c.stroke(kInk, 3, 0.8, true);
    c.fillVertical(shade(Rgb::hex(0x8A7058)), shade(Rgb::hex(0x3A2A20)), h * 0.5, h);
    // The grassy top spans 0.38 h to 0.62 h and comes after the rock, so it covers the straight
    // upper edge at 0.5 h.
    c.ellipse(w / 2, h * 0.5, w * 0.4, h * 0.12);
    c.stroke(kInk, 3, 0.8, true);
    c.fillVertical(shade(Rgb::hex(a.mid).lighter(0.2)), shade(Rgb::hex(a.near)), h * 0.38, h * 0.62);
    Dice dice(static_cast<uint32_t>(number) * 17);
    for (int i = 0; i < 5; ++i) {
        // These ranges keep the foot on the grass: at 0.28 w from the middle the ellipse still
        // reaches about 0.086 h up and down, and y strays by only 0.05 h.
        double x = w * dice.range(0.22, 0.78), y = h * dice.range(0.45, 0.55);
        feature(c, a.feature, x, y, h * dice.range(0.15, 0.25), shade(Rgb::hex(a.mid).darker(0.2)));
    }
}

void drawVeil(Canvas& c, const ArtRow& row, const Picture&) {
    double w = c.width(), h = c.height();
    if (row.variant == 1) {  // a band across the screen that fades out at both ends
        // The fade runs sideways, so it gets a pattern of its own: clear at both edges and 0.6
        // opaque between 0.2 w and 0.8 w.
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgba(fade, 0, kInk.r, kInk.g, kInk.b, 0);
        cairo_pattern_add_color_stop_rgba(fade, 0.2, kInk.r, kInk.g, kInk.b, 0.6);
        cairo_pattern_add_color_stop_rgba(fade, 0.8, kInk.r, kInk.g, kInk.b, 0.6);
        cairo_pattern_add_color_stop_rgba(fade, 1, kInk.r, kInk.g, kInk.b, 0);
        c.roundedRect(0, h * 0.1, w, h * 0.8, 0);
        cairo_set_source(c.cr(), fade);
        cairo_fill(c.cr());
        // cairo_set_source holds its own reference to the pattern, so this gives up only the one
        // obtained at creation; leaving it out would leak the pattern.
        cairo_pattern_destroy(fade);
        for (double y : {h * 0.1, h * 0.9 - 2}) {
            c.roundedRect(w * 0.1, y, w * 0.8, 2, 1);
            c.fill(Rgb::hex(0xE8B84A), 0.8);
        }
        return;
    }
    // Darker towards the edges, clear in the middle.
    c.save();
    c.translate(w / 2, h / 2);
    // Stretching x by w / h turns the round gradient into an ellipse of the picture's proportions.
    // At 1600 by 800 the half width of 800 becomes 400 units, the same as the half height.
    c.scale(w / h, 1);
    // In the scaled units the picture is h wide, so this rectangle covers it as long as w is at
    // least h / 2.
    c.roundedRect(-w, -h, 2 * w, 2 * h, 0);
    c.fillRadial(kInk, 0, kInk, 0.6, 0, 0, h * 0.75);
    c.restore();
}

void drawGlowArt(Canvas& c, const ArtRow& row, const Picture&) {
    double w = c.width(), h = c.height();
    // A colour of zero stands for none given and becomes white, so black cannot be asked for here.
    Rgb colour = Rgb::hex(row.colour ? row.colour : 0xFFFFFF);
    if (row.variant == 1) {  // a soft round particle
        c.glow(w / 2, h / 2, std::min(w, h) / 2, colour, 1.0);
        return;
    }
    c.glow(w / 2, h / 2, std::min(w, h) / 2, colour, 0.9);
    c.glow(w / 2, h / 2, std::min(w, h) * 0.2, kWhite, 0.8);
}

void drawMagicCircle(Canvas& c, const ArtRow& row, const Picture& p) {
    // The glow around the circle reaches 1.15 r: it must end inside the picture, or a turning circle shows
    // the picture's square edge.
    double w = c.width(), h = c.height(), r = std::min(w, h) * 0.42;
    Rgb colour = Rgb::hex(row.colour ? row.colour : 0x9FD8FF);
    if (row.variant == 1) {  // the summoning frames: the circle turns and brightens
        int frame = numberAt(p, 0, 1);
        // The white glow widens and brightens with the frame: at frame 8 it reaches 1.04 r with
        // alpha 0.68, while the circle itself arrives at alpha 1.0.
        c.glow(w / 2, h / 2, r * (0.4 + frame * 0.08), kWhite, 0.2 + frame * 0.06);
        // Each frame turns the circle by 15 degrees. That is also the spacing of the ticks, so the
        // star is what shows the motion, and it looks the same again after four frames.
        runeCircle(c, w / 2, h / 2, r, colour, frame * kPi / 12, 0.6 + frame * 0.05);
        return;
    }
    runeCircle(c, w / 2, h / 2, r, colour, 0, row.variant == 2 ? 1.0 : 0.8);
}

void drawEmblem(Canvas& c, const ArtRow&, const Picture& p) {
    // A medallion seen turning about its upright axis, one eighth of a half-turn per frame.
    double w = c.width(), h = c.height(), r = std::min(w, h) * 0.42;
    int frame = numberAt(p, 0, 1);
    double turn = (frame - 1) * kPi / 8;
    // Frame 1 faces the viewer and frame 5 is edge on, where the cosine is zero. The lower limit
    // keeps a thin edge visible and prevents a scale of zero and a division by zero in the stroke.
    // Frame 9 would look like frame 1, so eight frames make a loop.
    double squeeze = std::max(0.12, std::abs(std::cos(turn)));
    Rgb gold = Rgb::hex(0xF2C230);
    c.glow(w / 2, h / 2, r * 1.2, Rgb::hex(0xFFE9A0), 0.45);
    c.save();
    c.translate(w / 2, h / 2);
    c.scale(squeeze, 1);
    c.circle(0, 0, r);
    // The scale narrows the line along with the shape, so the width is divided by it first: at a
    // squeeze of 0.5 the line is 6 wide and comes out 3 wide at the sides.
    c.stroke(kInk, 3 / squeeze, 0.9, true);
    c.fillVertical(gold.darker(0.45), gold.darker(0.2), -r, r);
    // The face slides sideways as the medallion turns, not at all when seen from the front and by
    // 0.06 r when edge on, so one side of the rim looks thicker. The rim is 0.14 r wide, so the
    // face stays inside it.
    c.circle(-r * 0.06 * std::sin(turn), 0, r * 0.86);
    c.fillVertical(gold.lighter(0.4), gold.darker(0.15), -r, r);
    c.star(0, 0, r * 0.62, r * 0.26, 5);
    c.fill(Rgb::hex(0xB03040));
    c.circle(0, 0, r * 0.2);
    c.fill(gold.lighter(0.5));
    c.restore();
}

}  // namespace assetgen
