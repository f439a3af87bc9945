// Card backgrounds and frames by rank, thumbnails, covers, and the creature portrait of every card family.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tools/assetgen/ArtTable.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {

namespace {

// NORMAL, SPECIAL, RARE, EPIC, LEGEND.
const uint32_t kRankColours[] = {0x8A98A8, 0x4CAF50, 0x3D7DD8, 0x9B4DD8, 0xF0A820};

// Ranks count from 1 and the table from 0. Clamping first keeps the index inside the five colours:
// rank 0 gives the first, rank 9 the last.
Rgb rankColour(int rank) {
    return Rgb::hex(kRankColours[(std::clamp(rank, 1, 5)) - 1]);
}

int rankOf(const Picture& p) {
    return std::clamp(numberAt(p, 0, 1), 1, 5);
}

// A metallic rim: the rank colour lit from above.
void metal(Canvas& c, Rgb colour, double h, bool keep = false) {
    // The gradient spans the whole height h, not the shape's own bounds, so pieces filled with the
    // same h share one light. With keep set, the path stays for a further stroke or fill.
    c.fillVertical(colour.lighter(0.45), colour.darker(0.35), 0, h, 1, keep);
}

struct Element {
    const char* words;  // first words of the card names of this element, blank separated
    uint32_t skyTop, skyBottom, accent;
    int wings;  // 0 none, 1 bat, 2 feathered, 3 fins or leaves
    int horns;  // 0 stubs, 1 straight, 2 curved, 3 crystals
    int motes;  // 0 embers, 1 snow, 2 sparks, 3 stones, 4 bubbles, 5 stars, 6 leaves, 7 smoke
};

// Row order matters: elementOf picks a row by position for names it doesn't find, so moving rows
// changes how those families look. Its modulus must also equal the number of rows.
const Element kElements[] = {
    {"Ember Cinder Blaze Magma Scarlet Crimson Solar", 0x4A1208, 0xE0702A, 0xFFD040, 1, 2, 0},
    {"Frost Glacier Crystal Quartz Mist Ivory", 0x1A3A6A, 0xBFE8FF, 0xE8FAFF, 2, 3, 1},
    {"Storm Tempest Thunder Volt Gale Zephyr Cobalt", 0x141E48, 0x6A7AC8, 0xFFF070, 2, 1, 2},
    {"Terra Granite Sand Iron Ash Hollow Rune Onyx", 0x3A2A18, 0xC8A870, 0xE8D8B0, 0, 2, 3},
    {"Abyss Coral Tide Marsh", 0x062A48, 0x38A8C8, 0xA0F0FF, 3, 0, 4},
    {"Lunar Radiant Dawn Aurora Prism", 0x2A2060, 0xF0C8E8, 0xFFFFFF, 2, 1, 5},
    {"Thorn Jade Bramble Venom Verdant", 0x0E3018, 0x80C060, 0xD0FF80, 3, 2, 6},
    {"Umbra Shade Nether Dusk Obsidian Sable", 0x0A0614, 0x5A3A7A, 0xD060FF, 1, 1, 7},
};

// Only the caption's first word counts, and the match is case-sensitive. The blanks added on both
// sides force whole words, so "Sol" doesn't match "Solar".
const Element& elementOf(const Picture& p) {
    std::string first = p.caption.substr(0, p.caption.find(' '));
    for (const Element& element : kElements) {
        std::string words = std::string(" ") + element.words + " ";
        if (!first.empty() && words.find(" " + first + " ") != std::string::npos) return element;
    }
    // Since 7 and 8 share no factor, neighbouring families land on different rows: family 120
    // gives 840 % 8 = 0, family 121 gives 847 % 8 = 7.
    return kElements[(p.family * 7) % 8];  // names the table does not know still get a steady element
}

// How a creature stands: on four legs with a long neck, reared up on its hind legs, or coiled as a wyrm.
enum class BodyPlan { kFourLegs, kRearing, kSerpent };

// What the family decides about its creature; the same family always rolls the same.
struct Build {
    // Factors around 1, except tailCurl, which runs from -1 to 1 and shifts the end of the tail.
    double bulk, neck, head, wingSpan, tailCurl;
    int hornCount;
    bool facingLeft, spotted;
    BodyPlan plan;
};

// The seed depends on the family alone, so the base and evolved pictures show the same animal. The
// order of the rolls is part of the result: a roll added or moved in the middle changes the traits
// after it for existing families. New traits belong at the end.
Build rollBuild(int family) {
    Dice dice(static_cast<uint32_t>(family) * 7919u);
    Build b;
    b.bulk = dice.range(0.85, 1.2);
    b.neck = dice.range(0.8, 1.25);
    b.head = dice.range(0.85, 1.2);
    b.wingSpan = dice.range(0.8, 1.25);
    b.tailCurl = dice.range(-1, 1);
    b.hornCount = 1 + dice.pick(3);
    b.facingLeft = dice.pick(2) == 1;
    b.spotted = dice.pick(3) == 0;
    // The cast relies on BodyPlan having exactly three values numbered from 0.
    b.plan = static_cast<BodyPlan>(dice.pick(3));
    return b;
}

// Where the parts of a body plan sit in the 230 x 290 space, looking right.
struct Pose {
    // The wing point is the wing's root at the shoulder, and the head point is the centre of the
    // skull; neck, horns and head all hang on the latter.
    double wingX, wingY, wingScale;
    double headX, headY;
};

// y grows downwards, so a longer neck means a smaller headY. On four legs, neck 1.0 puts the head
// at (158, 95) and neck 1.25 at (160, 81.25).
Pose poseOf(const Build& b) {
    switch (b.plan) {
        case BodyPlan::kRearing:
            return {100, 150, 1.0, 150 + 6 * b.neck, 100 - 18 * b.neck};
        case BodyPlan::kSerpent:
            return {125, 185, 0.75, 150 + 6 * b.neck, 112 - 20 * b.neck};
        case BodyPlan::kFourLegs:
            break;
    }
    return {110, 165, 1.0, 150 + 8 * b.neck, 150 - 55 * b.neck};
}

// Scatters 26 motes over the upper 85 percent of the scene. Each one takes three rolls whatever
// its shape, so changing an element's mote kind leaves the positions as they were.
void motes(Canvas& c, const Element& e, Dice& dice, double w, double h) {
    Rgb accent = Rgb::hex(e.accent);
    for (int i = 0; i < 26; ++i) {
        double x = dice.range(0, w), y = dice.range(0, h * 0.85), r = dice.range(1.5, 4.5);
        switch (e.motes) {
            case 1:
                c.star(x, y, r * 1.4, r * 0.4, 6);
                c.fill(kWhite, 0.7);
                break;
            case 5:
                c.star(x, y, r * 1.3, r * 0.45, 4);
                c.fill(accent, 0.8);
                break;
            case 6:
                c.ellipse(x, y, r * 1.5, r * 0.7);
                c.fill(accent, 0.55);
                break;
            case 4:
                c.circle(x, y, r);
                c.stroke(accent, 1.2, 0.6);
                break;
            default:
                // Embers, sparks, stones and smoke all end here; smoke is only fainter.
                c.glow(x, y, r * 2.2, accent, e.motes == 7 ? 0.25 : 0.7);
                break;
        }
    }
}

// Spreads the wing to the left of its root, behind a creature that looks right. A curve rises to
// the far tip, a row of scallops comes back along the trailing edge, and a short line closes it at
// the body. An evolved creature has wings even when its element has none.
void wing(Canvas& c, const Element& e, const Build& b, const Pose& pose, Rgb body, bool evolved) {
    if (e.wings == 0 && !evolved) return;
    cairo_t* cr = c.cr();
    double span = 95 * b.wingSpan * pose.wingScale * (evolved ? 1.2 : 1.0);
    double rootX = pose.wingX, rootY = pose.wingY;
    Rgb membrane = body.darker(0.25).mix(Rgb::hex(e.accent), 0.15);
    cairo_new_path(cr);
    cairo_move_to(cr, rootX, rootY);
    cairo_curve_to(cr, rootX - span * 0.3, rootY - span * 0.9, rootX - span * 0.8, rootY - span * 1.05,
                   rootX - span * 1.05, rootY - span * 0.75);
    int fingers = e.wings == 2 ? 5 : 3;
    for (int i = 1; i <= fingers; ++i) {
        double t = static_cast<double>(i) / fingers;
        // t runs up to 1 at the last finger, which moves the tip from the far end back towards the
        // body. With three fingers, the first tip lies 0.83 spans left and 0.47 above the root,
        // the last 0.4 left and 0.1 below.
        double tipX = rootX - span * (1.05 - 0.65 * t), tipY = rootY - span * (0.75 - 0.85 * t);
        double dip = e.wings == 2 ? 0.05 : 0.2;
        cairo_curve_to(cr, tipX - span * dip, tipY - span * 0.05, tipX, tipY - span * dip, tipX + span * 0.05,
                       tipY + span * 0.12);
    }
    cairo_line_to(cr, rootX + 10, rootY + 10);
    cairo_close_path(cr);
    // Outline first, keeping the path: the fill then covers the inner half of the stroke, leaving
    // a clean edge outside. The other body parts are drawn the same way.
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(membrane.lighter(0.2), membrane.darker(0.3), rootY - span, rootY + 10);
    // Bones of the wing.
    for (int i = 1; i <= fingers; ++i) {
        // Repeats the tip formula of the outline, so each bone ends just short of a scallop's
        // corner. Change both loops together, or the bones leave the membrane.
        double t = static_cast<double>(i) / fingers;
        cairo_new_path(cr);
        cairo_move_to(cr, rootX - span * 0.1, rootY - span * 0.55);
        cairo_line_to(cr, rootX - span * (1.05 - 0.65 * t) + span * 0.05,
                      rootY - span * (0.75 - 0.85 * t) + span * 0.1);
        c.stroke(body.darker(0.5), 1.6, 0.7);
    }
}

// Sets the horns from the back of the skull forwards, each 12 percent of the first one's length
// shorter than the one before. At hs 26, plain straight horns measure 28.6, 25.2 and 21.7. The
// bases reach into the skull and are covered when creature draws the head afterwards.
void horns(Canvas& c, const Element& e, const Build& b, double hx, double hy, double hs, bool evolved) {
    Rgb horn = Rgb::hex(e.accent).mix(Rgb::hex(0xF4E8D0), 0.5);
    if (evolved) horn = horn.mix(Rgb::hex(0xFFD040), 0.5);
    cairo_t* cr = c.cr();
    int count = b.hornCount + (evolved ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        double baseX = hx - hs * 0.55 + i * hs * 0.32, baseY = hy - hs * 0.55;
        double length = hs * (e.horns == 3 ? 0.9 : 1.1) * (evolved ? 1.3 : 1.0) * (1 - i * 0.12);
        cairo_new_path(cr);
        cairo_move_to(cr, baseX - hs * 0.12, baseY + hs * 0.05);
        if (e.horns == 2) {
            cairo_curve_to(cr, baseX - length * 0.6, baseY - length * 0.3, baseX - length * 0.9,
                           baseY - length * 0.6, baseX - length * 0.7, baseY - length);
            cairo_curve_to(cr, baseX - length * 0.5, baseY - length * 0.5, baseX, baseY - length * 0.2,
                           baseX + hs * 0.12, baseY + hs * 0.05);
        } else {
            double lean = e.horns == 0 ? 0.2 : 0.45;
            // Stubs rise only 0.4 of the length and lean back less; straight and crystal horns use
            // the full length.
            cairo_line_to(cr, baseX - length * lean, baseY - length * (e.horns == 0 ? 0.4 : 1.0));
            cairo_line_to(cr, baseX + hs * 0.12, baseY + hs * 0.05);
        }
        cairo_close_path(cr);
        c.stroke(kInk, 2.5, 0.9, true);
        c.fillVertical(horn.lighter(0.3), horn.darker(0.25), baseY - length, baseY);
    }
}

// Colours of one creature.
struct Hide {
    Rgb body, belly, accent;
};

// x is the centre of the leg, top its upper edge. The foot sits 4 units to the right because the
// creature looks that way.
void limb(Canvas& c, const Hide& hide, double x, double top, double width, double length) {
    c.roundedRect(x - width / 2, top, width, length, width * 0.42);
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(hide.body.darker(0.1), hide.body.darker(0.45), top, top + length);
    c.ellipse(x + 4, top + length, width * 0.65, 7);
    c.fill(hide.body.darker(0.5));
}

// Only the root follows x and y. The tip is fixed near (50, 262), at ground level, and tailCurl
// moves it up to 12 units sideways, so a new body plan must keep its root above and to the right
// of that point.
void tail(Canvas& c, const Hide& hide, const Build& b, double x, double y) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x - 40, y + 15 + b.tailCurl * 10, 20, 250, 50 + b.tailCurl * 12, 262);
    cairo_curve_to(cr, 30, 245, x - 35, y + 30, x + 5, y + 23);
    cairo_close_path(cr);
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(hide.body.lighter(0.1), hide.body.darker(0.35), y - 5, 265);
    c.star(48 + b.tailCurl * 12, 262, 10, 4, 3, kPi / 6);
    c.fill(hide.accent.darker(0.1));
}

