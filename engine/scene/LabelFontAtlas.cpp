/*
 * Turns fonts into glyph pictures and metrics for text layout. A ".fnt" text is parsed completely
 * into glyph, kerning and page tables, while a TrueType font is opened through SDL_ttf and
 * rasterised one character at a time on first request. Both fill the same glyph map, so a lookup
 * has one path that falls through to rendering only when a TrueType font is open. Finished atlases
 * are shared through a static map keyed by file and, for TrueType, by size and outline. The last
 * functions turn font names into file paths and UTF-8 into the code points that glyph lookup
 * takes.
 */
#include "engine/scene/LabelFontAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <sstream>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Map.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Side in pixels of the square pages that TrueType glyphs are packed into; BMFont pages keep the
// size of their image files.
constexpr int kPageSize = 512;
// Empty pixels left to the right of and below each packed glyph, so that neighbouring pictures do
// not touch.
constexpr int kGlyphPadding = 1;

// Packs an ordered pair into one map key with the first character in the upper half, so "AV"
// (0x41, 0x56) gives 0x4100000056 and differs from "VA".
uint64_t kerningKey(char32_t first, char32_t second) {
    return (uint64_t(first) << 32) | uint64_t(second);
}

// One "tag key=value key="quoted value"" line of a ".fnt" file.
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;
    float number(const char* key, float fallback = 0) const {
        auto it = values.find(key);
        if (it == values.end()) return fallback;
        char* end = nullptr;
        float parsed = std::strtof(it->second.c_str(), &end);
        // Only a leading number is needed, so "12px" reads as 12. Text without a number, and
        // infinity or NaN, give the fallback.
        return end == it->second.c_str() || !std::isfinite(parsed) ? fallback : parsed;
    }
    // Whole numbers in a range; anything else gives the fallback.
    int integer(const char* key, int low, int high, int fallback) const {
        float value = number(key, static_cast<float>(fallback));
        // The range is tested while the value is still a float, because converting an out-of-range
        // float to int is undefined. Fractions are cut off: 3.7 becomes 3.
        return value >= static_cast<float>(low) && value <= static_cast<float>(high) ? static_cast<int>(value)
                                                                                     : fallback;
    }
    std::string text(const char* key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

// Walks the line once with a single index. "char id=65 x=2" gives the tag "char" and the values id
// "65" and x "2"; a repeated key keeps its last value. Quotes let a value contain spaces, as page
// file names may.
FntLine parseFntLine(const std::string& line) {
    FntLine parsed;
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpaces();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') parsed.tag += line[i++];
    while (true) {
        skipSpaces();
        if (i >= line.size()) break;
        std::string key;
        while (i < line.size() && line[i] != '=' && line[i] != ' ') key += line[i++];
        // A word without "=" is dropped, and parsing goes on from the space that ended it.
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') value += line[i++];
            // Steps over the closing quote. When the quote is missing this leaves the index one
            // past the end, which the ">=" tests accept as the end of the line.
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                value += line[i++];
        }
        parsed.values[key] = value;
    }
    return parsed;
}

// Keeps the trailing slash so that a file name can be appended directly: "fonts/a.fnt" gives
// "fonts/". A path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Starts SDL_ttf on first need. A failed start is not remembered, so the next font request tries
// again.
bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() == 0) return true;
    log("FontAtlas: SDL_ttf does not start (%s)", TTF_GetError());
    return false;
}

}  // namespace

FontAtlas::~FontAtlas() {
    // A font must not be closed after SDL_ttf has shut down, and an atlas held by the static cache
    // can live until the process exits.
    if (_font && TTF_WasInit()) TTF_CloseFont(_font);
}

FontAtlas* FontAtlas::createWithBMFont(const std::string& fntFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    std::string text = full.empty() ? std::string() : FileUtils::getInstance()->getStringFromFile(full);
    // Empty text stands for a path that was not found as well as for a file that is empty or
    // unreadable.
    if (text.empty()) {
        log("FontAtlas: cannot read font %s", fntFile.c_str());
        return nullptr;
    }
    FontAtlas* atlas = createWithBMFontText(text, full);
    if (!atlas) log("FontAtlas: cannot use font %s", fntFile.c_str());
    return atlas;
}

