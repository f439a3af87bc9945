/*
 * Turns a picture's description into an SDL surface and saves surfaces as image files. Painting
 * goes through a Canvas of the picture's size: in labelled mode a box is drawn first and the name
 * over it, otherwise the art row found for the picture does the drawing. Saving is a separate step
 * that picks the encoder from the file name and reports failure as a message. The painter's only
 * state is its mode, while the font lock is one object shared by the whole process.
 */
#include "tools/assetgen/Painter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>

#include "tools/assetgen/ArtTable.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {

namespace {

const Rgb kDarkText{0.12, 0.12, 0.12};
const Rgb kLightText{1, 1, 1};

// Both the box and the ink are worked out from this colour, so a change here keeps the name in
// contrast with its panel.
Rgb labelColour(const Picture& picture) {
    return Rgb::hex(picture.hasColour ? picture.rgb : colourForName(picture.name));
}

// Where the name goes: the middle, or the top edge of a frame so that its clear middle stays clear.
void writeName(Canvas& canvas, const Picture& picture) {
    // A glow carries no name, so paintNameLabel gives a clear surface for this style.
    if (picture.style == Style::kGlow) return;
    double w = canvas.width(), h = canvas.height();
    std::string text = picture.caption.empty() ? picture.name : picture.name + " " + picture.caption;
    Rgb ink = labelColour(picture).luma() > 0.55 ? kDarkText : kLightText;
    if (picture.style == Style::kBorder) {
        // The same thickness as the frame in paintBox; change both together. A 200 by 100 picture
        // has t = 10, which puts text of size 8 at y 5, inside the top edge.
        double t = std::max(2.0, std::min(w, h) / 10);
        canvas.text(text, w / 2, t / 2, std::min(26.0, t * 0.8), ink, w - 2 * t);
    } else if (picture.style == Style::kBand) {
        // Three quarters down is the middle of the band, which paintBox draws over the lower half.
        canvas.text(text, w / 2, h * 0.75, std::min(26.0, h * 0.12), ink, w - 8);
    } else {
        canvas.text(text, w / 2, h / 2, std::min(26.0, h * 0.4), ink, w - 8);
    }
}

// The box of labelled mode: a panel in the name's colour, drawn in the picture's style.
void paintBox(Canvas& canvas, const Picture& picture) {
    double w = canvas.width(), h = canvas.height();
    Rgb colour = labelColour(picture);
    switch (picture.style) {
        case Style::kSolid:
            // The darker panel stays visible as a rim 2 wide around the lighter one laid over it.
            canvas.roundedRect(0, 0, w, h, 0);
            canvas.fill(colour.darker(0.4));
            canvas.roundedRect(2, 2, w - 4, h - 4, 0);
            canvas.fill(colour);
            break;
        case Style::kBorder: {
            double t = std::max(2.0, std::min(w, h) / 10);
            // Even-odd makes the inner rectangle a hole, where the winding rule could fill it too.
            // The rule stays set in the cairo context, so it is put back before the name is drawn.
            cairo_set_fill_rule(canvas.cr(), CAIRO_FILL_RULE_EVEN_ODD);
            canvas.roundedRect(0, 0, w, h, 0);
            cairo_rectangle(canvas.cr(), t, t, w - 2 * t, h - 2 * t);
            canvas.fill(colour);
            cairo_set_fill_rule(canvas.cr(), CAIRO_FILL_RULE_WINDING);
            break;
        }
        case Style::kVeil:
            canvas.roundedRect(0, 0, w, h, 0);
            canvas.fill(colour, 0.27);
            break;
        case Style::kGlow:
            canvas.glow(w / 2, h / 2, std::min(w, h) / 2, colour.lighter(0.75), 1);
            break;
        case Style::kBand:
            canvas.roundedRect(0, h / 2, w, h / 2, 0);
            canvas.fillVertical(colour, colour.darker(0.3), h / 2, h);
            break;
    }
}

}  // namespace

unsigned colourForName(const std::string& name) {
    // 32-bit FNV-1a. Bytes are read as unsigned, so names beyond ASCII hash the same whether char
    // is signed or not, and the product is meant to wrap.
    unsigned hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    // Saturation stays within 0.40-0.64 and value within 0.62-0.86, so no name comes out grey or
    // near black. With hash % 360 = 90, saturation 0.5 and value 0.8, hue is 1.5, chroma 0.4,
    // second 0.2 and m 0.4, giving 0x99CC66.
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
    // Lifts all channels so that the largest equals `value`. Results lie between 57 and 219, so
    // each fits the 8 bits it is shifted into.
    double m = value - chroma;
    auto channel = [m](double v) { return static_cast<unsigned>(std::lround((v + m) * 255)); };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

SDL_Surface* Painter::paint(const Picture& picture) const {
    Canvas canvas(picture.width, picture.height);
    if (_labels) {
        paintBox(canvas, picture);
        writeName(canvas, picture);
    } else {
        const ArtRow& row = artFor(picture);
        // The row is handed to its own draw function, so one function can serve several rows.
        row.draw(canvas, row, picture);
    }
    return canvas.toSurface();
}

SDL_Surface* paintNameLabel(const Picture& picture) {
    Canvas canvas(picture.width, picture.height);
    writeName(canvas, picture);
    return canvas.toSurface();
}

std::mutex& fontLock() {
    // Built on the first call, exactly once even when several threads arrive together.
    static std::mutex lock;
    return lock;
}

namespace {

// PNG through libpng with fast compression: most of the time of a fresh pack went into squeezing gradients.
bool writePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    // RGBA32 means the bytes lie in R, G, B, A order on any machine, which is the order the PNG
    // colour type below expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    FILE* file = rgba ? std::fopen(path.c_str(), "wb") : nullptr;
    // Each resource is asked for only when the one before it exists, so a null runs down to `info`
    // and the cleanup frees just what was made.
    png_structp png =
        file ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr) : nullptr;
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    // A libpng error jumps back here with a non-zero value and lands in the else branch. Keep
    // objects with destructors out of this block, since the jump would skip them, and don't change
    // locals in it that are read afterwards.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_compression_level(png, 2);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
        png_set_IHDR(png, info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        // Rows are stepped by pitch, not width times 4, because SDL may pad them.
        for (int y = 0; y < rgba->h; ++y)
            png_write_row(png, static_cast<png_bytep>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // Buffered bytes may reach the disk only at this point, so a full disk can first show up as a
    // failed close.
    if (file && std::fclose(file) != 0) ok = false;
    if (rgba) SDL_FreeSurface(rgba);
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace

bool savePicture(SDL_Surface* surface, const std::string& path, std::string& error) {
    std::error_code ignored;
    // A failure here is not reported by itself; opening the file then fails and gives the message.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // The match is case-sensitive and needs a name before the ending; everything else is written
    // as PNG.
    bool jpg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    if (!jpg) return writePng(surface, path, error);
    if (IMG_SaveJPG(surface, path.c_str(), 90) != 0) {
        error = "cannot write " + path + ": " + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace assetgen
