/*
 * Turns one font entry into a glyph atlas picture and the text description that indexes it.
 * writeBitmapFont opens the same face twice, once for the fill and once for the outline, renders
 * each character into its own cell, lets packAtlas place the cells, then copies them onto one page
 * while it writes their char lines. The glyph list, the size list and the packed rects run in
 * parallel, so index i must mean the same character in all three. Opening, closing and setting the
 * outline take fontLock, since several fonts may be written at once on different threads.
 */
#include "tools/assetgen/FontWriter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Painter.h"
#include "tools/assetgen/SheetWriter.h"

namespace assetgen {

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
// Deleter of FontPtr. It locks fontLock itself, so a FontPtr must not be destroyed while the same
// thread already holds that mutex.
void closeFont(TTF_Font* font) {
    std::lock_guard<std::mutex> guard(fontLock());
    TTF_CloseFont(font);
}

using FontPtr = std::unique_ptr<TTF_Font, decltype(&closeFont)>;

TTF_Font* openFont(const std::string& path, int size) {
    std::lock_guard<std::mutex> guard(fontLock());
    return TTF_OpenFont(path.c_str(), size);
}

// Both ends are included, giving 95 characters and 95 * 95 ordered kerning pairs.
constexpr Uint32 kFirstChar = 32;
constexpr Uint32 kLastChar = 126;

// A null cell, as the space has, still takes a place in the list and gets a char line with size 0
// by 0 and its advance.
struct Glyph {
    Uint32 id = 0;
    int advance = 0;
    SurfacePtr cell{nullptr, SDL_FreeSurface};  // outline and fill, one line tall
};

// The glyph's outline in black with the fill in white on top, in a cell one line (plus outline) tall.
SurfacePtr renderGlyph(TTF_Font* fill, TTF_Font* outline, int border, Uint32 id) {
    SurfacePtr inner(TTF_RenderGlyph32_Blended(fill, id, SDL_Color{255, 255, 255, 255}), SDL_FreeSurface);
    if (!inner) return SurfacePtr(nullptr, SDL_FreeSurface);
    SurfacePtr outer(border > 0 ? TTF_RenderGlyph32_Blended(outline, id, SDL_Color{0, 0, 0, 255}) : nullptr,
                     SDL_FreeSurface);
    int width = outer ? outer->w : inner->w;
    int height = outer ? outer->h : inner->h;
    SurfacePtr cell(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32),
                    SDL_FreeSurface);
    if (!cell) return cell;
    SDL_FillRect(cell.get(), nullptr, SDL_MapRGBA(cell->format, 0, 0, 0, 0));
    if (outer) {
        SDL_SetSurfaceBlendMode(outer.get(), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(outer.get(), nullptr, cell.get(), nullptr);
    }
    // The outline was copied with its own alpha; the fill is blended instead, so its soft edges
    // let the black below show through.
    SDL_SetSurfaceBlendMode(inner.get(), SDL_BLENDMODE_BLEND);
    // The outline widens the glyph by border pixels on each side, so with a border of 2 the fill
    // starts at (2, 2) to sit in the middle.
    SDL_Rect at{outer ? border : 0, outer ? border : 0, inner->w, inner->h};
    SDL_BlitSurface(inner.get(), nullptr, cell.get(), &at);
    return cell;
}

// The cell drawn narrower by the factor, keeping its height; factor 1 gives the cell back.
SurfacePtr squeeze(SurfacePtr cell, float factor) {
    if (!cell || factor >= 1.0f) return cell;
    const int width = std::max(1, static_cast<int>(std::lround(cell->w * factor)));
    SurfacePtr narrow(SDL_CreateRGBSurfaceWithFormat(0, width, cell->h, 32, SDL_PIXELFORMAT_RGBA32),
                      SDL_FreeSurface);
    // A failed stretch falls back to the full-width cell, so the glyph is not lost.
    if (!narrow || SDL_SoftStretchLinear(cell.get(), nullptr, narrow.get(), nullptr) != 0) return cell;
    return narrow;
}

// Rounds to the nearest pixel, halves away from zero: -3 at 0.5 gives -2. Advances and kernings
// both go through here.
int scaled(int length, float factor) {
    return static_cast<int>(std::lround(length * factor));
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

// SDL_ttf must be initialised before the call. On false, error holds the reason.
bool writeBitmapFont(const BitmapFont& font, const std::string& fontPath, const std::string& root,
                     std::string& error) {
    // The outline is a setting of the handle, so the fill and all the metrics need a second handle
    // that stays plain.
    FontPtr fill(openFont(fontPath, font.size), closeFont);
    FontPtr outline(openFont(fontPath, font.size), closeFont);
    if (!fill || !outline) {
        error = "cannot open " + fontPath + ": " + TTF_GetError();
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(fontLock());
        TTF_SetFontOutline(outline.get(), font.outline);
    }

    const float widthFactor = font.widthPercent / 100.0f;
    std::vector<Glyph> glyphs;
    std::vector<PackedRect> sizes;
    for (Uint32 id = kFirstChar; id <= kLastChar; ++id) {
        Glyph glyph;
        glyph.id = id;
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        TTF_GlyphMetrics32(fill.get(), id, &minX, &maxX, &minY, &maxY, &glyph.advance);
        glyph.advance = scaled(glyph.advance, widthFactor);
        if (id != ' ')
            glyph.cell = squeeze(renderGlyph(fill.get(), outline.get(), font.outline, id), widthFactor);
        // Pushed for empty cells too, or the packed rects would shift against glyphs.
        sizes.push_back({0, 0, glyph.cell ? glyph.cell->w : 0, glyph.cell ? glyph.cell->h : 0});
        glyphs.push_back(std::move(glyph));
    }
    PackedAtlas atlas = packAtlas(sizes, 1);
    SurfacePtr page(SDL_CreateRGBSurfaceWithFormat(0, atlas.width, atlas.height, 32, SDL_PIXELFORMAT_RGBA32),
                    SDL_FreeSurface);
    if (!page) {
        error = "cannot make the page of " + font.name + ": " + SDL_GetError();
        return false;
    }
    SDL_FillRect(page.get(), nullptr, SDL_MapRGBA(page->format, 0, 0, 0, 0));

    // Cells grow by the outline above and below, the baseline only by the part above. A line skip
    // of 30, an ascent of 24 and an outline of 2 give lineHeight 34 and base 26.
    int lineHeight = TTF_FontLineSkip(fill.get()) + 2 * font.outline;
    int base = TTF_FontAscent(fill.get()) + font.outline;
    // The face name follows the bold flag and not fontPath, so the caller has to pass the file
    // that matches the flag.
    std::string face = font.bold ? "DejaVu Sans Bold" : "DejaVu Sans";
    std::string pageFile = std::filesystem::path(font.page).filename().string();
    std::string text =
        "info face=" + inQuotes(face) + " size=" + std::to_string(font.size) +
        " bold=" + (font.bold ? "1" : "0") +
        " italic=0 charset=\"\" unicode=0 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1"
        " outline=" +
        std::to_string(font.outline) + "\n";
    text += "common lineHeight=" + std::to_string(lineHeight) + " base=" + std::to_string(base) +
            " scaleW=" + std::to_string(atlas.width) + " scaleH=" + std::to_string(atlas.height) +
            " pages=1 packed=0\n";
    text += "page id=0 file=" + inQuotes(pageFile) + "\n";
    text += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const PackedRect& rect = atlas.rects[i];
        if (glyphs[i].cell) {
            // Copying keeps the cell's alpha and colour as they are; blending onto the transparent
            // page would darken the half-transparent white edges.
            SDL_SetSurfaceBlendMode(glyphs[i].cell.get(), SDL_BLENDMODE_NONE);
            SDL_Rect at{rect.x, rect.y, rect.width, rect.height};
            SDL_BlitSurface(glyphs[i].cell.get(), nullptr, page.get(), &at);
        }
        text += "char id=" + std::to_string(glyphs[i].id) + " x=" + std::to_string(rect.x) +
                " y=" + std::to_string(rect.y) + " width=" + std::to_string(rect.width) +
                " height=" + std::to_string(rect.height) +
                " xoffset=0 yoffset=0 xadvance=" + std::to_string(glyphs[i].advance + font.outline) +
                " page=0 chnl=15\n";
    }
    // Collected first because the count line has to stand before the kerning lines.
    std::vector<std::string> kernings;
    for (Uint32 first = kFirstChar; first <= kLastChar; ++first) {
        for (Uint32 second = kFirstChar; second <= kLastChar; ++second) {
            int amount = scaled(TTF_GetFontKerningSizeGlyphs32(fill.get(), first, second), widthFactor);
            if (amount != 0) {
                kernings.push_back("kerning first=" + std::to_string(first) + " second=" +
                                   std::to_string(second) + " amount=" + std::to_string(amount) + "\n");
            }
        }
    }
    text += "kernings count=" + std::to_string(kernings.size()) + "\n";
    for (const auto& line : kernings) text += line;

    if (!savePicture(page.get(), root + "/" + font.page, error)) return false;
    return writeFile(root + "/" + font.name, text, error);
}

}  // namespace assetgen
