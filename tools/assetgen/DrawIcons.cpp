// Coins, gems, potions, chips, energy, battle points, chests, locks, markers and the skill types.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/ArtTable.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {

namespace {

// Paints small symbols from plain shapes and gradients, each placed by a centre and a size so that
// one routine serves any scale. drawIcon works out the size and number for a picture and hands
// over to drawIconAt, which either calls a helper or paints the icon on the spot. Shapes go down
// from back to front, so later calls cover earlier ones and the order of the lines decides what is
// seen. drawStatArrow stands apart: it builds and turns its own arrow over a glow.
const Rgb kGold = Rgb::hex(0xF2C230);

// Potions by number: combine, evolve, enhance, energy, battle.
const uint32_t kPotionColours[] = {0x3F8FE8, 0xE060C0, 0xF09030, 0x60D050, 0xE04040};
// Skill types by number: power, speed, stat change, heal, fire.
const uint32_t kSkillColours[] = {0xD04A3A, 0x38B8E0, 0x9060E0, 0x48C060, 0xF07820};

// The highlight sits above and to the left of the centre, since y grows downwards. It is
// translucent white, so callers draw it last; anything painted afterwards would cover it.
void sheen(Canvas& c, double cx, double cy, double r) {
    c.ellipse(cx - r * 0.2, cy - r * 0.45, r * 0.5, r * 0.25);
    c.fill(kWhite, 0.35);
}

// The rim is the 0.1 r of dark disc that the smaller bright disc leaves uncovered. The ring at
// 0.66 r is 0.08 r wide, so its inner edge at 0.62 r stays clear of the star, whose points reach
// 0.45 r.
void coin(Canvas& c, double cx, double cy, double r, Rgb colour) {
    c.circle(cx, cy, r);
    c.fill(colour.darker(0.55));
    c.circle(cx, cy, r * 0.9);
    c.fillVertical(colour.lighter(0.35), colour.darker(0.2), cy - r, cy + r);
    c.circle(cx, cy, r * 0.66);
    c.stroke(colour.darker(0.35), r * 0.08);
    c.star(cx, cy, r * 0.45, r * 0.2, 5);
    c.fill(colour.darker(0.25));
    sheen(c, cx, cy, r);
}

void gem(Canvas& c, double cx, double cy, double r, Rgb colour) {
    const double outline[] = {cx - r * 0.9, cy - r * 0.3, cx - r * 0.45, cy - r * 0.8, cx + r * 0.45,
                              cy - r * 0.8, cx + r * 0.9, cy - r * 0.3,  cx,           cy + r * 0.9};
    c.polygon(outline, 5);
    // A stroke is centred on the outline, so the body painted next covers its inner half and about
    // 0.06 r of dark edge remains outside. The last argument, true, keeps the path for that fill.
    c.stroke(colour.darker(0.7), r * 0.12, 1, true);
    c.fillVertical(colour.lighter(0.45), colour.darker(0.25), cy - r, cy + r);
    const double crown[] = {cx - r * 0.9,  cy - r * 0.3, cx - r * 0.45, cy - r * 0.8,
                            cx + r * 0.45, cy - r * 0.8, cx + r * 0.9,  cy - r * 0.3};
    c.polygon(crown, 4);
    c.fill(colour.lighter(0.55), 0.7);
    // The facet starts on the crown's lower edge at cy - 0.3 r and ends at the same bottom point
    // as the outline; change one of the three shapes and the others must follow.
    const double facet[] = {cx - r * 0.3, cy - r * 0.3, cx + r * 0.3, cy - r * 0.3, cx, cy + r * 0.9};
    c.polygon(facet, 3);
    c.fill(colour.lighter(0.3), 0.6);
}

// The round body is centred 0.12 s below cy to leave room for the neck and cork. With s = 100 the
// body has radius 30 and ends at cy + 42, while the cork starts at cy - 42, so the bottle is
// balanced about the centre.
void potion(Canvas& c, double cx, double cy, double s, Rgb liquid) {
    double r = s * 0.3;
    cairo_t* cr = c.cr();
    double by = cy + s * 0.12;
    cairo_new_path(cr);
    // With y downwards the arc runs clockwise from the upper right, through the bottom, to the
    // upper left, leaving a gap of 0.34 pi at the top. The two lines and the closing edge turn
    // that gap into the neck.
    cairo_arc(cr, cx, by, r, -kPi * 0.33, kPi * 1.33);
    cairo_line_to(cr, cx - r * 0.38, cy - s * 0.3);
    cairo_line_to(cr, cx + r * 0.38, cy - s * 0.3);
    cairo_close_path(cr);
    c.stroke(kInk, s * 0.05, 0.9, true);
    c.fill(Rgb::hex(0xE8F4FF), 0.6);
    c.circle(cx, by, r * 0.86);
    c.fillVertical(liquid.lighter(0.3), liquid.darker(0.3), by - r, by + r);
    c.roundedRect(cx - r * 0.5, cy - s * 0.42, r, s * 0.14, s * 0.03);
    c.stroke(kInk, s * 0.03, 0.9, true);
    c.fill(Rgb::hex(0xA0703A));
    c.ellipse(cx - r * 0.35, by - r * 0.35, r * 0.22, r * 0.32);
    c.fill(kWhite, 0.55);
    c.circle(cx + r * 0.3, by + r * 0.2, r * 0.1);
    c.fill(kWhite, 0.5);
}

// Two eight-pointed stars with shallow notches form the edge, the larger and darker one showing as
// a rim. Both need the same turn of pi / 8, or the notches of rim and face would not line up.
void chip(Canvas& c, double cx, double cy, double r, Rgb colour) {
    c.star(cx, cy, r, r * 0.92, 8, kPi / 8);
    c.fill(colour.darker(0.55));
    c.star(cx, cy, r * 0.9, r * 0.83, 8, kPi / 8);
    c.fillVertical(colour.lighter(0.4), colour.darker(0.2), cy - r, cy + r);
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        // roundedRect takes a corner, so half the side, 0.08 r, is taken off to centre each square
        // at 0.72 r, between the inner disc at 0.5 r and the edge.
        c.roundedRect(cx + std::cos(a) * r * 0.72 - r * 0.08, cy + std::sin(a) * r * 0.72 - r * 0.08,
                      r * 0.16, r * 0.16, r * 0.04);
        c.fill(kWhite, 0.7);
    }
    c.circle(cx, cy, r * 0.5);
    c.fill(colour.darker(0.3));
    c.star(cx, cy, r * 0.38, r * 0.16, 5);
    c.fill(colour.lighter(0.6));
    sheen(c, cx, cy, r);
}