// Collects the records first, then loads the pages and checks the glyphs against them, so the
// records may come in any order. Unknown tags are skipped.
FontAtlas* FontAtlas::createWithBMFontText(const std::string& text, const std::string& fntPath) {
    auto* atlas = new (std::nothrow) FontAtlas();
    if (!atlas) return nullptr;
    // Handed to the autorelease pool before parsing, so the later returns of null need no cleanup
    // of their own.
    atlas->autorelease();
    std::map<int, std::string> pageFiles;
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) {
        FntLine line = parseFntLine(raw);
        if (line.tag == "common") {
            atlas->_lineHeight = line.number("lineHeight");
            atlas->_baseline = line.number("base");
        } else if (line.tag == "page") {
            int id = line.integer("id", 0, 255, -1);
            if (id >= 0) pageFiles[id] = line.text("file");
        } else if (line.tag == "char") {
            int id = line.integer("id", 0, 0x10FFFF, -1);
            if (id < 0) continue;
            FontGlyph g;
            g.rect = Rect(line.number("x"), line.number("y"), line.number("width"), line.number("height"));
            g.xOffset = line.number("xoffset");
            g.yOffset = line.number("yoffset");
            g.xAdvance = line.number("xadvance");
            // A missing page field means page 0, while one that is present but out of range
            // becomes -1, which the pass at the end removes.
            g.page = line.values.count("page") ? line.integer("page", 0, 255, -1) : 0;
            atlas->_glyphs[static_cast<char32_t>(id)] = g;
        } else if (line.tag == "kerning") {
            int first = line.integer("first", 0, 0x10FFFF, -1),
                second = line.integer("second", 0, 0x10FFFF, -1);
            if (first < 0 || second < 0) continue;
            atlas->_kernings[kerningKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] =
                line.number("amount");
        }
    }
    // Without a page there is nothing to draw from, and without a positive line height the lines
    // could not be spaced.
    if (pageFiles.empty() || atlas->_lineHeight <= 0) return nullptr;
    // Pages are numbered from 0 without gaps; a glyph on a page that did not load is dropped.
    std::string dir = directoryOf(fntPath);
    // The loop ends at the first missing number: with pages 0, 1 and 3, pages 0 and 1 load and the
    // glyphs on page 3 are dropped. Positions in the page list therefore equal the page ids.
    for (int id = 0; pageFiles.count(id); ++id) {
        std::string beside = dir + pageFiles[id];
        // An image beside the font file wins; otherwise the bare name goes to the texture cache.
        bool nextToFont = !dir.empty() && FileUtils::getInstance()->isFileExist(beside);
        Texture2D* page = TextureCache::getInstance()->addImage(nextToFont ? beside : pageFiles[id]);
        // One page that fails to load rejects the whole font.
        if (!page) return nullptr;
        atlas->_pages.pushBack(page);
    }
    for (auto it = atlas->_glyphs.begin(); it != atlas->_glyphs.end();) {
        bool onPage = it->second.page >= 0 && static_cast<size_t>(it->second.page) < atlas->_pages.size();
        // Erasing invalidates the iterator, so the loop continues from the one that erase returns.
        it = onPage ? std::next(it) : atlas->_glyphs.erase(it);
    }
    return atlas;
}

FontAtlas* FontAtlas::createWithTTF(const std::string& fontFile, int pixelSize, int outline) {
    if (pixelSize <= 0 || !ensureTtf()) return nullptr;
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    TTF_Font* font = full.empty() ? nullptr : TTF_OpenFont(full.c_str(), pixelSize);
    if (!font) {
        log("FontAtlas: cannot open font %s", fontFile.c_str());
        return nullptr;
    }
    auto* atlas = new (std::nothrow) FontAtlas();
    if (!atlas) {
        // The atlas that would own the font does not exist, so the font is closed here.
        TTF_CloseFont(font);
        return nullptr;
    }
    atlas->autorelease();
    // From here on the destructor closes the font.
    atlas->_font = font;
    atlas->_outline = outline;
    // The outline is a setting of the open font, so each outline width needs a font and atlas of
    // its own.
    if (outline > 0) TTF_SetFontOutline(font, outline);
    atlas->_lineHeight = static_cast<float>(TTF_FontLineSkip(font));
    atlas->_baseline = static_cast<float>(TTF_FontAscent(font));
    return atlas;
}

