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

constexpr double kPi = 3.14159265358979323846;
const Rgb kWhite{1, 1, 1};
const Rgb kInk{0.08, 0.06, 0.12};

// NORMAL, SPECIAL, RARE, EPIC, LEGEND.
const uint32_t kRankColours[] = {0x8A98A8, 0x4CAF50, 0x3D7DD8, 0x9B4DD8, 0xF0A820};

Rgb rankColour(int rank) {
    return Rgb::hex(kRankColours[(std::clamp(rank, 1, 5)) - 1]);
}

int rankOf(const Picture& p) {
    return std::clamp(numberAt(p, 0, 1), 1, 5);
}

// A metallic rim: the rank colour lit from above.
void metal(Canvas& c, Rgb colour, double h, bool keep = false) {
    c.fillVertical(colour.lighter(0.45), colour.darker(0.35), 0, h, 1, keep);
}

struct Element {
    const char* words;  // first words of the card names of this element, blank separated
    uint32_t skyTop, skyBottom, accent;
    int wings;  // 0 none, 1 bat, 2 feathered, 3 fins or leaves
    int horns;  // 0 stubs, 1 straight, 2 curved, 3 crystals
    int motes;  // 0 embers, 1 snow, 2 sparks, 3 stones, 4 bubbles, 5 stars, 6 leaves, 7 smoke
};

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

const Element& elementOf(const Picture& p) {
    std::string first = p.caption.substr(0, p.caption.find(' '));
    for (const Element& element : kElements) {
        std::string words = std::string(" ") + element.words + " ";
        if (!first.empty() && words.find(" " + first + " ") != std::string::npos) return element;
    }
    return kElements[(p.family * 7) % 8];  // names the table does not know still get a steady element
}

// What the family decides about its creature; the same family always rolls the same.
struct Build {
    double bulk, neck, head, wingSpan, tailCurl;
    int hornCount;
    bool facingLeft, spotted;
};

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
    return b;
}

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
                c.glow(x, y, r * 2.2, accent, e.motes == 7 ? 0.25 : 0.7);
                break;
        }
    }
}

void wing(Canvas& c, const Element& e, const Build& b, Rgb body, double scale, bool evolved) {
    if (e.wings == 0 && !evolved) return;
    cairo_t* cr = c.cr();
    double span = 95 * b.wingSpan * scale * (evolved ? 1.2 : 1.0);
    double rootX = 110, rootY = 165;
    Rgb membrane = body.darker(0.25).mix(Rgb::hex(e.accent), 0.15);
    cairo_new_path(cr);
    cairo_move_to(cr, rootX, rootY);
    cairo_curve_to(cr, rootX - span * 0.3, rootY - span * 0.9, rootX - span * 0.8, rootY - span * 1.05,
                   rootX - span * 1.05, rootY - span * 0.75);
    int fingers = e.wings == 2 ? 5 : 3;
    for (int i = 1; i <= fingers; ++i) {
        double t = static_cast<double>(i) / fingers;
        double tipX = rootX - span * (1.05 - 0.65 * t), tipY = rootY - span * (0.75 - 0.85 * t);
        double dip = e.wings == 2 ? 0.05 : 0.2;
        cairo_curve_to(cr, tipX - span * dip, tipY - span * 0.05, tipX, tipY - span * dip, tipX + span * 0.05,
                       tipY + span * 0.12);
    }
    cairo_line_to(cr, rootX + 10, rootY + 10);
    cairo_close_path(cr);
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(membrane.lighter(0.2), membrane.darker(0.3), rootY - span, rootY + 10);
    // Bones of the wing.
    for (int i = 1; i <= fingers; ++i) {
        double t = static_cast<double>(i) / fingers;
        cairo_new_path(cr);
        cairo_move_to(cr, rootX - span * 0.1, rootY - span * 0.55);
        cairo_line_to(cr, rootX - span * (1.05 - 0.65 * t) + span * 0.05,
                      rootY - span * (0.75 - 0.85 * t) + span * 0.1);
        c.stroke(body.darker(0.5), 1.6, 0.7);
    }
}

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
            cairo_line_to(cr, baseX - length * lean, baseY - length * (e.horns == 0 ? 0.4 : 1.0));
            cairo_line_to(cr, baseX + hs * 0.12, baseY + hs * 0.05);
        }
        cairo_close_path(cr);
        c.stroke(kInk, 2.5, 0.9, true);
        c.fillVertical(horn.lighter(0.3), horn.darker(0.25), baseY - length, baseY);
    }
}