// Four spots, 14 units apart, alternating between radius 4 on the line and radius 6 raised by 8.
void spots(Canvas& c, const Hide& hide, double x, double y) {
    for (int i = 0; i < 4; ++i) {
        c.circle(x + i * 14, y - (i % 2) * 8, 4 + (i % 2) * 2);
        c.fill(hide.body.darker(0.35), 0.8);
    }
}

// A trunk: an ellipse turned by `tilt`, lit from above, with a paler belly.
void trunk(Canvas& c, const Hide& hide, double x, double y, double rx, double ry, double tilt) {
    // Moving the origin to the trunk's centre makes the tilt turn it in place, and the belly and
    // highlight turn with it. The restore keeps the tilt from the parts drawn next.
    c.save();
    c.translate(x, y);
    c.rotate(tilt);
    c.ellipse(0, 0, rx, ry);
    c.stroke(kInk, 3.5, 0.9, true);
    c.fillRadial(hide.body.lighter(0.3), 1, hide.body.darker(0.35), 1, -10, -15, std::max(rx, ry) * 1.2);
    c.ellipse(rx * 0.12, ry * 0.3, rx * 0.6, ry * 0.5);
    c.fill(hide.belly, 0.85);
    c.restore();
}

// The neck from the shoulders at (x0, y0)-(x1, y1) up to the head, with spines down its back.
void neck(Canvas& c, const Hide& hide, double x0, double y0, double x1, double y1, double hx, double hy,
          bool evolved) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, x0 + 15, y0 - 30, hx - 20, hy + 40, hx - 14, hy + 6);
    cairo_line_to(cr, hx + 12, hy + 12);
    cairo_curve_to(cr, hx + 6, hy + 50, x1 + 8, y1 - 35, x1, y1);
    cairo_close_path(cr);
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(hide.body.lighter(0.15), hide.body.darker(0.2), hy, std::max(y0, y1));
    for (int i = 0; i < 5; ++i) {
        // The spines follow a straight line from the nape towards (x0, y0). t stops at 0.8, so
        // none sits on the shoulder itself.
        double t = i / 5.0;
        c.star(hx - 16 + (x0 - hx + 16) * t, hy + 12 + (y0 - hy - 12) * t, 7 + (evolved ? 3 : 0), 3, 3,
               -kPi / 3);
        c.fill(hide.accent.darker(0.15));
    }
}

