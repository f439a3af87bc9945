#pragma once

#include <vector>

namespace assetgen {

struct PackedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PackedAtlas {
    int width = 0;
    int height = 0;
    std::vector<PackedRect> rects;  // in the order of the sizes given
};

// Shelf packing: tallest first (ties keep the given order), rows left to right, `padding` clear pixels around
// every rectangle. The width is the smallest power of two that holds the widest rectangle and keeps the atlas
// roughly square; the height is what the rows need. Same input, same layout.
PackedAtlas packAtlas(const std::vector<PackedRect>& sizes, int padding);

}  // namespace assetgen
