// Buttons, panels, plates, rows, slots, bars, titles and shop offers.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "tools/assetgen/ArtTable.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/PanelPrints.h"

namespace assetgen {

namespace {

// Base gold for rims, studs, strips and small glyph details; callers shade it with lighter() and
// darker() instead of keeping separate tones.
const Rgb kGold = Rgb::hex(0xE8B84A);
const Rgb kPanelBody = Rgb::hex(0x2B2540);

// A row colour of 0 means "not set" and picks the caller's fallback, so a row cannot ask for pure
// black (0x000000) this way.
Rgb rowColour(const ArtRow& row, uint32_t fallback) {
    return Rgb::hex(row.colour ? row.colour : fallback);
}

// The size test comes first because size() - 4 is unsigned and would wrap on a shorter name. It
// also means a bare ".jpg" does not count, and the match is case sensitive.
bool isJpg(const Picture& picture) {
    return picture.name.size() > 4 && picture.name.compare(picture.name.size() - 4, 4, ".jpg") == 0;
}

// A path drawn twice: a dark edge under a white body, so the glyph reads on any button colour.
void inkThenWhite(Canvas& c, double edge) {
    // The stroke is centred on the path, so half of `edge` lies outside the shape and the fill
    // then covers the inner half. An edge of 10 leaves about 5 of ink showing. Filling first would
    // let the ink eat into the white.
    c.stroke(kInk, edge, 0.85, true);
    c.fill(kWhite);
}

void strokeGlyph(Canvas& c, double width) {
    c.stroke(kInk, width * 1.7, 0.85, true);
    c.stroke(kWhite, width);
}

// Leaves the arrow as the current path for the caller to paint. Since y grows downwards, a
// positive turn is clockwise on the picture: 0 points right, kPi / 2 down and kPi left.
void arrowPath(Canvas& c, double cx, double cy, double s, double turn) {
    // An arrow pointing right, turned by `turn`.
    const double shape[] = {-0.45, -0.14, 0.05, -0.14, 0.05, -0.4,  0.48,
                            0,     0.05,  0.4,  0.05,  0.14, -0.45, 0.14};
    // Seven x, y pairs in units of `s`, from the tail at -0.45 to the tip at 0.48. They are
    // scaled, then turned about the origin, then moved, so the arrow turns about (cx, cy).
    double xy[14];
    for (int i = 0; i < 7; ++i) {
        double x = shape[2 * i] * s, y = shape[2 * i + 1] * s;
        xy[2 * i] = cx + x * std::cos(turn) - y * std::sin(turn);
        xy[2 * i + 1] = cy + x * std::sin(turn) + y * std::cos(turn);
    }
    c.polygon(xy, 7);
}

// The corners sit on a circle of radius s / 2, the first of them at angle `turn`, so that corner
// is the tip. With turn 0 and s 100 the tip is 50 right of the centre and the back edge 25 left of
// it, so the shape is not centred on its own box.
void trianglePath(Canvas& c, double cx, double cy, double s, double turn) {
    double xy[6];
    for (int i = 0; i < 3; ++i) {
        double angle = turn + i * 2 * kPi / 3;
        xy[2 * i] = cx + s * 0.5 * std::cos(angle);
        xy[2 * i + 1] = cy + s * 0.5 * std::sin(angle);
    }
    c.polygon(xy, 3);
}

void gearPath(Canvas& c, double cx, double cy, double r) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    const int teeth = 8;
    // Four points make one tooth: two on the outer radius, then two at 0.74 of it. With 8 teeth
    // that gives 32 points, 11.25 degrees apart.
    for (int i = 0; i < teeth * 4; ++i) {
        double angle = i * kPi * 2 / (teeth * 4);
        double radius = (i % 4 < 2) ? r : r * 0.74;
        cairo_line_to(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    cairo_close_path(cr);
    // Starts the hub as a separate outline; without it the arc would be joined to the rim by a
    // line. The arc runs against the direction of the teeth, and the path is left unpainted for
    // the caller.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, r * 0.32, 2 * kPi, 0);
    cairo_close_path(cr);
}

}  // namespace

// Draws one glyph centred on (cx, cy), with its parts given as fractions of `size`. A number with
// no case draws nothing, so callers may pass a row's variant straight in.
void drawGlyph(Canvas& c, int glyph, double cx, double cy, double size) {
    // The outline grows with the glyph but never falls below 1.5, so small glyphs keep a visible
    // edge: size 40 gives 4, size 10 gives 1.5 rather than 1.
    double s = size, edge = std::max(1.5, s * 0.1);
    cairo_t* cr = c.cr();
    switch (glyph) {
        case kGlyphBack:
            arrowPath(c, cx, cy, s, kPi);
            inkThenWhite(c, edge);
            break;
        case kGlyphRight:
            arrowPath(c, cx, cy, s, 0);
            inkThenWhite(c, edge);
            break;
        case kGlyphUp:
            // The tip reaches s * 0.5 up but the base only s * 0.25 down, so the triangle is
            // lowered a little to look centred. The down glyph shifts the other way for the same
            // reason.
            trianglePath(c, cx, cy + s * 0.08, s, -kPi / 2);
            inkThenWhite(c, edge);
            break;
        case kGlyphDown:
            trianglePath(c, cx, cy - s * 0.08, s, kPi / 2);
            inkThenWhite(c, edge);
            break;
        case kGlyphPlay:
            trianglePath(c, cx + s * 0.06, cy, s * 0.9, 0);
            inkThenWhite(c, edge);
            break;
        case kGlyphClose:
            // Both bars go into one path before any painting. Stroked one by one, the ink of the
            // second would cut across the white of the first; the plus is built the same way.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - s * 0.3, cy - s * 0.3);
            cairo_line_to(cr, cx + s * 0.3, cy + s * 0.3);
            cairo_move_to(cr, cx + s * 0.3, cy - s * 0.3);
            cairo_line_to(cr, cx - s * 0.3, cy + s * 0.3);
            strokeGlyph(c, s * 0.18);
            break;
        case kGlyphPlus:
            cairo_new_path(cr);
            cairo_move_to(cr, cx - s * 0.34, cy);
            cairo_line_to(cr, cx + s * 0.34, cy);
            cairo_move_to(cr, cx, cy - s * 0.34);
            cairo_line_to(cr, cx, cy + s * 0.34);
            strokeGlyph(c, s * 0.18);
            break;
        case kGlyphCheck:
            cairo_new_path(cr);
            cairo_move_to(cr, cx - s * 0.32, cy);
            cairo_line_to(cr, cx - s * 0.08, cy + s * 0.24);
            cairo_line_to(cr, cx + s * 0.34, cy - s * 0.26);
            strokeGlyph(c, s * 0.16);
            break;
        case kGlyphDownload:
            // The tip lands at -0.08 + 0.8 * 0.48 = 0.304 of the size below the centre, just
            // touching the bar that starts at 0.3. The bar is drawn second and so covers the tip.
            arrowPath(c, cx, cy - s * 0.08, s * 0.8, kPi / 2);
            inkThenWhite(c, edge);
            c.roundedRect(cx - s * 0.36, cy + s * 0.3, s * 0.72, s * 0.12, s * 0.05);
            inkThenWhite(c, edge);
            break;
        case kGlyphGrid:
            for (int i = 0; i < 4; ++i) {
                // i % 2 picks the column and i / 2 the row. Cells of 0.32 at a step of 0.4 leave
                // gaps of 0.08 and span -0.36 to 0.36, which keeps the grid centred.
                c.roundedRect(cx - s * 0.36 + (i % 2) * s * 0.4, cy - s * 0.36 + (i / 2) * s * 0.4, s * 0.32,
                              s * 0.32, s * 0.07);
                inkThenWhite(c, edge);
            }
            break;
        case kGlyphSummon:
            c.circle(cx, cy, s * 0.44);
            c.stroke(kInk, s * 0.16, 0.85, true);
            c.stroke(kWhite, s * 0.07);
            c.star(cx, cy, s * 0.36, s * 0.15, 5);
            inkThenWhite(c, edge);
            break;
        case kGlyphCards:
            for (int i = 0; i < 2; ++i) {
                // The turn and shift belong to one card only; the restore at the end of the pass
                // stops the second card from inheriting the first one's tilt. The back card is
                // darker so the two stay apart.
                c.save();
                c.translate(cx + (i ? s * 0.1 : -s * 0.1), cy);
                c.rotate(i ? 0.2 : -0.25);
                c.roundedRect(-s * 0.22, -s * 0.32, s * 0.44, s * 0.64, s * 0.07);
                c.stroke(kInk, edge, 0.85, true);
                c.fill(i ? kWhite : kWhite.darker(0.2));
                c.restore();
            }
            // Drawn after the restore, so it is placed in the caller's coordinates: the s * 0.1
            // offset puts it on the centre of the front card.
            c.star(cx + s * 0.1, cy, s * 0.14, s * 0.06, 5);
            c.fill(kGold);
            break;
        case kGlyphArena:
            for (int i = 0; i < 2; ++i) {
                c.save();
                c.translate(cx, cy);
                // Each sword is laid out upright about the origin, with blade, guard and grip
                // running down the y axis, and then turned 45 degrees one way or the other so the
                // pair cross at (cx, cy).
                c.rotate(i ? kPi / 4 : -kPi / 4);
                const double blade[] = {-0.06, -0.46, 0.06, -0.46, 0.06, 0.2, -0.06, 0.2};
                double xy[8];
                for (int k = 0; k < 8; ++k) xy[k] = blade[k] * s;
                c.polygon(xy, 4);
                inkThenWhite(c, edge * 0.8);
                c.roundedRect(-s * 0.18, s * 0.18, s * 0.36, s * 0.08, s * 0.03);
                c.stroke(kInk, edge * 0.8, 0.85, true);
                c.fill(kGold);
                c.roundedRect(-s * 0.045, s * 0.26, s * 0.09, s * 0.2, s * 0.03);
                c.fill(Rgb::hex(0x6B4226));
                c.restore();
            }
            break;
        case kGlyphMore:
            for (int i = -1; i <= 1; ++i) {
                c.circle(cx + i * s * 0.3, cy, s * 0.11);
                inkThenWhite(c, edge);
            }
            break;
        case kGlyphGrip:  // the ridges of a switch knob
            for (int i = -1; i <= 1; ++i) {
                c.roundedRect(cx + i * s * 0.22 - s * 0.05, cy - s * 0.28, s * 0.1, s * 0.56, s * 0.05);
                inkThenWhite(c, edge * 0.6);
            }
            break;
        case kGlyphNotice:
            c.roundedRect(cx - s * 0.4, cy - s * 0.34, s * 0.8, s * 0.56, s * 0.12);
            inkThenWhite(c, edge);
            c.roundedRect(cx - s * 0.26, cy - s * 0.2, s * 0.52, s * 0.07, s * 0.03);
            c.fill(Rgb::hex(0x3F7FD0));
            c.roundedRect(cx - s * 0.26, cy - s * 0.05, s * 0.38, s * 0.07, s * 0.03);
            c.fill(Rgb::hex(0x3F7FD0));
            trianglePath(c, cx - s * 0.12, cy + s * 0.3, s * 0.22, kPi / 2);
            c.fill(kWhite);
            break;
        case kGlyphShop:
            cairo_new_path(cr);
            // From kPi to 2 * kPi is the upper half circle, as y points down. The handle goes
            // first so that the bag, whose top is slightly above the arc's ends, hides them.
            cairo_arc(cr, cx, cy - s * 0.14, s * 0.18, kPi, 2 * kPi);
            strokeGlyph(c, s * 0.07);
            c.roundedRect(cx - s * 0.34, cy - s * 0.16, s * 0.68, s * 0.56, s * 0.1);
            inkThenWhite(c, edge);
            c.circle(cx, cy + s * 0.12, s * 0.1);
            c.fill(kGold);
            break;
        case kGlyphSetting:
            gearPath(c, cx, cy, s * 0.44);
            // The even-odd rule keeps the gear's hub open. The rule is state of the cairo context,
            // so it is put back to winding afterwards; otherwise later shapes with overlapping
            // parts would get holes.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            inkThenWhite(c, edge);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            break;
        case kGlyphGift:
            c.roundedRect(cx - s * 0.38, cy - s * 0.1, s * 0.76, s * 0.5, s * 0.06);
            inkThenWhite(c, edge);
            c.roundedRect(cx - s * 0.44, cy - s * 0.26, s * 0.88, s * 0.18, s * 0.05);
            inkThenWhite(c, edge);
            // The ribbon comes after box and lid because it crosses both, from the lid's top at
            // -0.26 to the box's foot at 0.4.
            c.roundedRect(cx - s * 0.07, cy - s * 0.26, s * 0.14, s * 0.66, 0);
            c.fill(Rgb::hex(0xD04040));
            c.ellipse(cx - s * 0.14, cy - s * 0.34, s * 0.14, s * 0.08);
            c.stroke(Rgb::hex(0xD04040), s * 0.06);
            c.ellipse(cx + s * 0.14, cy - s * 0.34, s * 0.14, s * 0.08);
            c.stroke(Rgb::hex(0xD04040), s * 0.06);
            break;
        default:
            break;
    }
}

// Corner and glyph sizes follow the shorter side, so a wide button does not stretch its glyph: at
// 200 by 80 the corners are 17.6 and the glyph 46.4. The row's variant is the glyph number.
void drawButton(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    Rgb colour = rowColour(row, 0xF0A030);
    c.bevelPlate(0, 0, w, h, std::min(w, h) * 0.22, colour);
    if (row.variant != kGlyphNone) drawGlyph(c, row.variant, w / 2, h / 2, std::min(w, h) * 0.58);
    (void)p;
}

void drawRoundButton(Canvas& c, const ArtRow& row, const Picture&) {
    double w = c.width(), h = c.height();
    double r = std::min(w, h) / 2;
    Rgb colour = rowColour(row, 0x3CB44B);
    // The dark disc shows only as a ring, a tenth of the radius wide, once the lit disc at 0.9
    // covers it.
    c.circle(w / 2, h / 2, r);
    c.fill(colour.darker(0.55));
    c.circle(w / 2, h / 2, r * 0.9);
    c.fillVertical(colour.lighter(0.3), colour.darker(0.2), h / 2 - r, h / 2 + r);
    c.ellipse(w / 2, h / 2 - r * 0.42, r * 0.62, r * 0.34);
    c.fill(kWhite, 0.22);
    // Text wins over a glyph: a row that has text never gets its variant drawn.
    if (row.text) {
        c.text(row.text, w / 2, h / 2 + r * 0.04, r * 0.62, kWhite, r * 1.5, std::max(2.0, r * 0.08));
    } else {
        drawGlyph(c, row.variant, w / 2, h / 2, r * 1.05);
    }
}

void drawTab(Canvas& c, const ArtRow& row, const Picture&) {
    double w = c.width(), h = c.height();
    Rgb colour = rowColour(row, 0x7A5CC8);
    c.bevelPlate(0, 0, w, h, h * 0.4, colour);
    c.roundedRect(w * 0.12, h - 6, w * 0.76, 3, 1.5);
    c.fill(colour.lighter(0.5), 0.8);
}

// The frame is nested rounded rectangles, painted from the outside in. At 800 by 600 the rim is
// 10.8: ink shows for 5.4, gold for the next 10.8, and the body starts 16.2 in. Corner radii
// shrink by the same insets, so the curves stay parallel.
void drawPanel(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    double radius = std::min(28.0, std::min(w, h) * 0.08);
    double rim = std::max(5.0, std::min(w, h) * 0.018);
    c.roundedRect(0, 0, w, h, radius);
    c.fill(kInk);
    c.roundedRect(rim * 0.5, rim * 0.5, w - rim, h - rim, radius - rim * 0.5);
    c.fillVertical(kGold.lighter(0.3), kGold.darker(0.35), 0, h);
    c.roundedRect(rim * 1.5, rim * 1.5, w - rim * 3, h - rim * 3, radius - rim * 1.5);
    c.fillVertical(kPanelBody.lighter(0.12), kPanelBody.darker(0.25), 0, h);
    // The band comes from panelBand() so that the parts printed at the end use the same title area
    // as the one painted here.
    const PanelBand title = panelBand(w, h, row.variant == kNarrowRedBand);
    const double band = title.height;
    Rgb bandColour = row.variant == kDarkBand ? kPanelBody.darker(0.35) : Rgb::hex(0xA8323E);
    // The band is a plain rectangle over the full width, and the clip trims it to the body's
    // rounded corners. The restore has to come before the studs, which sit partly on the gold rim
    // and would be cut by the clip.
    c.save();
    c.roundedRect(rim * 1.5, rim * 1.5, w - rim * 3, h - rim * 3, radius - rim * 1.5);
    c.clipToPath();
    c.roundedRect(0, 0, w, title.top + band, 0);
    c.fillVertical(bandColour.lighter(0.2), bandColour.darker(0.2), 0, band);
    c.roundedRect(0, title.top + band, w, 3, 0);
    c.fill(kGold.darker(0.1));
    c.roundedRect(rim * 3, rim * 3, w - rim * 6, band * 0.35, band * 0.17);
    c.fill(kWhite, 0.1);
    c.restore();
    // Small studs in the corners of the frame.
    for (int i = 0; i < 4; ++i) {
        double x = (i % 2) ? w - radius * 0.75 : radius * 0.75;
        double y = (i / 2) ? h - radius * 0.75 : radius * 0.75;
        c.circle(x, y, rim * 0.8);
        c.fill(kGold.lighter(0.4));
    }
    printPanelParts(c, p, title);
}

// Gives the title band's top and height for a panel of this size. The top is the rim times 1.5,
// the same rim formula as in drawPanel(), so the two must change together. For 800 by 600 it gives
// 16.2 and 64; for a height of 300 the band is 45, and a narrow one is 40 at any size.
PanelBand panelBand(double w, double h, bool narrow) {
    return {std::max(5.0, std::min(w, h) * 0.018) * 1.5, narrow ? 40.0 : std::min(64.0, h * 0.15)};
}

// A sunken tray in (x, y, w, h): a dark rim, a shaded body, a lit lower edge.
void inset(Canvas& c, Rgb colour, double x, double y, double w, double h) {
    double radius = std::min(22.0, std::min(w, h) * 0.1);
    c.roundedRect(x, y, w, h, radius);
    c.fill(colour.darker(0.6));
    c.roundedRect(x + 3, y + 3, w - 6, h - 6, radius - 3);
    c.fillVertical(colour.darker(0.3), colour.lighter(0.08), y, y + h);
    // The shadow that makes the tray look sunken: a faint black fade from the top, at most 24
    // high. A tray 100 high gets 12, one 300 high gets 24.
    c.roundedRect(x + 3, y + 3, w - 6, std::min(24.0, h * 0.12), radius - 3);
    c.fillVertical({0, 0, 0}, colour, y + 3, y + 3 + std::min(24.0, h * 0.12), 0.3);
    c.roundedRect(x + 4, y + h - 5, w - 8, 2, 1);
    c.fill(colour.lighter(0.4), 0.6);
}

void drawInset(Canvas& c, const ArtRow& row, const Picture&) {
    // The variant is a clear margin at the top, where a scene lets the tray reach under a row above it.
    const double top = row.variant;
    // The height loses what the top gains, so the tray always ends at the canvas foot; the strip
    // above it is left unpainted.
    inset(c, rowColour(row, 0x3A3050), 0, top, c.width(), c.height() - top);
}

void drawTabPage(Canvas& c, const ArtRow& row, const Picture&) {
    const double w = c.width(), h = c.height();
    // The variant is the x of the tab's centre. The tab reaches 125 to either side, so it stays
    // inside the canvas only for values from 125 to w - 125.
    const double top = 30, tabWidth = 250, tabX = row.variant, radius = 18;
    Rgb colour = rowColour(row, 0x3A3050);
    // The body below the tab row and the tab rising out of it, rims first so the tab's joint stays open.
    auto body = [&](double inset) {
        c.roundedRect(inset, top + inset, w - 2 * inset, h - top - 2 * inset, radius - inset);
    };
    auto tab = [&](double inset) {
        // The tab is 40 taller than the strip above the body, so its rounded foot ends inside the
        // body and does not show.
        c.roundedRect(tabX - tabWidth / 2 + inset, inset, tabWidth - 2 * inset, top + 40, radius - inset);
    };
    body(0);
    c.fill(colour.darker(0.6));
    tab(0);
    c.fill(colour.darker(0.6));
    body(3);
    // Body and tab use the same colours over the same 0 to h range. Where the tab's face covers
    // the body's top rim the shades match, and no seam appears.
    c.fillVertical(colour.lighter(0.12), colour.darker(0.3), 0, h);
    tab(3);
    c.fillVertical(colour.lighter(0.12), colour.darker(0.3), 0, h);
    c.roundedRect(tabX - tabWidth / 2 + 12, 6, tabWidth - 24, 10, 5);
    c.fill(kWhite, 0.12);
    c.roundedRect(4, h - 5, w - 8, 2, 1);
    c.fill(colour.lighter(0.4), 0.6);
}

// Paints a plate over the full canvas width but only from y down to y + h, so a picture can hold a
// plate in part of its height. Variant 2 is paper, 1 has fully round ends, and others get corners
// of at most 16.
void plateBand(Canvas& c, const ArtRow& row, double y, double h) {
    const double w = c.width();
    Rgb colour = rowColour(row, 0x2E2A44);
    if (row.variant == 2) {  // paper: text fields and explanations
        double radius = std::min(12.0, std::min(w, h) * 0.25);
        c.roundedRect(0, y, w, h, radius);
        c.fill(colour.darker(0.45));
        c.roundedRect(2, y + 2, w - 4, h - 4, radius - 2);
        // Darker at the top than at the foot, the reverse of the raised plate below, so paper
        // looks pressed in. It returns before the gold rim and the gloss.
        c.fillVertical(colour.darker(0.08), colour, y, y + h);
        c.roundedRect(2, y + 2, w - 4, std::min(6.0, h * 0.15), radius - 2);
        c.fill({0, 0, 0}, 0.12);
        return;
    }
    double radius = row.variant == 1 ? h / 2 : std::min(16.0, std::min(w, h) * 0.3);
    c.roundedRect(0, y, w, h, radius);
    c.fill(kGold.darker(0.35));
    c.roundedRect(2, y + 2, w - 4, h - 4, radius - 2);
    c.fillVertical(colour.lighter(0.12), colour.darker(0.3), y, y + h);
    c.roundedRect(4, y + 3, w - 8, (h - 6) * 0.4, radius - 3);
    c.fill(kWhite, 0.08);
}

void drawPlate(Canvas& c, const ArtRow& row, const Picture&) {
    plateBand(c, row, 0, c.height());
}

void drawRow(Canvas& c, const ArtRow&, const Picture&) {
    double w = c.width(), h = c.height();
    Rgb colour = Rgb::hex(0x5B4F86);
    double radius = std::min(18.0, h * 0.25);
    c.roundedRect(0, 0, w, h, radius);
    c.fill(colour.darker(0.6));
    c.roundedRect(2, 2, w - 4, h - 4, radius - 2);
    c.fillVertical(colour.lighter(0.25), colour.darker(0.1), 0, h);
    c.roundedRect(2, 2, std::min(14.0, w * 0.04), h - 4, radius - 2);
    c.fill(kGold);
    c.roundedRect(w * 0.03, 4, w * 0.94, h * 0.35, radius - 4);
    c.fill(kWhite, 0.1);
    // The arrow's centre is h * 0.3 from the right edge and its tip h * 0.14 further on: in a row
    // 60 high the tip stops 9.6 short of the edge.
    trianglePath(c, w - h * 0.3, h / 2, h * 0.28, 0);
    c.fill(kWhite, 0.55);
}

void drawRibbon(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    Rgb colour = rowColour(row, 0xC0392B);
    double notch = h * 0.4;
    // The left tail: its last point, h * 0.32 in and halfway down the side, cuts the swallow
    // notch. Tails reach 0.14 of the width inwards while the band starts at 0.08, so the band,
    // drawn later, hides their inner ends.
    const double tails[] = {0, h * 0.15, w * 0.14, h * 0.15, w * 0.14, h, 0, h, notch * 0.8, h * 0.575};
    c.polygon(tails, 5);
    c.fill(colour.darker(0.35));
    const double right[] = {w, h * 0.15, w - w * 0.14,    h * 0.15, w - w * 0.14, h,
                            w, h,        w - notch * 0.8, h * 0.575};
    c.polygon(right, 5);
    c.fill(colour.darker(0.35));
    c.roundedRect(w * 0.08, 0, w * 0.84, h * 0.85, h * 0.12);
    c.fillVertical(colour.lighter(0.25), colour.darker(0.2), 0, h * 0.85);
    c.roundedRect(w * 0.08, 0, w * 0.84, h * 0.85, h * 0.12);
    c.stroke(kGold, std::max(2.0, h * 0.06));
    if (row.variant == 1) {
        std::string text = "AREA " + std::to_string(numberAt(p, 0, 1));
        c.text(text, w / 2, h * 0.43, h * 0.42, kWhite, w * 0.6, 2.5);
    }
}

void drawFrame(Canvas& c, const ArtRow&, const Picture& p) {
    double w = c.width(), h = c.height();
    double t = std::max(8.0, std::min(w, h) / 16);
    // The share of blue steps through 0, 0.2, 0.4 and 0.6 with the picture's number and then
    // repeats: 1 gives 0.2, 3 gives 0.6, 4 is plain gold again.
    Rgb tint = Rgb::hex(0xE8B84A).mix(Rgb::hex(0x7AB0E8), (numberAt(p, 0, 1) % 4) * 0.2);
    cairo_t* cr = c.cr();
    // Outer edge and opening form one path, and the even-odd rule leaves the opening unpainted so
    // what lies behind the frame can show. The rule is reset before the remaining shapes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    c.roundedRect(0, 0, w, h, t * 1.6);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, t, t, w - 2 * t, h - 2 * t);
    c.fillVertical(tint.lighter(0.35), tint.darker(0.35), 0, h);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Set 1.5 outside the opening and stroked 3 wide, the ink covers t - 3 to t. It lies wholly on
    // the frame and takes nothing from the opening.
    c.roundedRect(t - 1.5, t - 1.5, w - 2 * t + 3, h - 2 * t + 3, 2);
    c.stroke(kInk, 3);
    for (int i = 0; i < 4; ++i) {
        double x = (i % 2) ? w - t / 2 : t / 2;
        double y = (i / 2) ? h - t / 2 : t / 2;
        c.star(x, y, t * 0.9, t * 0.35, 4);
        c.fill(tint.lighter(0.6));
    }
}

void drawBubble(Canvas& c, const ArtRow&, const Picture&) {
    double w = c.width(), h = c.height();
    double tail = h * 0.16;
    cairo_t* cr = c.cr();
    c.roundedRect(2, 2, w - 4, h - tail - 4, 18);
    // The tail is added to the body's path, so one stroke and one fill serve both. Its base is 1
    // above the body's lower edge so they overlap: at height 100 the body ends at 82, the base is
    // at 81 and the tip at 98.
    cairo_move_to(cr, w / 2 - tail, h - tail - 3);
    cairo_line_to(cr, w / 2, h - 2);
    cairo_line_to(cr, w / 2 + tail, h - tail - 3);
    cairo_close_path(cr);
    c.stroke(kInk, 3, 0.8, true);
    c.fill(Rgb::hex(0xFFF8E8));
}

void drawSlot(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    Rgb base = Rgb::hex(0x2A3550);
    double radius = std::min(w, h) * 0.08;
    if (isJpg(p)) {  // no transparency in a JPG: the slot fills its rectangle
        c.roundedRect(0, 0, w, h, 0);
        c.fill(base.darker(0.5));
    }
    c.roundedRect(0, 0, w, h, radius);
    c.fill(kGold.darker(0.45));
    c.roundedRect(3, 3, w - 6, h - 6, radius - 2);
    c.fillRadial(base.lighter(0.15), 1, base.darker(0.45), 1, w / 2, h / 2, std::max(w, h) * 0.7);
    cairo_t* cr = c.cr();
    double dash[] = {std::max(4.0, w * 0.05), std::max(3.0, w * 0.035)};
    // Dashes stay set on the cairo context, so they are switched off again after the border;
    // otherwise the plus below would be dashed too.
    cairo_set_dash(cr, dash, 2, 0);
    // h * 0.1 * w / h is simply w * 0.1, which gives the same margin on all four sides. A slot of
    // 120 by 160 gets a dashed border 12 in, 96 by 136 in size.
    c.roundedRect(w * 0.1, h * 0.1 * w / h, w * 0.8, h - h * 0.2 * w / h, radius);
    c.stroke(base.lighter(0.45), std::max(1.5, w * 0.015), 0.9);
    cairo_set_dash(cr, nullptr, 0, 0);
    // Only variant 0 gets the disc and plus; other variants stay an empty dashed slot.
    if (row.variant == 0) {
        double s = std::min(w, h) * 0.34;
        c.circle(w / 2, h / 2, s * 0.62);
        c.fill(base.lighter(0.25), 0.6);
        cairo_new_path(cr);
        cairo_move_to(cr, w / 2 - s * 0.32, h / 2);
        cairo_line_to(cr, w / 2 + s * 0.32, h / 2);
        cairo_move_to(cr, w / 2, h / 2 - s * 0.32);
        cairo_line_to(cr, w / 2, h / 2 + s * 0.32);
        c.stroke(base.lighter(0.6), s * 0.14);
    }
}

void drawBarTrack(Canvas& c, const ArtRow&, const Picture&) {
    double w = c.width(), h = c.height();
    c.roundedRect(0, 0, w, h, h / 2);
    c.fill(kInk);
    c.roundedRect(1.5, 1.5, w - 3, h - 3, h / 2 - 1.5);
    c.fillVertical(Rgb::hex(0x151222), Rgb::hex(0x3A3450), 0, h);
}

void drawBarFill(Canvas& c, const ArtRow& row, const Picture&) {
    double w = c.width(), h = c.height();
    Rgb colour = rowColour(row, 0x48A8F0);
    c.roundedRect(0, 0, w, h, h / 2);
    c.fillVertical(colour.lighter(0.35), colour.darker(0.25), 0, h);
    // The gloss starts h * 0.3 in from both ends to stay clear of the round caps, so the bar has
    // to be wider than h * 0.6 for it to have any width.
    c.roundedRect(h * 0.3, h * 0.12, w - h * 0.6, h * 0.32, h * 0.16);
    c.fill(kWhite, 0.35);
}

void drawBanner(Canvas& c, const ArtRow& row, const Picture&) {
    double w = c.width(), h = c.height();
    Rgb colour = rowColour(row, 0xF2C230);
    // A row without text becomes an empty string here, so both layouts below can pass it on
    // without a check.
    const char* text = row.text ? row.text : "";
    if (row.variant == 1) {  // a title plate
        c.roundedRect(0, 0, w, h, h / 2);
        c.fill(kInk, 0.85);
        c.roundedRect(3, 3, w - 6, h - 6, h / 2 - 3);
        c.fillVertical(colour.lighter(0.2), colour.darker(0.35), 0, h);
        c.text(text, w / 2, h / 2, h * 0.5, kWhite, w * 0.84, 2.5);
        return;
    }
    // A shout: rays fading out before the edges, and a glow behind big outlined letters.
    cairo_t* cr = c.cr();
    c.save();
    // Moves the origin to the centre so the rays can turn about it; this is why the radial fill is
    // centred on 0, 0. The outer restore brings back canvas coordinates for the glow and the
    // letters.
    c.translate(w / 2, h / 2);
    for (int i = 0; i < 16; ++i) {
        // Saved for each ray so that the turns do not add up: ray i stands at i * 22.5 degrees,
        // and 16 of them make a full circle.
        c.save();
        c.rotate(i * kPi / 8);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w * 0.5, -h * 0.06);
        cairo_line_to(cr, w * 0.5, h * 0.06);
        cairo_close_path(cr);
        // The fade reaches zero at the smaller of half the width and 1.1 times the height: 220 on
        // a banner of 800 by 200, although the wedge itself runs out to 400.
        c.fillRadial(colour.lighter(0.5), 0.3, colour.lighter(0.5), 0, 0, 0, std::min(w * 0.5, h * 1.1));
        c.restore();
    }
    c.restore();
    c.glow(w / 2, h / 2, std::min(w, h) * 0.5, colour.lighter(0.4), 0.5);
    c.text(text, w / 2, h / 2, h * 0.55, colour.lighter(0.35), w * 0.92, std::max(4.0, h * 0.05));
}

namespace {

// The summon offers, "summon_1.png" to "summon_5.png": what pays for them, the dearer the grander.
struct SummonOfferArt {
    const char* name;
    // Tints the glow behind the art and, where gems is 0, is also handed to the chip icon.
    uint32_t colour;
    int gems;  // 0: a chip of the colour
};
// The order is the picture number less one, so number 1 is BRONZE and 5 is GREAT GEM. Both lookups
// take their upper limit from the array's size, so an added entry is reachable without touching
// them.
const SummonOfferArt kSummonOffers[] = {
    {"BRONZE", 0xC07A3A, 0}, {"SILVER", 0xB8C2CC, 0},    {"GOLD", 0xF2C230, 0},
    {"GEM", 0x50C8F0, 1},    {"GREAT GEM", 0xFFD860, 3},
};

void summonOffer(Canvas& c, int n, double cx, double cy, double size) {
    const SummonOfferArt& offer =
        kSummonOffers[std::clamp(n, 1, static_cast<int>(std::size(kSummonOffers))) - 1];
    // Laid down first so the chip or gems sit on top of it.
    c.glow(cx, cy, size * 1.2, Rgb::hex(offer.colour).lighter(0.4), 0.6);
    if (offer.gems == 0) {
        drawIconAt(c, kIconChip, cx, cy, size * 1.3, static_cast<int>(offer.colour));
        return;
    }
    if (offer.gems == 1) {
        drawIconAt(c, kIconGem, cx, cy, size * 1.2, 0);
        return;
    }
    // The offsets serve a heap of three. At size 100 the back gems are at -38 and 38, 12 above the
    // centre, and the front one is 22 below it. Any further gem would share the right-hand back
    // spot.
    for (int i = 0; i < offer.gems; ++i) {  // a heap: two behind, one in front
        const bool front = i == offer.gems - 1;
        drawIconAt(c, kIconGem, cx + (front ? 0 : (i == 0 ? -1 : 1) * size * 0.38),
                   cy + (front ? size * 0.22 : -size * 0.12), size * (front ? 1.0 : 0.8), 0);
    }
}

}  // namespace

void drawProductTile(Canvas& c, const ArtRow& row, const Picture& p) {
    double w = c.width(), h = c.height();
    Rgb colour = rowColour(row, 0x3A9A8A);
    double radius = std::min(18.0, w * 0.12);
    c.roundedRect(0, 0, w, h, radius);
    c.fill(kInk);
    c.roundedRect(2.5, 2.5, w - 5, h - 5, radius - 2);
    c.fillVertical(kGold.lighter(0.3), kGold.darker(0.3), 0, h);
    c.roundedRect(6, 6, w - 12, h - 12, radius - 5);
    c.fillVertical(colour.lighter(0.25), colour.darker(0.35), 0, h);
    // The window that holds the goods and, for the store rows, the art of how much they give.
    double top = h * 0.16, bottom = h * 0.66;
    c.roundedRect(12, top, w - 24, bottom - top, radius - 6);
    c.fillRadial(colour.lighter(0.55), 1, colour.darker(0.1), 1, w / 2, (top + bottom) / 2,
                 (bottom - top) * 0.7);
    int n = numberAt(p, 0, 1);
    double cx = w / 2, cy = (top + bottom) / 2, size = std::min(w - 30, bottom - top) * 0.5;
    if (row.variant == 1) {
        // One coin more than the picture's number, three to a row, with later rows higher up.
        // Number 5 gives six coins in two rows; coins with an odd index are lifted by 4 so the
        // pile looks less regular.
        for (int i = 0; i < n + 1; ++i) {
            double x = cx + ((i % 3) - 1) * size * 0.42,
                   y = cy + size * 0.45 - (i / 3) * size * 0.3 - (i % 2) * 4;
            drawIconAt(c, kIconCoin, x, y, size * 0.62, 0);
        }
    } else if (row.variant == 2) {
        // As many gems as the number, three to a row, so number 4 puts one gem above the left end
        // of a full row and 0 leaves the window empty.
        for (int i = 0; i < n; ++i) {
            double x = cx + ((i % 3) - 1) * size * 0.45, y = cy + size * 0.4 - (i / 3) * size * 0.42;
            drawIconAt(c, kIconGem, x, y, size * 0.68, 0);
        }
    } else if (row.variant == 3) {
        summonOffer(c, n, cx, cy, size);
    }
    // The price strip (the summon offers carry their name there) and the buy bar at the foot, which the
    // summon offers label themselves: the shop puts its own "BUY" on it.
    c.roundedRect(12, h * 0.72, w - 24, h * 0.12, h * 0.06);
    c.fill(kInk, 0.45);
    const double barTop = h - 10 - h * 0.14, barHeight = h * 0.14;
    c.roundedRect(10, barTop, w - 20, barHeight, h * 0.07);
    c.fillVertical(Rgb::hex(0x6CD05A), Rgb::hex(0x2E8A2A), barTop, h - 10);
    c.roundedRect(10, barTop, w - 20, barHeight, h * 0.07);
    c.stroke(Rgb::hex(0x1A4A18), 2);
    if (row.variant == 3) {
        // The same clamp as in summonOffer(), so the printed name belongs to the art shown even
        // when the number is out of range.
        const int offer = std::clamp(n, 1, static_cast<int>(std::size(kSummonOffers))) - 1;
        c.text(kSummonOffers[offer].name, w / 2, h * 0.78, h * 0.06, kGold.lighter(0.3), w - 40);
        c.text("SUMMON", w / 2, barTop + barHeight / 2, barHeight * 0.5, kWhite, w - 40, 3);
    }
}

void drawArrowGlyph(Canvas& c, const ArtRow& row, const Picture&) {
    double w = c.width(), h = c.height();
    Rgb colour = rowColour(row, 0xF2C230);
    double s = std::min(w, h) * 0.95;
    // Variants other than up and down point right. The triangle is drawn here rather than through
    // drawGlyph() because its body takes the row's colour instead of white.
    double turn = row.variant == kGlyphUp ? -kPi / 2 : row.variant == kGlyphDown ? kPi / 2 : 0;
    trianglePath(c, w / 2, h / 2, s, turn);
    c.stroke(kInk, std::max(2.0, s * 0.1), 0.9, true);
    c.fillVertical(colour.lighter(0.4), colour.darker(0.2), 0, h);
}

}  // namespace assetgen