// Later parts cover earlier ones: the trunk hides the root of the tail and the tops of the legs,
// and the neck hides its own join with the trunk.
void fourLegs(Canvas& c, const Hide& hide, const Build& b, const Pose& pose, bool evolved) {
    tail(c, hide, b, 80, 185);
    for (double x : {88.0, 140.0}) limb(c, hide, x, 200, 26 * b.bulk, 50);
    trunk(c, hide, 115, 190, 58 * b.bulk, 40 * b.bulk, 0);
    if (b.spotted) spots(c, hide, 90, 175);
    neck(c, hide, 125, 170, 160, 185, pose.headX, pose.headY, evolved);
}

void rearing(Canvas& c, const Hide& hide, const Build& b, const Pose& pose, bool evolved) {
    tail(c, hide, b, 92, 222);
    limb(c, hide, 132, 205, 30 * b.bulk, 47);  // the far leg
    // The tilt of 0.32 radians leans the top of the trunk to the right, towards the neck. The far
    // leg is drawn before the trunk and the near leg after it, which gives the depth.
    trunk(c, hide, 112, 178, 40 * b.bulk, 56 * b.bulk, 0.32);
    if (b.spotted) spots(c, hide, 92, 170);
    limb(c, hide, 96, 208, 32 * b.bulk, 44);
    // Fore claws held up in front of the chest.
    for (double dy : {0.0, 20.0}) {
        c.save();
        c.translate(142, 160 + dy);
        c.rotate(-0.7);
        c.roundedRect(-6, -4, 34, 13, 6);
        c.stroke(kInk, 2.5, 0.9, true);
        c.fill(hide.body.darker(0.15));
        c.restore();
    }
    neck(c, hide, 112, 140, 146, 152, pose.headX, pose.headY, evolved);
}

