#include "tools/assetgen/Painter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tools/assetgen/Manifest.h"

namespace assetgen {

namespace {

struct Rgb {
    int r, g, b;
};

Rgb unpack(unsigned rgb) {
    return {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
            static_cast<int>(rgb & 0xFF)};
}

Rgb scaled(Rgb c, double factor) {
    auto one = [factor](int v) { return std::clamp(static_cast<int>(v * factor), 0, 255); };
    return {one(c.r), one(c.g), one(c.b)};
}

Rgb towardWhite(Rgb c, double amount) {
    auto one = [amount](int v) { return static_cast<int>(v + (255 - v) * amount); };
    return {one(c.r), one(c.g), one(c.b)};
}

bool isLight(Rgb c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b > 140;
}

class Canvas {
public:
    explicit Canvas(SDL_Surface* surface) : _surface(surface) {}
    int width() const { return _surface->w; }
    int height() const { return _surface->h; }
    void set(int x, int y, Rgb c, int alpha) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(_surface->pixels) + y * _surface->pitch);
        row[x] = SDL_MapRGBA(_surface->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                             static_cast<Uint8>(c.b), static_cast<Uint8>(std::clamp(alpha, 0, 255)));
    }
    void fill(Rgb c, int alpha) {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) set(x, y, c, alpha);
    }
    // A frame `thickness` pixels wide along the edges.
    void edge(Rgb c, int alpha, int thickness) {
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                int distance = std::min({x, y, width() - 1 - x, height() - 1 - y});
                if (distance < thickness) set(x, y, c, alpha);
            }
        }
    }

private:
    SDL_Surface* _surface;
};

void paintSolid(Canvas& canvas, Rgb colour) {
    canvas.fill(colour, 255);
    int thickness = std::min(canvas.width(), canvas.height()) >= 12 ? 2 : 1;
    canvas.edge(scaled(colour, 0.6), 255, thickness);
}

int borderThickness(const Canvas& canvas) {
    return std::max(2, std::min(canvas.width(), canvas.height()) / 10);
}

void paintBorder(Canvas& canvas, Rgb colour) {
    canvas.fill(colour, 0);
    canvas.edge(colour, 255, borderThickness(canvas));
}

void paintVeil(Canvas& canvas, Rgb colour) {
    canvas.fill(colour, 70);
    canvas.edge(colour, 160, 1);
}

void paintGlow(Canvas& canvas, Rgb colour) {
    Rgb light = towardWhite(colour, 0.75);
    double rx = canvas.width() / 2.0;
    double ry = canvas.height() / 2.0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            double dx = (x + 0.5 - rx) / rx;
            double dy = (y + 0.5 - ry) / ry;
            double falloff = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
            canvas.set(x, y, light, static_cast<int>(std::lround(falloff * falloff * 255)));
        }
    }
}