void bolt(Canvas& c, double cx, double cy, double s, Rgb colour) {
    // Six corner points as x, y pairs in units of s around the centre, in outline order. The y
    // values run from -0.5 to 0.5, so the bolt is exactly s tall, which the gradient below relies
    // on.
    const double shape[] = {0.1, -0.5, -0.32, 0.06, -0.02, 0.06, -0.12, 0.5, 0.32, -0.08, 0.02, -0.08};
    double xy[12];
    for (int i = 0; i < 6; ++i) xy[2 * i] = cx + shape[2 * i] * s, xy[2 * i + 1] = cy + shape[2 * i + 1] * s;
    c.polygon(xy, 6);
    c.stroke(kInk, s * 0.07, 0.9, true);
    c.fillVertical(colour.lighter(0.5), colour.darker(0.1), cy - s / 2, cy + s / 2);
}

void flame(Canvas& c, double cx, double cy, double s) {
    cairo_t* cr = c.cr();
    for (int layer = 0; layer < 2; ++layer) {
        // The inner flame is 0.55 of the size and moved down by 0.1 s. With s = 100 the outer one
        // spans cy - 45 to cy + 40 and the inner one cy - 14.75 to cy + 32, so it stays within the
        // outer.
        double k = layer ? 0.55 : 1.0, oy = layer ? s * 0.1 : 0;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy - s * 0.45 * k + oy);
        cairo_curve_to(cr, cx + s * 0.45 * k, cy - s * 0.05 + oy, cx + s * 0.35 * k, cy + s * 0.38 * k + oy,
                       cx, cy + s * 0.4 * k + oy);
        cairo_curve_to(cr, cx - s * 0.35 * k, cy + s * 0.38 * k + oy, cx - s * 0.4 * k, cy + oy, cx,
                       cy - s * 0.45 * k + oy);
        if (layer == 0) c.stroke(kInk, s * 0.06, 0.8, true);
        c.fill(layer ? Rgb::hex(0xFFE070) : Rgb::hex(0xF06020));
    }
}