// A wyrm: one smooth body coiled on the ground from the tail tip round to a raised neck, drawn as a
// chain of discs (first all their outlines, then all their bodies, so the seams between them vanish).
void serpent(Canvas& c, const Hide& hide, const Build& b, const Pose& pose, bool evolved) {
    struct Disc {
        double x, y, r;
    };
    auto bezier = [](const double(*p)[2], double t, int axis) {
        double u = 1 - t;
        return u * u * u * p[0][axis] + 3 * u * u * t * p[1][axis] + 3 * u * t * t * p[2][axis] +
               t * t * t * p[3][axis];
    };
    // Two cubic curves, tail then neck. They share the point (188, 208) and run in nearly the same
    // direction there, so the body bends without a kink. The last point lies just under the skull,
    // which covers the end.
    const double coil[2][4][2] = {
        {{38, 236 + b.tailCurl * 8}, {70, 268}, {205, 262}, {188, 208}},
        {{188, 208}, {170, 160}, {110, 178}, {pose.headX - 8, pose.headY + 18}},
    };
    constexpr int kDiscs = 60;
    Disc discs[kDiscs + 1];
    for (int i = 0; i <= kDiscs; ++i) {
        double t = static_cast<double>(i) / kDiscs;
        // The first curve takes 55 percent of the discs and the second the rest; local restarts
        // from 0 on each.
        int part = t < 0.55 ? 0 : 1;
        double local = part == 0 ? t / 0.55 : (t - 0.55) / 0.45;
        // The tail starts at radius 5 and thickens to about 29 near t = 0.6. The last term then
        // thins the neck slightly, to 26.2 at t = 1, all before the bulk factor.
        double r =
            (5 + 24 * std::sin(std::min(1.0, t * 1.6) * kPi / 2) - 7 * std::max(0.0, t - 0.6)) * b.bulk;
        discs[i] = {bezier(coil[part], local, 0), bezier(coil[part], local, 1), r};
    }
    for (const Disc& d : discs) {
        // The extra 1.75 is what shows of a 3.5 wide stroke once its inner half is covered, so the
        // edge matches the trunks of the other plans.
        c.circle(d.x, d.y, d.r + 1.75);
        c.fill(kInk, 0.9);
    }
    for (const Disc& d : discs) {
        c.circle(d.x, d.y, d.r);
        c.fillVertical(hide.body.lighter(0.25), hide.body.darker(0.3), d.y - d.r, d.y + d.r);
    }
    // A pale belly along the underside, scale bands across the back, spines along the top.
    for (const Disc& d : discs) {
        c.circle(d.x + d.r * 0.2, d.y + d.r * 0.45, d.r * 0.42);
        c.fill(hide.belly, 0.85);
    }
    // Every fifth disc from 3 to 53 gets a band on its upper side. Of these, only 38 and 48 pass
    // the test below, so the spines stand on the raised part and not on the coil.
    for (int i = 3; i < kDiscs - 4; i += 5) {
        const Disc& d = discs[i];
        cairo_t* cr = c.cr();
        cairo_new_path(cr);
        cairo_arc(cr, d.x, d.y, d.r * 0.8, kPi * 1.1, kPi * 1.9);
        c.stroke(hide.body.darker(0.45), 1.6, 0.6);
        if (i % 10 == 8 && i > kDiscs / 2) {
            c.star(d.x - d.r * 0.2, d.y - d.r * 0.95, 6 + (evolved ? 3 : 0) + d.r * 0.12, 3, 3, -kPi / 3);
            c.fill(hide.accent.darker(0.15));
        }
    }
    if (b.spotted) spots(c, hide, 120, 238);
}

