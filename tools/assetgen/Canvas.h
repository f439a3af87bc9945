#pragma once

#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
struct SDL_Surface;

namespace assetgen {

// A colour with channels 0..1.
struct Rgb {
    double r = 0, g = 0, b = 0;

    static Rgb hex(uint32_t rgb);
    Rgb mix(Rgb other, double amount) const;
    Rgb lighter(double amount) const { return mix({1, 1, 1}, amount); }
    Rgb darker(double amount) const { return mix({0, 0, 0}, amount); }
    double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// Same seed, same numbers: the pack must come out byte for byte the same on every run.
class Dice {
public:
    explicit Dice(uint32_t seed) : _state(seed * 2654435761u + 0x9E3779B9u) {}
    double unit();  // 0 .. 1
    double range(double low, double high) { return low + (high - low) * unit(); }
    int pick(int count) { return static_cast<int>(unit() * count) % count; }

private:
    uint32_t _state;
};

// What every drawing shares: the outline ink, white, and pi.
inline constexpr Rgb kInk{0.08, 0.06, 0.12};
inline constexpr Rgb kWhite{1, 1, 1};
inline constexpr double kPi = 3.14159265358979323846;

uint32_t hashName(const std::string& name);

// An anti-aliased vector drawing surface of one picture, with the shapes the pack is made of.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    cairo_t* cr() const { return _cr; }

    // Paths; each starts a new path.
    void roundedRect(double x, double y, double w, double h, double radius);
    void circle(double x, double y, double radius);
    void ellipse(double x, double y, double rx, double ry);
    void star(double x, double y, double outer, double inner, int points, double turn = 0);
    void polygon(const double* xy, int points);

    // Fills of the current path (kept for a following stroke when `keep`).
    void fill(Rgb colour, double alpha = 1, bool keep = false);
    void fillVertical(Rgb top, Rgb bottom, double y0, double y1, double alpha = 1, bool keep = false);
    void fillRadial(Rgb inner, double innerAlpha, Rgb outer, double outerAlpha, double x, double y,
                    double radius, bool keep = false);
    void stroke(Rgb colour, double width, double alpha = 1, bool keep = false);

    // A soft round light: opaque-ish centre fading to nothing at `radius`.
    void glow(double x, double y, double radius, Rgb colour, double alpha);
    // A rounded, bevelled plate: darker rim, gradient body, a light sheen on the upper half.
    void bevelPlate(double x, double y, double w, double h, double radius, Rgb colour);
    // Centred bold text with a dark outline, shrunk to fit `maxWidth`.
    void text(const std::string& text, double x, double y, double size, Rgb colour, double maxWidth = 0,
              double outline = 0);

    void save();
    void restore();
    void translate(double x, double y);
    void scale(double sx, double sy);
    void rotate(double radians);
    void clipToPath();

    // Straight RGBA pixels for SDL (Cairo keeps premultiplied ARGB); null when SDL cannot make the surface.
    SDL_Surface* toSurface() const;

private:
    int _width;
    int _height;
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

}  // namespace assetgen