// Rolling ground across the lower half, clear sky above, so nearer layers let farther ones show.
void paintBand(Canvas& canvas, Rgb colour, unsigned seed) {
    double phase = (seed % 628) / 100.0;
    for (int x = 0; x < canvas.width(); ++x) {
        double wave = std::sin(x * 6.2832 * 3 / canvas.width() + phase) * canvas.height() * 0.05;
        int top = static_cast<int>(canvas.height() * 0.5 + wave);
        for (int y = 0; y < canvas.height(); ++y) {
            bool ground = y >= top;
            canvas.set(x, y, ground ? scaled(colour, 1.0 - 0.3 * (y - top) / canvas.height()) : colour,
                       ground ? 255 : 0);
        }
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

}  // namespace

unsigned colourForName(const std::string& name) {
    unsigned hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    double hue = (hash % 360) / 60.0;
    double saturation = 0.40 + ((hash >> 9) % 25) / 100.0;
    double value = 0.62 + ((hash >> 17) % 25) / 100.0;
    double chroma = value * saturation;
    double second = chroma * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = chroma, g = second;
            break;
        case 1:
            r = second, g = chroma;
            break;
        case 2:
            g = chroma, b = second;
            break;
        case 3:
            g = second, b = chroma;
            break;
        case 4:
            r = second, b = chroma;
            break;
        default:
            r = chroma, b = second;
            break;
    }
    double m = value - chroma;
    auto channel = [m](double v) { return static_cast<unsigned>(std::lround((v + m) * 255)); };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

Painter::Painter(std::string boldFontPath) : _boldFontPath(std::move(boldFontPath)) {}

std::mutex& fontLock() {
    static std::mutex lock;
    return lock;
}

Painter::~Painter() {
    std::lock_guard<std::mutex> guard(fontLock());
    for (auto& [size, font] : _fonts) TTF_CloseFont(font);
}

TTF_Font* Painter::font(int size) {
    auto it = _fonts.find(size);
    if (it != _fonts.end()) return it->second;
    std::lock_guard<std::mutex> guard(fontLock());
    TTF_Font* font = TTF_OpenFont(_boldFontPath.c_str(), size);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
    _fonts[size] = font;
    return font;
}

// Writes the text, one centred line per "\n" piece, at the largest size (at most 26) that fits the box.
void Painter::drawLabel(SDL_Surface* surface, const std::string& text, int left, int top, int width,
                        int height, bool darkText, int alpha) {
    auto lines = splitLines(text);
    if (lines.empty() || width < 8 || height < 8) return;
    int size = std::min(26, height * 2 / 5);
    for (; size >= 7; --size) {
        TTF_Font* f = font(size);
        if (!f) return;
        int widest = 0;
        for (const auto& line : lines) {
            int w = 0, h = 0;
            TTF_SizeUTF8(f, line.c_str(), &w, &h);
            widest = std::max(widest, w);
        }
        if (widest <= width && TTF_FontLineSkip(f) * static_cast<int>(lines.size()) <= height) break;
    }
    if (size < 7) return;
    TTF_Font* f = font(size);
    SDL_Color colour = darkText ? SDL_Color{30, 30, 30, 255} : SDL_Color{255, 255, 255, 255};
    int skip = TTF_FontLineSkip(f);
    int y = top + (height - skip * static_cast<int>(lines.size())) / 2;
    for (const auto& line : lines) {
        if (!line.empty()) {
            SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, line.c_str(), colour);
            if (rendered) {
                SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceAlphaMod(rendered, static_cast<Uint8>(alpha));
                SDL_Rect at{left + (width - rendered->w) / 2, y, rendered->w, rendered->h};
                SDL_BlitSurface(rendered, nullptr, surface, &at);
                SDL_FreeSurface(rendered);
            }
        }
        y += skip;
    }
}

SDL_Surface* Painter::paint(const Picture& picture) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    Canvas canvas(surface);
    Rgb colour = unpack(picture.hasColour ? picture.rgb : colourForName(picture.name));
    std::string label = picture.caption.empty() ? picture.name : picture.name + "\n" + picture.caption;
    bool dark = isLight(colour);
    switch (picture.style) {
        case Style::kSolid:
            paintSolid(canvas, colour);
            drawLabel(surface, label, 4, 3, picture.width - 8, picture.height - 6, dark, 255);
            break;
        case Style::kBorder: {
            paintBorder(canvas, colour);
            // The name goes on the top edge itself, so the clear middle stays clear.
            int t = borderThickness(canvas);
            drawLabel(surface, picture.name, t, 0, picture.width - 2 * t, t, dark, 255);
            break;
        }
        case Style::kVeil:
            paintVeil(canvas, colour);
            drawLabel(surface, label, 4, 3, picture.width - 8, picture.height - 6, false, 170);
            break;
        case Style::kGlow:
            paintGlow(canvas, colour);
            break;
        case Style::kBand:
            paintBand(canvas, colour, colourForName(picture.name + "#"));
            drawLabel(surface, label, 4, picture.height * 3 / 5, picture.width - 8, picture.height / 3, dark,
                      255);
            break;
    }
    return surface;
}

bool savePicture(SDL_Surface* surface, const std::string& path, std::string& error) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    bool jpg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    int result = jpg ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str());
    if (result != 0) {
        error = "cannot write " + path + ": " + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace assetgen
