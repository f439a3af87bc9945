/*
 * Turns the card kinds into picture entries on the manifest's sheets, ready for drawing. The kinds
 * are first reduced to one representative per picture base, held in a sorted map so that the
 * dealing order doesn't depend on the input order. Each cards line then walks that map, finds the
 * sheet whose turn it is and appends one frame per suffix.
 */
#include "tools/assetgen/CardCatalogue.h"

#include <cstdlib>
#include <map>

#include "tools/assetgen/Manifest.h"

namespace assetgen {

namespace {

// Reads "#" and six hex digits; rgb may already be overwritten when the result is false, so
// callers must go by the result.
bool parseColour(const std::string& text, uint32_t& rgb) {
    if (text.size() != 7 || text[0] != '#') return false;
    char* end = nullptr;
    std::string hex = text.substr(1);
    rgb = static_cast<uint32_t>(std::strtoul(hex.c_str(), &end, 16));
    return end && *end == '\0';
}

}  // namespace

void addCardFrames(Manifest& manifest, const std::vector<gamedata::CardKind>& kinds) {
    // Ids 1203 and 1201 both map to 1200, and 1201 stays. The pointers lead into kinds.
    std::map<int, const gamedata::CardKind*> families;  // picture base -> the family's lowest id
    for (const auto& kind : kinds) {
        auto [it, inserted] = families.emplace(pictureBase(kind.dragonId), &kind);
        if (!inserted && kind.dragonId < it->second->dragonId) it->second = &kind;
    }
    for (const auto& cards : manifest.cardSheets) {
        int sheetCount = cards.last - cards.first + 1;
        int index = 0;
        for (const auto& [base, kind] : families) {
            Sheet* sheet = nullptr;
            std::string sheetName = expandFamily(cards.pattern, cards.first + index % sheetCount);
            for (auto& candidate : manifest.sheets) {
                if (candidate.name == sheetName) sheet = &candidate;
            }
            // Counted before the check, so a missing sheet uses up its turn and later families
            // keep theirs. With sheets 1 to 3, the fourth family has index 3 and returns to sheet
            // 1.
            ++index;
            if (!sheet) continue;
            for (size_t i = 0; i < cards.suffixes.size(); ++i) {
                Picture picture;
                picture.name = std::to_string(base) + cards.suffixes[i];
                // Base 1200 gives family 120, the number that seeds the creature's build.
                picture.family = base / 10;
                picture.evolved = i > 0;
                picture.width = cards.width;
                picture.height = cards.height;
                picture.caption = kind->name;
                picture.hasColour = parseColour(kind->colour, picture.rgb);
                picture.line = cards.line;
                sheet->frames.push_back(picture);
            }
        }
    }
}

}  // namespace assetgen