// The creature in a 230 x 290 space, looking right; the caller mirrors and scales.
void creature(Canvas& c, const Picture& p, const Element& e, const Build& b) {
    bool evolved = p.evolved;
    Hide hide;
    hide.body = p.hasColour ? Rgb::hex(p.rgb) : Rgb::hex(e.accent).mix(Rgb::hex(e.skyBottom), 0.5);
    // A very dark body is lifted before the belly colour is derived from it; otherwise the shading
    // would sink into the ink outlines.
    if (hide.body.luma() < 0.12) hide.body = hide.body.lighter(0.18);
    hide.accent = Rgb::hex(e.accent);
    hide.belly = hide.body.lighter(0.45).mix(hide.accent, 0.25);
    const Pose pose = poseOf(b);
    // Grown about the feet, so the grander form rises higher in the picture.
    double grand = evolved ? 1.16 : 1.04;
    c.save();
    // Scales about the point (115, 262), which stays in place. A head at y 95 rises to about 88 in
    // the plain form and 68 in the evolved one.
    c.translate(115, 262);
    c.scale(grand, grand);
    c.translate(-115, -262);

    if (evolved) c.glow(120, 150, 125, hide.accent, 0.55);
    wing(c, e, b, pose, hide.body, evolved);
    switch (b.plan) {
        case BodyPlan::kFourLegs:
            fourLegs(c, hide, b, pose, evolved);
            break;
        case BodyPlan::kRearing:
            rearing(c, hide, b, pose, evolved);
            break;
        case BodyPlan::kSerpent:
            serpent(c, hide, b, pose, evolved);
            break;
    }

    double headX = pose.headX, headY = pose.headY, hs = 26 * b.head;
    horns(c, e, b, headX, headY, hs, evolved);
    // Head: a skull and a snout, an eye, a nostril.
    c.ellipse(headX, headY, hs, hs * 0.78);
    c.stroke(kInk, 3, 0.9, true);
    c.fillRadial(hide.body.lighter(0.35), 1, hide.body.darker(0.2), 1, headX - 5, headY - 8, hs * 1.2);
    c.roundedRect(headX + hs * 0.2, headY - hs * 0.15, hs * 1.1, hs * 0.7, hs * 0.3);
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(hide.body.lighter(0.2), hide.body.darker(0.15), headY - hs * 0.15, headY + hs * 0.55);
    c.ellipse(headX + hs * 0.6, headY + hs * 0.42, hs * 0.55, hs * 0.12);
    c.fill(hide.belly, 0.9);
    c.circle(headX + hs * 1.15, headY + hs * 0.02, 2.5);
    c.fill(kInk);
    // Smoke creatures have glowing eyes in both forms, the others only when evolved.
    bool glowingEye = e.motes == 7 || evolved;
    c.ellipse(headX + hs * 0.05, headY - hs * 0.12, hs * 0.28, hs * 0.22);
    c.fill(glowingEye ? hide.accent : kWhite);
    c.circle(headX + hs * 0.12, headY - hs * 0.1, hs * 0.11);
    c.fill(kInk);
    if (glowingEye) c.glow(headX + hs * 0.05, headY - hs * 0.12, hs * 0.6, hide.accent, 0.5);
    if (evolved) {  // a crown of light over the grander form
        c.star(headX - hs * 0.75, headY - hs * 0.95, hs * 0.32, hs * 0.13, 5);
        c.stroke(kInk, 2, 0.8, true);
        c.fill(Rgb::hex(0xFFD040));
    }
    c.restore();
}

}  // namespace

