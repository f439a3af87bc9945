#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

struct _TTF_Font;

namespace engine {

class Texture2D;

// Where one character's picture sits in the atlas and how it moves the pen (pixels, y down from the
// line's top, as BMFont writes them).
struct FontGlyph {
    Rect rect;  // in the page texture; empty for characters without ink (space)
    float xOffset = 0;
    float yOffset = 0;
    float xAdvance = 0;
    int page = 0;
};

// The glyph pictures of one font at one size: BMFont pages loaded from a ".fnt" file, or a TrueType font
// rendered into pages on demand. Labels share atlases through FontAtlasCache.
class FontAtlas : public Ref {
public:
    ~FontAtlas() override;

    // Null for a character the font cannot show.
    const FontGlyph* glyph(char32_t code);
    float kerning(char32_t first, char32_t second) const;
    float getLineHeight() const { return _lineHeight; }
    float getBaseline() const { return _baseline; }
    Texture2D* getPage(int index) const { return _pages.at(static_cast<size_t>(index)); }
    size_t getPageCount() const { return _pages.size(); }
    // Glyphs are white pictures to be coloured (TrueType) rather than pictures with their own colours.
    bool isTintable() const { return _font != nullptr; }

    // A ".fnt" file in the BMFont text form; null, with a log line, when it or its pages cannot be read.
    static FontAtlas* createWithBMFont(const std::string& fntFile);
    // A TrueType file found through FileUtils (or an absolute path) at a pixel size, with an optional outline
    // width that thickens every glyph (for outline passes).
    static FontAtlas* createWithTTF(const std::string& fontFile, int pixelSize, int outline = 0);

    // Parses the text of a ".fnt" file; pages are looked up beside fntPath. Exposed for fuzzing and tests.
    static FontAtlas* createWithBMFontText(const std::string& text, const std::string& fntPath);

private:
    FontAtlas() = default;
    const FontGlyph* renderGlyph(char32_t code);
    bool addPage();

    std::unordered_map<char32_t, FontGlyph> _glyphs;
    std::map<uint64_t, float> _kernings;
    Vector<Texture2D*> _pages;
    float _lineHeight = 0;
    float _baseline = 0;

    // TrueType only: the open font and the packing cursor on the last page.
    ::_TTF_Font* _font = nullptr;
    int _outline = 0;
    int _cursorX = 0, _cursorY = 0, _rowHeight = 0;
    std::unordered_map<char32_t, bool> _unavailable;
};

// Atlases by font file, size and outline, kept for the process; cleared by purge (tests, memory warnings).
class FontAtlasCache {
public:
    static FontAtlas* getBMFont(const std::string& fntFile);
    static FontAtlas* getTTF(const std::string& fontFile, int pixelSize, int outline = 0);
    static void purge();
};

// The installed font file for a system font name: "Droid Sans" and unknown names give DejaVu Sans.
std::string systemFontPath(const std::string& fontName);

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string utf8ToCodepoints(const std::string& text);

}  // namespace engine