// The creature in a 230 x 290 space, looking right; the caller mirrors and scales.
void creature(Canvas& c, const Picture& p, const Element& e, const Build& b) {
    cairo_t* cr = c.cr();
    bool evolved = p.evolved;
    Rgb body = p.hasColour ? Rgb::hex(p.rgb) : Rgb::hex(e.accent).mix(Rgb::hex(e.skyBottom), 0.5);
    if (body.luma() < 0.12) body = body.lighter(0.18);
    Rgb belly = body.lighter(0.45).mix(Rgb::hex(e.accent), 0.25);
    // Grown about the feet, so the grander form rises higher in the picture.
    double grand = evolved ? 1.16 : 1.04;
    c.save();
    c.translate(115, 262);
    c.scale(grand, grand);
    c.translate(-115, -262);

    if (evolved) c.glow(120, 150, 125, Rgb::hex(e.accent), 0.55);
    wing(c, e, b, body, 1.0, evolved);

    // Tail: a tapering curve out of the back.
    cairo_new_path(cr);
    cairo_move_to(cr, 80, 185);
    cairo_curve_to(cr, 40, 200 + b.tailCurl * 10, 20, 250, 50 + b.tailCurl * 12, 262);
    cairo_curve_to(cr, 30, 245, 45, 215, 85, 208);
    cairo_close_path(cr);
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(body.lighter(0.1), body.darker(0.35), 180, 265);
    c.star(48 + b.tailCurl * 12, 262, 10, 4, 3, kPi / 6);
    c.fill(Rgb::hex(e.accent).darker(0.1));

    // Hind and fore legs.
    for (double x : {88.0, 140.0}) {
        c.roundedRect(x - 13 * b.bulk, 200, 26 * b.bulk, 50, 11);
        c.stroke(kInk, 3, 0.9, true);
        c.fillVertical(body.darker(0.1), body.darker(0.45), 200, 250);
        c.ellipse(x + 4, 250, 17 * b.bulk, 7);
        c.fill(body.darker(0.5));
    }

    // Body and belly.
    double rx = 58 * b.bulk, ry = 40 * b.bulk;
    c.ellipse(115, 190, rx, ry);
    c.stroke(kInk, 3.5, 0.9, true);
    c.fillRadial(body.lighter(0.3), 1, body.darker(0.35), 1, 105, 175, rx * 1.2);
    c.ellipse(122, 205, rx * 0.6, ry * 0.5);
    c.fill(belly, 0.85);
    if (b.spotted) {
        for (int i = 0; i < 4; ++i) {
            c.circle(90 + i * 14, 175 - (i % 2) * 8, 4 + (i % 2) * 2);
            c.fill(body.darker(0.35), 0.8);
        }
    }

    // Neck up to the head.
    double headX = 150 + 8 * b.neck, headY = 150 - 55 * b.neck, hs = 26 * b.head;
    cairo_new_path(cr);
    cairo_move_to(cr, 125, 170);
    cairo_curve_to(cr, 140, 140, headX - 20, headY + 40, headX - 14, headY + 6);
    cairo_line_to(cr, headX + 12, headY + 12);
    cairo_curve_to(cr, headX + 6, headY + 50, 168, 150, 160, 185);
    cairo_close_path(cr);
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(body.lighter(0.15), body.darker(0.2), headY, 190);
    // Spines down the neck and back.
    for (int i = 0; i < 5; ++i) {
        double t = i / 5.0;
        double x = headX - 16 - t * 55, y = headY + 12 + t * 55;
        c.star(x, y, 7 + (evolved ? 3 : 0), 3, 3, -kPi / 3);
        c.fill(Rgb::hex(e.accent).darker(0.15));
    }

    horns(c, e, b, headX, headY, hs, evolved);
    // Head: a skull and a snout, an eye, a nostril.
    c.ellipse(headX, headY, hs, hs * 0.78);
    c.stroke(kInk, 3, 0.9, true);
    c.fillRadial(body.lighter(0.35), 1, body.darker(0.2), 1, headX - 5, headY - 8, hs * 1.2);
    c.roundedRect(headX + hs * 0.2, headY - hs * 0.15, hs * 1.1, hs * 0.7, hs * 0.3);
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(body.lighter(0.2), body.darker(0.15), headY - hs * 0.15, headY + hs * 0.55);
    c.ellipse(headX + hs * 0.6, headY + hs * 0.42, hs * 0.55, hs * 0.12);
    c.fill(belly, 0.9);
    c.circle(headX + hs * 1.15, headY + hs * 0.02, 2.5);
    c.fill(kInk);
    bool glowingEye = e.motes == 7 || evolved;
    c.ellipse(headX + hs * 0.05, headY - hs * 0.12, hs * 0.28, hs * 0.22);
    c.fill(glowingEye ? Rgb::hex(e.accent) : kWhite);
    c.circle(headX + hs * 0.12, headY - hs * 0.1, hs * 0.11);
    c.fill(kInk);
    if (glowingEye) c.glow(headX + hs * 0.05, headY - hs * 0.12, hs * 0.6, Rgb::hex(e.accent), 0.5);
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
    Rgb colour = row.variant == 1 ? Rgb::hex(0x46506A) : rankColour(rankOf(p));
    c.roundedRect(0, 0, w, h, 0);
    c.fillRadial(colour.lighter(0.25), 1, colour.darker(0.6), 1, w / 2, h * 0.42, std::max(w, h) * 0.7);
    cairo_t* cr = c.cr();
    c.save();
    c.translate(w / 2, h * 0.42);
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
    double side = 14, top = 58, bottom = 58, radius = 16;
    cairo_t* cr = c.cr();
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
        double x = (i % 2) ? w - side : side;
        double y = (i / 2) ? h - bottom : top;
        c.star(x, y, 8, 3.5, 4);
        c.fill(colour.lighter(0.7));
    }
}