void drawCardBack(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    // Variant 1 is a back with one fixed colour; for other variants the rank in the picture
    // decides.
    Rgb colour = row.variant == 1 ? Rgb::hex(0x46506A) : rankColour(rankOf(p));
    c.roundedRect(0, 0, w, h, 0);
    c.fillRadial(colour.lighter(0.25), 1, colour.darker(0.6), 1, w / 2, h * 0.42, std::max(w, h) * 0.7);
    cairo_t* cr = c.cr();
    c.save();
    c.translate(w / 2, h * 0.42);
    // The turns add up: 12 steps of 30 degrees make a full circle, and restore undoes them. Each
    // ray is about 9 degrees wide and longer than the distance to the farthest corner, so the
    // canvas edge cuts it off.
    for (int i = 0; i < 12; ++i) {
        c.rotate(kPi / 6);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, std::max(w, h), -std::max(w, h) * 0.08);
        cairo_line_to(cr, std::max(w, h), std::max(w, h) * 0.08);
        cairo_close_path(cr);
        c.fill(kWhite, 0.05);
    }
    c.restore();
}

void drawCardFrame(Canvas& c, const ArtRow&, const Picture& p) {
    double w = c.width(), h = c.height();
    Rgb colour = rankColour(rankOf(p));
    // Fixed measures that don't scale with the canvas; the window is what remains, w - 28 by h -
    // 116.
    double side = 14, top = 58, bottom = 58, radius = 16;
    cairo_t* cr = c.cr();
    // With the even-odd rule the inner rectangle becomes a hole, so the card's picture shows
    // through. The rule is state of the shared cairo context and must go back to winding before
    // the solid bands are drawn.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    c.roundedRect(0, 0, w, h, radius);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, side, top, w - 2 * side, h - top - bottom);
    c.stroke(kInk, 3, 1, true);
    metal(c, colour, h);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The rank band on top and the name band below, dark enough for their labels to read.
    c.roundedRect(side + 44, 12, w - 2 * side - 56, 40, 14);
    c.fillVertical(kInk.lighter(0.15), kInk, 12, 52, 0.85);
    c.roundedRect(side - 4, h - bottom + 8, w - 2 * side + 8, bottom - 20, 10);
    c.fillVertical(kInk.lighter(0.1), kInk, h - bottom, h, 0.8);
    // The window's inner edge and a gem in each corner of it.
    c.roundedRect(side - 1.5, top - 1.5, w - 2 * side + 3, h - top - bottom + 3, 2);
    c.stroke(colour.darker(0.6), 3);
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks left or right and the high bit top or bottom, which visits the
        // four corners.
        double x = (i % 2) ? w - side : side;
        double y = (i / 2) ? h - bottom : top;
        c.star(x, y, 8, 3.5, 4);
        c.fill(colour.lighter(0.7));
    }
}

