/*
 * Draws the vector shapes of a picture with Cairo and hands the pixels to SDL. The path methods
 * set the current path, and fill, stroke or clip then use it up unless keep is set, so a shape
 * comes first and its paint after. bevelPlate, glow and text combine these steps and leave no
 * earlier path behind. Transforms and clips stay in the shared context until restore undoes them.
 * Rgb, Dice and hashName give colours, repeatable random numbers and a number for a name.
 */
#include "tools/assetgen/Canvas.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

void setColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void finish(cairo_t* cr, bool keep) {
    if (keep)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
}

}  // namespace

// Splits 0xRRGGBB into channels: 0xF0A030 gives 240, 160 and 48 over 255, about 0.94, 0.63 and
// 0.19. Bits above the lowest 24 are ignored.
Rgb Rgb::hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// An amount of 0 keeps this colour and 1 gives the other; nothing is clamped, so values outside
// that range overshoot.
Rgb Rgb::mix(Rgb other, double amount) const {
    return {r + (other.r - r) * amount, g + (other.g - g) * amount, b + (other.b - b) * amount};
}

// Each call moves the state on, so the order of calls is part of the result. The value comes in
// steps of 1/100000 and never reaches 1.
double Dice::unit() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return (_state % 100000) / 100000.0;
}

// FNV-1a over the bytes. Reading them as unsigned char gives the same hash whether plain char is
// signed or not, and the overflow wraps by design.
uint32_t hashName(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}

