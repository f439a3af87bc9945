/*
 * Lays rectangles out in rows on one atlas: chooseWidth fixes the width from the total area, then
 * packAtlas places them from tallest to lowest and lets the height grow.
 */
#include "tools/assetgen/AtlasPacker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace assetgen {

namespace {

int nextPowerOfTwo(int value) {
    int power = 1;
    while (power < value) power *= 2;
    return power;
}

int chooseWidth(const std::vector<PackedRect>& sizes, int padding) {
    long long area = 0;
    int widest = 1;
    for (const auto& size : sizes) {
        area += static_cast<long long>(size.width + padding) * (size.height + padding);
        widest = std::max(widest, size.width + 2 * padding);
    }
    int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))));
    int width = nextPowerOfTwo(std::max(square, 1));
    // The widest rectangle with its margins has the last word, even over the 4096 limit: 300 by 10
    // with padding 2 gives 64 from the area but 304 here.
    return std::max(std::min(width, 4096), widest);
}

}  // namespace

PackedAtlas packAtlas(const std::vector<PackedRect>& sizes, int padding) {
    PackedAtlas atlas;
    atlas.rects = sizes;
    atlas.width = chooseWidth(sizes, padding);
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sizes[a].height > sizes[b].height; });
    int x = padding;
    int y = padding;
    int rowHeight = 0;
    for (size_t index : order) {
        PackedRect& rect = atlas.rects[index];
        // Two rectangles of 100 by 50 with padding 2 get a width of 128; the second would end at
        // 206, so it moves to y = 54. The second test keeps a new row from being skipped while
        // still empty.
        if (x + rect.width + padding > atlas.width && x > padding) {
            y += rowHeight + padding;
            x = padding;
            rowHeight = 0;
        }
        rect.x = x;
        rect.y = y;
        x += rect.width + padding;
        rowHeight = std::max(rowHeight, rect.height);
    }
    atlas.height = std::max(1, y + rowHeight + padding);
    return atlas;
}

}  // namespace assetgen