// Everything hangs from top, the upper edge of the body. The glow, lid and coins come before the
// body, so the front wall covers the lower part of the coins and they seem to lie inside.
void chest(Canvas& c, double cx, double cy, double s, bool open) {
    Rgb wood = Rgb::hex(0x9A5A2A);
    double w = s * 0.9, h = s * 0.45;
    double top = cy - h * 0.1;
    if (open) {
        c.glow(cx, top, s * 0.6, Rgb::hex(0xFFE9A0), 0.8);
        c.roundedRect(cx - w / 2, top - h * 0.95, w, h * 0.5, s * 0.06);
        c.stroke(kInk, s * 0.03, 0.9, true);
        c.fillVertical(wood.darker(0.2), wood.darker(0.45), top - h, top);
        for (int i = 0; i < 5; ++i) coin(c, cx - w * 0.3 + i * w * 0.15, top - h * 0.05, s * 0.08, kGold);
    } else {
        cairo_t* cr = c.cr();
        cairo_new_path(cr);
        cairo_move_to(cr, cx - w / 2, top);
        // A cubic curve rises to three quarters of its control height: 0.75 * 0.8 h = 0.6 h, which
        // is where the lid's gradient starts. Change the 0.8 and that gradient has to change with
        // it.
        cairo_curve_to(cr, cx - w / 2, top - h * 0.8, cx + w / 2, top - h * 0.8, cx + w / 2, top);
        cairo_close_path(cr);
        c.stroke(kInk, s * 0.03, 0.9, true);
        c.fillVertical(wood.lighter(0.2), wood, top - h * 0.6, top);
    }
    c.roundedRect(cx - w / 2, top, w, h, s * 0.04);
    c.stroke(kInk, s * 0.03, 0.9, true);
    c.fillVertical(wood, wood.darker(0.35), top, top + h);
    for (double x : {cx - w * 0.3, cx + w * 0.3}) {
        // On a closed chest the bands begin 0.55 h higher and are longer by the same amount, so
        // they run over the lid and still end at the foot of the body.
        c.roundedRect(x - s * 0.04, top - (open ? 0 : h * 0.55), s * 0.08, h + (open ? 0 : h * 0.55), 0);
        c.fill(kGold.darker(0.1));
    }
    c.roundedRect(cx - s * 0.07, top - s * 0.04, s * 0.14, s * 0.14, s * 0.03);
    c.fill(kGold);
}

void padlock(Canvas& c, double cx, double cy, double s) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    // From pi to 2 pi is the upper half of the circle. Its ends lie at cy - 0.08 s, just below the
    // top of the body at cy - 0.1 s, so the body drawn later hides them.
    cairo_arc(cr, cx, cy - s * 0.08, s * 0.22, kPi, 2 * kPi);
    c.stroke(kInk, s * 0.16, 0.9, true);
    // The grey line runs along the path kept by the wider ink line, leaving 0.035 s of ink on
    // either side.
    c.stroke(Rgb::hex(0xB8C0C8), s * 0.09);
    c.roundedRect(cx - s * 0.34, cy - s * 0.1, s * 0.68, s * 0.52, s * 0.08);
    c.stroke(kInk, s * 0.05, 0.9, true);
    c.fillVertical(kGold.lighter(0.3), kGold.darker(0.3), cy - s * 0.1, cy + s * 0.42);
    c.circle(cx, cy + s * 0.1, s * 0.07);
    c.fill(kInk);
    c.roundedRect(cx - s * 0.03, cy + s * 0.1, s * 0.06, s * 0.16, s * 0.02);
    c.fill(kInk);
}