void drawThumbFrame(Canvas& c, const ArtRow&, const Picture& p) {
    double w = c.width(), h = c.height();
    Rgb colour = rankColour(rankOf(p));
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
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2, h / 2, r * 0.8, 0, 2 * kPi);
    metal(c, colour, h);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    c.circle(w / 2, h / 2, r - 0.75);
    c.stroke(kInk, 1.5);
    c.circle(w / 2, h / 2, r * 0.8);
    c.stroke(kInk, 1.5);
}

void drawLevelBadge(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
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
    c.scale(w / h, 1);
    c.glow(0, 0, h / 2, kInk, 0.7);
    c.restore();
}

void drawPortrait(Canvas& c, const ArtRow&, const Picture& p) {
    double w = c.width(), h = c.height();
    const Element& e = elementOf(p);
    Build b = rollBuild(p.family);
    // The same scene for the card and its thumbnail: the thumbnail frames the creature's upper body.
    const double kWidth = 230, kHeight = 290;
    bool square = std::abs(w - h) < 1;
    c.save();
    if (square) {
        double s = w / 190;
        c.scale(s, h / 190);
        c.translate(-20, -40);
    } else {
        c.scale(w / kWidth, h / kHeight);
    }
    c.roundedRect(-20, -40, kWidth + 40, kHeight + 80, 0);
    c.fillVertical(Rgb::hex(e.skyTop), Rgb::hex(e.skyBottom), 0, kHeight);
    Dice dice(static_cast<uint32_t>(p.family) * 31u + 7u);
    c.glow(kWidth * 0.6, kHeight * 0.35, 120, Rgb::hex(e.skyBottom).lighter(0.5), 0.6);
    motes(c, e, dice, kWidth, kHeight);
    c.ellipse(kWidth / 2, 255, 95, 18);
    c.fill(kInk, 0.45);
    if (b.facingLeft) {
        c.translate(kWidth, 0);
        c.scale(-1, 1);
    }
    creature(c, p, e, b);
    c.restore();
}

}  // namespace assetgen