void drawThumbFrame(Canvas& c, const ArtRow&, const Picture& p) {
    double w = c.width(), h = c.height();
    Rgb colour = rankColour(rankOf(p));
    // The rim is 7 percent of the width but at least 5, so a 60 wide thumbnail gets 5 and a 100
    // wide one 7.
    double t = std::max(5.0, w * 0.07);
    cairo_t* cr = c.cr();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    c.roundedRect(0, 0, w, h, t * 1.6);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, t, t, w - 2 * t, h - 2 * t);
    c.stroke(kInk, 2, 1, true);
    metal(c, colour, h);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    c.roundedRect(t, h - t - h * 0.2, w - 2 * t, h * 0.2, 0);
    c.fillVertical(kInk, kInk, h - t - h * 0.2, h - t, 0.55);
}

void drawRing(Canvas& c, const ArtRow&, const Picture& p) {
    double w = c.width(), h = c.height();
    Rgb colour = rankColour(rankOf(p));
    double r = std::min(w, h) / 2;
    cairo_t* cr = c.cr();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    c.circle(w / 2, h / 2, r);
    // cairo_arc would otherwise draw a line from the current point on the outer circle to the
    // start of the inner one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2, h / 2, r * 0.8, 0, 2 * kPi);
    metal(c, colour, h);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Half the line width inside the edge, so the 1.5 stroke isn't cut off by the canvas.
    c.circle(w / 2, h / 2, r - 0.75);
    c.stroke(kInk, 1.5);
    c.circle(w / 2, h / 2, r * 0.8);
    c.stroke(kInk, 1.5);
}

void drawLevelBadge(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    // A variant other than 0 is itself the rank; with 0 the rank comes from the picture.
    Rgb colour = rankColour(row.variant ? row.variant : rankOf(p));
    double r = std::min(w, h) / 2;
    c.star(w / 2, h / 2, r, r * 0.86, 12);
    c.stroke(kInk, 1.5, 1, true);
    metal(c, colour, h);
    c.circle(w / 2, h / 2, r * 0.68);
    c.fillVertical(kInk.lighter(0.2), kInk, 0, h);
}

void drawStar(Canvas& c, const ArtRow& row, const Picture&) {
    double w = c.width(), h = c.height();
    double r = std::min(w, h) / 2 - 0.5;
    // With one point up, a five-pointed star reaches r above its centre but only about 0.81 r
    // below, so moving it down a little balances it in the box.
    c.star(w / 2, h / 2 + r * 0.08, r, r * 0.45, 5);
    if (row.variant == 1) {
        c.stroke(Rgb::hex(0x7A4A00), 1.5, 1, true);
        c.fillVertical(Rgb::hex(0xFFF0A0), Rgb::hex(0xF0A010), 0, h);
    } else {
        c.stroke(Rgb::hex(0x9AA0B0), 1.5, 1, true);
        c.fill(kInk, 0.55);
    }
}

