#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

class Canvas;
struct Picture;
struct ArtRow;

using DrawArt = void (*)(Canvas&, const ArtRow&, const Picture&);

// How one kind of picture is drawn: the first row whose pattern matches the name ("*" is any text) wins.
struct ArtRow {
    const char* pattern;
    const char* group;  // the heading of the contact sheet
    DrawArt draw;
    int variant = 0;      // what the drawing means by it: a glyph, an icon, a role
    uint32_t colour = 0;  // 0xRRGGBB, or 0 for the drawing's own
    const char* text = nullptr;
};

// The row for a picture: card pictures (they carry a family) are portraits, everything else by name; a
// name no row knows gets a plain plate.
const ArtRow& artFor(const Picture& picture);

// The decimal numbers in a name, in order: "f_03_02.png" gives {3, 2}.
std::vector<int> numbersIn(const std::string& name);
// The n-th number of the name, or `fallback`.
int numberAt(const Picture& picture, size_t index, int fallback);

bool matchesPattern(const std::string& name, const char* pattern);

}  // namespace assetgen
