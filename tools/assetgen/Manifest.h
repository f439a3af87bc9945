#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

enum class Style { kSolid, kBorder, kVeil, kGlow, kBand };

struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    Style style = Style::kSolid;
    std::string caption;  // drawn under the name when not empty (card pictures carry the card's name)
    uint32_t rgb = 0;     // 0xRRGGBB; used instead of the name's colour when hasColour
    bool hasColour = false;
    int family = 0;        // a card picture: the family whose creature it shows (dragon_id / 10), else 0
    bool evolved = false;  // a card picture of the level-20 form
    int line = 0;
};

struct Sheet {
    std::string name;     // "common.plist"
    std::string texture;  // "common.png"
    std::vector<Picture> frames;
    int line = 0;
};

// A "cards" line: sheets that receive the pictures of the card catalogue.
struct CardSheets {
    std::string pattern;  // "dragon_%d.plist"
    int first = 0;
    int last = 0;
    int width = 0;
    int height = 0;
    std::vector<std::string> suffixes;  // "_0.png", "_1.png"
    int line = 0;
};

struct BitmapFont {
    std::string name;  // "fonts/ChunkFive_outline_25.fnt"
    std::string page;  // "fonts/ChunkFive_outline_25.png"
    int size = 0;
    bool bold = false;
    int outline = 0;
    int widthPercent =
        100;  // glyphs squeezed to this share of the face's width, to stand in for a narrower face
    int line = 0;
};

struct TrueTypeFont {
    std::string name;
    bool bold = false;
    int line = 0;
};

struct Particle {
    std::string name;
    std::vector<std::pair<std::string, std::string>> settings;  // expanded overrides, in line order
    int line = 0;
};

struct Sound {
    std::string name;
    double seconds = 0;
    int line = 0;
};

// A family as written in the manifest ("loading_%d.png" over 1..8), kept for matching format strings.
struct Family {
    std::string pattern;
    int first = 0;
    int last = 0;
};

struct Manifest {
    std::vector<Picture> images;
    std::vector<Sheet> sheets;
    std::vector<CardSheets> cardSheets;
    std::vector<BitmapFont> fonts;
    std::vector<TrueTypeFont> trueTypeFonts;
    std::vector<Particle> particles;
    std::vector<Sound> sounds;
    std::vector<Family> families;

    // Every name a scene may ask for: files of the pack, frame names, and the ".pvr.ccz" names of the sheets.
    std::set<std::string> assetNames() const;
    // Every file the generator writes, relative to the pack folder.
    std::vector<std::string> outputFiles() const;
    const Sheet* findSheet(const std::string& name) const;
};

struct ManifestResult {
    Manifest manifest;
    std::vector<std::string> errors;  // "manifest:LINE: message"; empty when the manifest is sound
    bool ok() const { return errors.empty(); }
};

ManifestResult parseManifest(const std::string& text);
// Structural checks that also cover what the card catalogue added: unique output files, known textures.
std::vector<std::string> validateManifest(const Manifest& manifest);

// "m_bg_0%d.jpg", 3 -> "m_bg_03.jpg"; handles %d and %0Nd.
std::string expandFamily(const std::string& pattern, int n);
bool hasConversion(const std::string& name);
std::string replaceExtension(const std::string& name, const std::string& extension);

}  // namespace assetgen