void drawSelectCover(Canvas& c, const ArtRow&, const Picture&) {
    double w = c.width(), h = c.height();
    double radius = std::min(w, h) * 0.06;
    c.roundedRect(0, 0, w, h, radius);
    // Keeps the path so that the border follows the same outline; the light tint leaves the card
    // below visible.
    c.fill(Rgb::hex(0x80D0FF), 0.28, true);
    c.stroke(Rgb::hex(0x80E0FF), std::max(3.0, w * 0.03), 0.9);
    double s = std::min(w, h) * 0.42;
    c.circle(w / 2, h / 2, s / 2);
    c.fill(Rgb::hex(0x2A8A3A), 0.85);
    drawGlyph(c, kGlyphCheck, w / 2, h / 2, s * 0.8);
}

void drawLocker(Canvas& c, const ArtRow&, const Picture&) {
    double w = c.width(), h = c.height();
    c.roundedRect(0, 0, w, h, std::min(w, h) * 0.08);
    c.fill(Rgb::hex(0x101018), 0.55);
    cairo_t* cr = c.cr();
    for (int i = 0; i < 2; ++i) {
        cairo_new_path(cr);
        // The two bars run from 0.1 h on one side to 0.7 h on the other and cross at the middle,
        // 0.4 h down, where the lock is placed.
        cairo_move_to(cr, i ? w : 0, h * 0.1);
        cairo_line_to(cr, i ? 0 : w, h * 0.7);
        c.stroke(Rgb::hex(0x8890A0), 7, 0.5);
    }
    drawIconAt(c, kIconLock, w / 2, h * 0.4, std::min(w, h) * 0.5, 0);
}

void drawShadow(Canvas& c, const ArtRow&, const Picture&) {
    double w = c.width(), h = c.height();
    c.save();
    c.translate(w / 2, h / 2);
    // Stretches a round glow of radius h / 2 to the canvas. For 200 x 50, the radius 25 times 4
    // gives 100, exactly half the width.
    c.scale(w / h, 1);
    c.glow(0, 0, h / 2, kInk, 0.7);
    c.restore();
}

// Paints sky, glow, motes and ground shadow, and then the creature over them. Build and backdrop
// depend only on the family and its caption, so the plain and evolved cards share one scene.
void drawPortrait(Canvas& c, const ArtRow&, const Picture& p) {
    double w = c.width(), h = c.height();
    const Element& e = elementOf(p);
    Build b = rollBuild(p.family);
    // The same scene for the card and its thumbnail: the thumbnail frames the creature's upper body.
    const double kWidth = 230, kHeight = 290;
    bool square = std::abs(w - h) < 1;
    c.save();
    if (square) {
        // A square picture shows 190 x 190 units of the scene starting at (20, 40), which leaves
        // out the ground and enlarges the head and chest.
        double s = w / 190;
        c.scale(s, h / 190);
        c.translate(-20, -40);
    } else {
        c.scale(w / kWidth, h / kHeight);
    }
    // Larger than the scene on each side, so the sky fills the canvas in either framing.
    c.roundedRect(-20, -40, kWidth + 40, kHeight + 80, 0);
    c.fillVertical(Rgb::hex(e.skyTop), Rgb::hex(e.skyBottom), 0, kHeight);
    // A generator of its own, apart from the one in rollBuild, so changes to the motes can't alter
    // the creature's build.
    Dice dice(static_cast<uint32_t>(p.family) * 31u + 7u);
    c.glow(kWidth * 0.6, kHeight * 0.35, 120, Rgb::hex(e.skyBottom).lighter(0.5), 0.6);
    motes(c, e, dice, kWidth, kHeight);
    c.ellipse(kWidth / 2, 255, 95, 18);
    c.fill(kInk, 0.45);
    if (b.facingLeft) {
        // Mirrors x to 230 - x for the creature alone; the backdrop is already painted and doesn't
        // turn with it.
        c.translate(kWidth, 0);
        c.scale(-1, 1);
    }
    creature(c, p, e, b);
    c.restore();
}

}  // namespace assetgen
