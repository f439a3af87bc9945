/*
 * Works out overlaps, covers and transformed bounds of rectangles from their edges, and combines,
 * inverts and builds affine transforms. Results are new values; the operands stay unchanged.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

Rect Rect::intersection(const Rect& r) const {
    float minX = std::max(getMinX(), r.getMinX());
    float minY = std::max(getMinY(), r.getMinY());
    float maxX = std::min(getMaxX(), r.getMaxX());
    float maxY = std::min(getMaxY(), r.getMaxY());
    // Strictly less, so touching edges still meet: (0,0,10,10) and (10,0,10,10) give (10,0,0,10),
    // not ZERO.
    if (maxX < minX || maxY < minY) return Rect::ZERO;
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect AffineTransform::apply(const Rect& r) const {
    // All four corners are needed, since a rotation can make any of them the extreme one.
    Vec2 corners[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                       apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    return {a * o.a + c * o.b,          b * o.a + d * o.b,          a * o.c + c * o.d,
            b * o.c + d * o.d,          a * o.tx + c * o.ty + tx,   b * o.tx + d * o.ty + ty};
}

AffineTransform AffineTransform::invert() const {
    float det = a * d - b * c;
    // A zero determinant, as from a scale by 0, has no inverse; the caller gets the identity and
    // no sign of the failure.
    if (det == 0) return IDENTITY;
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

AffineTransform AffineTransform::rotation(float degrees) {
    // Negated because with y up the matrix turns anticlockwise for positive angles: 90 degrees
    // takes (1,0) to about (0,-1).
    float radians = -degrees * 3.14159265358979f / 180.0f;
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

}  // namespace engine