// The pointer stays valid while the atlas lives: entries of an unordered_map do not move when it
// grows, and none are erased after creation.
const FontGlyph* FontAtlas::glyph(char32_t code) {
    auto it = _glyphs.find(code);
    if (it != _glyphs.end()) return &it->second;
    return _font ? renderGlyph(code) : nullptr;
}

// TrueType fonts are asked for each pair; BMFont pairs come from the table, where a missing pair
// counts as 0.
float FontAtlas::kerning(char32_t first, char32_t second) const {
    if (_font) {
        int amount = TTF_GetFontKerningSizeGlyphs32(_font, first, second);
        return static_cast<float>(amount);
    }
    auto it = _kernings.find(kerningKey(first, second));
    return it == _kernings.end() ? 0 : it->second;
}

bool FontAtlas::addPage() {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kPageSize, kPageSize, 32, SDL_PIXELFORMAT_RGBA32);
    Texture2D* page = Texture2D::createWithSurface(surface, "font atlas page");
    if (!page) return false;
    // Transparent white rather than transparent black, so that smoothing at a glyph's edge does
    // not mix in a dark fringe.
    SDL_FillRect(page->getSurface(), nullptr, SDL_MapRGBA(page->getSurface()->format, 255, 255, 255, 0));
    _pages.pushBack(page);
    // The cursor describes the newest page only; space left on earlier pages is not used again.
    _cursorX = _cursorY = _rowHeight = 0;
    return true;
}

// Rasterises one character and packs it into the last page, left to right in rows as high as their
// tallest glyph. The entry is stored in the glyph map, so a character is rendered once per atlas.
const FontGlyph* FontAtlas::renderGlyph(char32_t code) {
    if (_unavailable.count(code)) return nullptr;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (!TTF_GlyphIsProvided32(_font, code) ||
        TTF_GlyphMetrics32(_font, code, &minX, &maxX, &minY, &maxY, &advance) != 0) {
        // Remembered so that repeated text does not ask the font again for a character it lacks.
        _unavailable[code] = true;
        return nullptr;
    }
    FontGlyph g;
    g.xAdvance = static_cast<float>(advance);
    // An outline widens the picture on each side, so the quad starts that much earlier: an outline
    // of 2 gives offsets of -2.
    g.xOffset = g.yOffset = static_cast<float>(-_outline);
    // Spaces, tabs, the ideographic space and the no-break space only move the pen, so they get an
    // advance and an empty rectangle.
    bool ink = code != U' ' && code != U'\t' && code != 0x3000 && code != 0xA0;
    SDL_Surface* picture =
        ink ? TTF_RenderGlyph32_Blended(_font, code, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (picture && picture->w > 0 && picture->h > 0) {
        int w = picture->w + kGlyphPadding, h = picture->h + kGlyphPadding;
        // A glyph larger than a page (absurd sizes) keeps its advance but shows nothing.
        if (w <= kPageSize && h <= kPageSize) {
            // With the cursor at 500, a glyph 20 pixels wide needs 21 with padding; 521 is past
            // 512, so it starts the next row.
            if (!_pages.empty() && _cursorX + w > kPageSize) {
                _cursorX = 0;
                _cursorY += _rowHeight;
                _rowHeight = 0;
            }
            // A new page resets the cursor, so the target rectangle must be computed after this.
            if (_pages.empty() || _cursorY + h > kPageSize) addPage();
            if (!_pages.empty()) {
                Texture2D* page = _pages.back();
                SDL_Rect target{_cursorX, _cursorY, picture->w, picture->h};
                // Copies the pixels with their alpha as they are instead of blending them into the
                // page.
                SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(picture, nullptr, page->getSurface(), &target);
                page->markSurfaceChanged();
                g.rect = Rect(static_cast<float>(_cursorX), static_cast<float>(_cursorY),
                              static_cast<float>(picture->w), static_cast<float>(picture->h));
                g.page = static_cast<int>(_pages.size()) - 1;
                _cursorX += w;
                _rowHeight = std::max(_rowHeight, h);
            }
        }
    }
    if (picture) SDL_FreeSurface(picture);
    // Stored even when no picture was placed, so the advance is found next time. The returned
    // address is that of the map entry, not of the local copy.
    return &(_glyphs[code] = g);
}

// ---- cache ----

namespace {
Map<std::string, FontAtlas*>& atlases() {
    static Map<std::string, FontAtlas*> s_atlases;
    return s_atlases;
}
}  // namespace

// The key uses the resolved path, so different spellings of one file share an atlas. Failures are
// not stored, and a later call tries again.
FontAtlas* FontAtlasCache::getBMFont(const std::string& fntFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    std::string key = "fnt:" + (full.empty() ? fntFile : full);
    if (FontAtlas* known = atlases().at(key)) return known;
    FontAtlas* atlas = FontAtlas::createWithBMFont(fntFile);
    if (atlas) atlases().insert(key, atlas);
    return atlas;
}

FontAtlas* FontAtlasCache::getTTF(const std::string& fontFile, int pixelSize, int outline) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    // A key looks like "ttf:/fonts/a.ttf:24:2" for size 24 and outline 2.
    std::string key = "ttf:" + (full.empty() ? fontFile : full) + ":" + std::to_string(pixelSize) + ":" +
                      std::to_string(outline);
    if (FontAtlas* known = atlases().at(key)) return known;
    FontAtlas* atlas = FontAtlas::createWithTTF(fontFile, pixelSize, outline);
    if (atlas) atlases().insert(key, atlas);
    return atlas;
}