Canvas::Canvas(int width, int height)
    : _width(width),
      _height(height),
      _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      _cr(cairo_create(_surface)) {
    cairo_set_antialias(_cr, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    // The context goes first, as it draws on the surface.
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

void Canvas::roundedRect(double x, double y, double w, double h, double radius) {
    // Limits the radius to half the shorter side and to no less than 0, so callers may pass a
    // radius that is too large or has turned negative.
    radius = std::max(0.0, std::min({radius, w / 2, h / 2}));
    cairo_new_path(_cr);
    // Each arc is joined to the end of the one before by a straight line, which draws the sides.
    cairo_arc(_cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(_cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(_cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(_cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(_cr);
}

void Canvas::circle(double x, double y, double radius) {
    cairo_new_path(_cr);
    cairo_arc(_cr, x, y, radius, 0, 2 * kPi);
    cairo_close_path(_cr);
}

void Canvas::ellipse(double x, double y, double rx, double ry) {
    cairo_new_path(_cr);
    cairo_save(_cr);
    cairo_translate(_cr, x, y);
    // The lower limit keeps the matrix invertible; a scale of 0 would put the Cairo context into
    // an error state.
    cairo_scale(_cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(_cr, 0, 0, 1, 0, 2 * kPi);
    // The path survives the restore, but the scaling does not, so a later stroke has an even width
    // all round.
    cairo_restore(_cr);
    cairo_close_path(_cr);
}

void Canvas::star(double x, double y, double outer, double inner, int points, double turn) {
    cairo_new_path(_cr);
    for (int i = 0; i < points * 2; ++i) {
        // Starts at the top, as y points down, and alternates between outer and inner corners:
        // five points make ten corners, 36 degrees apart.
        double angle = -kPi / 2 + turn + i * kPi / points;
        double radius = i % 2 == 0 ? outer : inner;
        cairo_line_to(_cr, x + radius * std::cos(angle), y + radius * std::sin(angle));
    }
    cairo_close_path(_cr);
}

// The array holds x and y in turn, so it needs 2 * points values.
void Canvas::polygon(const double* xy, int points) {
    cairo_new_path(_cr);
    for (int i = 0; i < points; ++i) cairo_line_to(_cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(_cr);
}

void Canvas::fill(Rgb colour, double alpha, bool keep) {
    setColour(_cr, colour, alpha);
    finish(_cr, keep);
}

void Canvas::fillVertical(Rgb top, Rgb bottom, double y0, double y1, double alpha, bool keep) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(_cr, pattern);
    finish(_cr, keep);
    // The context holds its own reference to the pattern, so this gives up only ours.
    cairo_pattern_destroy(pattern);
}

void Canvas::fillRadial(Rgb inner, double innerAlpha, Rgb outer, double outerAlpha, double x, double y,
                        double radius, bool keep) {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(x, y, 0, x, y, std::max(radius, 0.5));
    cairo_pattern_add_color_stop_rgba(pattern, 0, inner.r, inner.g, inner.b, innerAlpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, outer.r, outer.g, outer.b, outerAlpha);
    cairo_set_source(_cr, pattern);
    finish(_cr, keep);
    cairo_pattern_destroy(pattern);
}

void Canvas::stroke(Rgb colour, double width, double alpha, bool keep) {
    setColour(_cr, colour, alpha);
    cairo_set_line_width(_cr, width);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
    if (keep)
        cairo_stroke_preserve(_cr);
    else
        cairo_stroke(_cr);
}

void Canvas::glow(double x, double y, double radius, Rgb colour, double alpha) {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(x, y, 0, x, y, std::max(radius, 0.5));
    cairo_pattern_add_color_stop_rgba(pattern, 0, colour.r, colour.g, colour.b, alpha);
    // The extra stop makes the light drop quickly near the centre: alpha 0.8 is down to 0.44 at
    // 35% of the radius.
    cairo_pattern_add_color_stop_rgba(pattern, 0.35, colour.r, colour.g, colour.b, alpha * 0.55);
    cairo_pattern_add_color_stop_rgba(pattern, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(_cr, pattern);
    circle(x, y, radius);
    cairo_fill(_cr);
    cairo_pattern_destroy(pattern);
}

void Canvas::bevelPlate(double x, double y, double w, double h, double radius, Rgb colour) {
    // A plate of 100 by 50 gets a rim of 3, a body of 94 by 44 and a sheen of 88 by 18.45.
    double rim = std::max(1.5, std::min(w, h) * 0.06);
    roundedRect(x, y, w, h, radius);
    fill(colour.darker(0.55));
    roundedRect(x + rim, y + rim, w - 2 * rim, h - 2 * rim, radius - rim);
    fillVertical(colour.lighter(0.25), colour.darker(0.15), y + rim, y + h - rim);
    roundedRect(x + rim * 2, y + rim * 1.5, w - 4 * rim, (h - 3 * rim) * 0.45, radius - rim * 2);
    fillVertical({1, 1, 1}, {1, 1, 1}, y, y + h / 2, 0.22);
}

void Canvas::text(const std::string& text, double x, double y, double size, Rgb colour, double maxWidth,
                  double outline) {
    cairo_select_font_face(_cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(_cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(_cr, text.c_str(), &extents);
    if (maxWidth > 0 && extents.width > maxWidth) {
        // Shrinks in proportion and measures again, as the centring below needs the new extents:
        // 120 wide at size 20 with a limit of 90 becomes size 15.
        size *= maxWidth / extents.width;
        cairo_set_font_size(_cr, size);
        cairo_text_extents(_cr, text.c_str(), &extents);
    }
    cairo_new_path(_cr);
    // The bearings lead from the pen position to the edge of the ink, so the visible letters are
    // centred, not their baseline.
    cairo_move_to(_cr, x - extents.width / 2 - extents.x_bearing, y - extents.height / 2 - extents.y_bearing);
    cairo_text_path(_cr, text.c_str());
    if (outline > 0) {
        // Stroked before the fill with the path kept, so the fill covers the inner half of the
        // line and the letters keep their weight.
        stroke(colour.darker(0.8), outline, 1, true);
    }
    fill(colour);
}

void Canvas::save() {
    cairo_save(_cr);
}

void Canvas::restore() {
    cairo_restore(_cr);
}

void Canvas::translate(double x, double y) {
    cairo_translate(_cr, x, y);
}

void Canvas::scale(double sx, double sy) {
    cairo_scale(_cr, sx, sy);
}

void Canvas::rotate(double radians) {
    cairo_rotate(_cr, radians);
}

void Canvas::clipToPath() {
    // Narrows the current clip and uses up the path; only a restore to an earlier save widens it
    // again.
    cairo_clip(_cr);
}

// The caller owns the returned surface and has to free it.
SDL_Surface* Canvas::toSurface() const {
    // Cairo may hold back drawing, so it is flushed before the pixels are read directly.
    cairo_surface_flush(_surface);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    const unsigned char* source = cairo_image_surface_get_data(_surface);
    int stride = cairo_image_surface_get_stride(_surface);
    for (int y = 0; y < _height; ++y) {
        // Rows are found by stride and pitch, because both libraries may pad them.
        auto* in = reinterpret_cast<const uint32_t*>(source + y * stride);
        auto* out = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < _width; ++x) {
            uint32_t p = in[x];
            uint32_t a = p >> 24;
            // Divides the alpha back out, rounded: c = 64 at a = 128 gives (16320 + 64) / 128 =
            // 128. Zero alpha gives 0 and avoids the division.
            auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            out[4 * x] = static_cast<uint8_t>(straight((p >> 16) & 0xFF));
            out[4 * x + 1] = static_cast<uint8_t>(straight((p >> 8) & 0xFF));
            out[4 * x + 2] = static_cast<uint8_t>(straight(p & 0xFF));
            out[4 * x + 3] = static_cast<uint8_t>(a);
        }
    }
    return surface;
}

}  // namespace assetgen