// Types start at 1 and wrap after 5: 6 looks like 1, and zero or less counts as 1. The colour and
// the switch use the same formula and must keep doing so, or a symbol would land on another type's
// colour.
void skillBadge(Canvas& c, double cx, double cy, double s, int type) {
    Rgb colour = Rgb::hex(kSkillColours[(std::max(type, 1) - 1) % 5]);
    double r = s * 0.48;
    c.circle(cx, cy, r);
    c.fill(colour.darker(0.6));
    c.circle(cx, cy, r * 0.88);
    c.fillVertical(colour.lighter(0.3), colour.darker(0.3), cy - r, cy + r);
    cairo_t* cr = c.cr();
    switch ((std::max(type, 1) - 1) % 5) {
        case 0:  // power: a sword
            drawGlyph(c, kGlyphArena, cx, cy, s * 0.7);
            break;
        case 1:  // speed: a double chevron
            for (int i = 0; i < 2; ++i) {
                double x = cx - s * 0.14 + i * s * 0.2;
                cairo_new_path(cr);
                cairo_move_to(cr, x - s * 0.08, cy - s * 0.18);
                cairo_line_to(cr, x + s * 0.08, cy);
                cairo_line_to(cr, x - s * 0.08, cy + s * 0.18);
                c.stroke(kInk, s * 0.14, 0.8, true);
                c.stroke(kWhite, s * 0.08);
            }
            break;
        case 2:  // stat change: up and down
            drawGlyph(c, kGlyphUp, cx - s * 0.12, cy - s * 0.04, s * 0.36);
            drawGlyph(c, kGlyphDown, cx + s * 0.12, cy + s * 0.04, s * 0.36);
            break;
        case 3:  // heal: a cross
            drawGlyph(c, kGlyphPlus, cx, cy, s * 0.7);
            break;
        default:  // fire
            flame(c, cx, cy, s * 0.62);
            break;
    }
}

}  // namespace