// Labels that still hold an atlas keep it through their own reference; later requests build new
// ones.
void FontAtlasCache::purge() {
    atlases().clear();
}

// ---- names and text ----

namespace {
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
struct SystemFont {
    const char* name;
    const char* file;
};
constexpr SystemFont kSystemFonts[] = {
    {"Droid Sans", "DejaVuSans.ttf"},
    {"Droid Sans Bold", "DejaVuSans-Bold.ttf"},
    {"Droid Sans Mono", "DejaVuSansMono.ttf"},
    {"Droid Serif", "DejaVuSerif.ttf"},
    {"Helvetica", "DejaVuSans.ttf"},
    {"Helvetica-Bold", "DejaVuSans-Bold.ttf"},
    {"Arial", "DejaVuSans.ttf"},
    {"Arial-BoldMT", "DejaVuSans-Bold.ttf"},
    {"Marker Felt", "DejaVuSans.ttf"},
};
constexpr const char* kDefaultSystemFont = "DejaVuSans.ttf";
}  // namespace

// Tries a shipped ".ttf" file, then an exact, case-sensitive match in the table, then the default.
// The installed path is returned without checking that the file exists.
std::string systemFontPath(const std::string& fontName) {
    // A font file the game ships wins over the installed ones.
    if (fontName.size() > 4 && fontName.compare(fontName.size() - 4, 4, ".ttf") == 0) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (!full.empty()) return full;
    }
    for (const SystemFont& font : kSystemFonts)
        if (fontName == font.name) return std::string(kFontDir) + font.file;
    return std::string(kFontDir) + kDefaultSystemFont;
}

// The lead byte tells how many continuation bytes follow, and each adds six bits. The bytes C3 A9
// need one: C3 leaves 3, and (3 << 6) | 0x29 gives 0xE9. A rejected sequence costs one byte and
// one U+FFFD, and decoding resumes at the next byte.
std::u32string utf8ToCodepoints(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        int extra = byte < 0x80           ? 0
                    : (byte >> 5) == 0x6  ? 1
                    : (byte >> 4) == 0xE  ? 2
                    : (byte >> 3) == 0x1E ? 3
                                          : -1;
        // Catches stray continuation bytes and sequences cut off by the end of the text before the
        // loop below reads past it.
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= text.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Surrogate halves and values above U+10FFFF are not characters, even when their bytes are
        // well formed.
        if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace engine