// The meaning of number depends on the icon: a potion number, a skill type, or for a chip the
// colour itself as 0xRRGGBB. The other icons ignore it, and an unknown icon paints nothing. r =
// 0.45 s leaves a margin of 0.05 s around the round icons.
void drawIconAt(Canvas& c, int icon, double cx, double cy, double s, int number) {
    double r = s * 0.45;
    switch (icon) {
        case kIconCoin:
            coin(c, cx, cy, r, kGold);
            break;
        case kIconGem:
            gem(c, cx, cy, r, Rgb::hex(0x40C8F0));
            break;
        case kIconEnergy:
            bolt(c, cx, cy, s * 0.92, Rgb::hex(0xF8E040));
            break;
        case kIconBattle:
            c.circle(cx, cy, r);
            c.fillVertical(Rgb::hex(0xE05050), Rgb::hex(0x801818), cy - r, cy + r);
            drawGlyph(c, kGlyphArena, cx, cy, s * 0.8);
            break;
        case kIconSocket:
            c.circle(cx, cy, r);
            c.fill(kInk);
            c.circle(cx, cy, r * 0.78);
            c.fillVertical(Rgb::hex(0x141020), Rgb::hex(0x3A3450), cy - r, cy + r);
            break;
        case kIconOrb:
            c.circle(cx, cy, r * 0.8);
            c.fillRadial(Rgb::hex(0xFFB070), 1, Rgb::hex(0xC02818), 1, cx - r * 0.2, cy - r * 0.25, r);
            sheen(c, cx, cy, r * 0.7);
            break;
        case kIconBag: {
            Rgb cloth = Rgb::hex(0xB07A40);
            c.ellipse(cx, cy + s * 0.1, s * 0.38, s * 0.32);
            c.stroke(kInk, s * 0.05, 0.9, true);
            c.fillVertical(cloth.lighter(0.25), cloth.darker(0.3), cy - s * 0.2, cy + s * 0.45);
            c.ellipse(cx, cy - s * 0.28, s * 0.2, s * 0.1);
            c.stroke(kInk, s * 0.05, 0.9, true);
            c.fill(cloth.lighter(0.2));
            c.roundedRect(cx - s * 0.2, cy - s * 0.2, s * 0.4, s * 0.07, s * 0.03);
            c.fill(Rgb::hex(0xD04040));
            break;
        }
        case kIconPotion:
            potion(c, cx, cy, s, Rgb::hex(kPotionColours[(std::max(number, 1) - 1) % 5]));
            break;
        case kIconChip:
            chip(c, cx, cy, r, Rgb::hex(static_cast<uint32_t>(number)));
            break;
        case kIconCoinStack:
            // The discs go from the bottom up, at cy + 0.25 s, 0.13 s and 0.01 s, so each covers
            // the back of the one beneath. The upright coin comes last and stands in front.
            for (int i = 0; i < 3; ++i) {
                c.ellipse(cx, cy + s * 0.25 - i * s * 0.12, r * 0.9, r * 0.32);
                c.stroke(kInk, s * 0.03, 0.8, true);
                c.fillVertical(kGold.lighter(0.2), kGold.darker(0.3), cy - s * 0.2, cy + s * 0.4);
            }
            coin(c, cx, cy - s * 0.05, r * 0.75, kGold);
            break;
        case kIconSkill:
            skillBadge(c, cx, cy, s, number);
            break;
        case kIconChestClosed:
        case kIconChestOpen:
            chest(c, cx, cy, s, icon == kIconChestOpen);
            break;
        case kIconLock:
            padlock(c, cx, cy, s);
            break;
        case kIconMarker:
            c.circle(cx, cy, r);
            c.fill(kInk);
            c.circle(cx, cy, r * 0.82);
            c.fill(kWhite);
            c.circle(cx, cy, r * 0.6);
            c.fillVertical(kGold.lighter(0.3), kGold.darker(0.3), cy - r, cy + r);
            c.circle(cx, cy, r * 0.25);
            c.fill(Rgb::hex(0xC03030));
            break;
        default:
            break;
    }
}

void drawIcon(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    // A chip takes its colour from the row and passes it through number, which drawIconAt turns
    // back into a colour; the other icons get the picture's number.
    int number = row.variant == kIconChip ? static_cast<int>(row.colour) : numberAt(p, 0, 1);
    double size = std::min(w, h);
    // A chest is wider than it is tall, so its size may exceed the picture's height by a quarter:
    // 200 by 100 gives 125 instead of 100.
    if (row.variant == kIconChestClosed || row.variant == kIconChestOpen) size = std::min(w, h * 1.25);
    drawIconAt(c, row.variant, w / 2, h / 2, size, number);
}

void drawStatArrow(Canvas& c, const ArtRow& row, const Picture&) {
    double w = c.width(), h = c.height();
    Rgb colour = Rgb::hex(row.colour);
    c.glow(w / 2, h / 2, std::min(w, h) * 0.5, colour, 0.45);
    // The shape below points along positive x. With y downwards a turn of -pi / 2 sends the tip
    // from (0.42 s, 0) to (0, -0.42 s), which is up; a variant other than kGlyphUp points down.
    double turn = row.variant == kGlyphUp ? -kPi / 2 : kPi / 2;
    const double shape[] = {-0.4, -0.14, 0.0, -0.14, 0.0, -0.36, 0.42, 0, 0.0, 0.36, 0.0, 0.14, -0.4, 0.14};
    double xy[14];
    double s = std::min(w, h) * 0.8;
    for (int i = 0; i < 7; ++i) {
        double x = shape[2 * i] * s, y = shape[2 * i + 1] * s;
        xy[2 * i] = w / 2 + x * std::cos(turn) - y * std::sin(turn);
        xy[2 * i + 1] = h / 2 + x * std::sin(turn) + y * std::cos(turn);
    }
    c.polygon(xy, 7);
    c.stroke(colour.darker(0.6), 3, 0.6, true);
    c.fill(colour.lighter(0.3), 0.6);
}

}  // namespace assetgen
