/*
 * Answers point and rectangle tests by arithmetic on the values passed in, with no state kept
 * between calls. The rectangle tests against a triangle and a circle put the four corners through
 * the matching point test and turn the number of hits into an answer. The circle test first finds
 * the nearest point of the rectangle, because corners alone can miss an overlap. Rectangle against
 * rectangle compares ordered edges instead.
 */
#include "collision/Collision_Geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

float Dot(GeometryPoint a, GeometryPoint b) { return a.x * b.x + a.y * b.y; }

GeometryPoint Minus(GeometryPoint a, GeometryPoint b) { return {a.x - b.x, a.y - b.y}; }

// 0 when no corner passes the test, 1 when all four do, else 2.
template <typename Test>
int32_t CornersInside(GeometryPoint corner1, GeometryPoint corner2, Test&& inside) {
    // Built from two opposite corners, so their order does not matter here.
    const GeometryPoint corners[] = {corner1, {corner2.x, corner1.y}, corner2, {corner1.x, corner2.y}};
    const auto count = std::count_if(std::begin(corners), std::end(corners), inside);
    return count == 0 ? 0 : (count == 4 ? 1 : 2);
}

}  // namespace

bool Geometry_PointInRectangle(GeometryPoint p, GeometryPoint corner1, GeometryPoint corner2) {
    // Swapped corners leave no value that passes both comparisons on an axis, so the answer is
    // false.
    return corner1.x <= p.x && p.x <= corner2.x && corner1.y <= p.y && p.y <= corner2.y;
}

bool Geometry_PointInTriangle(GeometryPoint p, GeometryPoint p1, GeometryPoint p2, GeometryPoint p3) {
    const GeometryPoint a = Minus(p2, p1);
    const GeometryPoint b = Minus(p3, p1);
    const GeometryPoint q = Minus(p, p1);
    const float aa = Dot(a, a);
    const float bb = Dot(b, b);
    const float ab = Dot(a, b);
    const float qa = Dot(q, a);
    const float qb = Dot(q, b);
    // A flat triangle (D = 0) would give infinite or undefined u and v, which fail the tests
    // anyway; it is answered before the division.
    const float d = aa * bb - ab * ab;
    if (d == 0) return false;
    // With p1 (0,0), p2 (4,0), p3 (0,4) and p (1,1), d is 256 and u and v are both 0.25: inside.
    // At (2,2) they sum to 1: outside.
    const float u = (aa * qb - qa * ab) / d;
    const float v = (qa * bb - qb * ab) / d;
    return u >= 0 && v >= 0 && u + v < 1;
}

bool Geometry_PointInCircle(GeometryPoint p, GeometryPoint centre, float radius) {
    const GeometryPoint d = Minus(p, centre);
    return std::sqrt(Dot(d, d)) <= radius;
}

int32_t Geometry_RectangleInTriangle(GeometryPoint corner1, GeometryPoint corner2, GeometryPoint p1, GeometryPoint p2,
                                     GeometryPoint p3) {
    return CornersInside(corner1, corner2,
                         [&](GeometryPoint corner) { return Geometry_PointInTriangle(corner, p1, p2, p3); });
}

int32_t Geometry_RectangleInRectangle(GeometryPoint source1, GeometryPoint source2, GeometryPoint dest1,
                                      GeometryPoint dest2) {
    const float sl = std::min(source1.x, source2.x), sr = std::max(source1.x, source2.x);
    const float st = std::min(source1.y, source2.y), sb = std::max(source1.y, source2.y);
    const float dl = std::min(dest1.x, dest2.x), dr = std::max(dest1.x, dest2.x);
    const float dt = std::min(dest1.y, dest2.y), db = std::max(dest1.y, dest2.y);
    // Tested before the overlap, which a source wholly inside would pass too.
    if (sl >= dl && sr <= dr && st >= dt && sb <= db) return 1;
    return (sl <= dr && sr >= dl && st <= db && sb >= dt) ? 2 : 0;
}

int32_t Geometry_RectangleInCircle(GeometryPoint corner1, GeometryPoint corner2, GeometryPoint centre, float radius) {
    // Clamped by hand: a rectangle given the wrong way round must not reach std::clamp's
    // precondition.
    const float nearX = centre.x < corner1.x ? corner1.x : (centre.x > corner2.x ? corner2.x : centre.x);
    const float nearY = centre.y < corner1.y ? corner1.y : (centre.y > corner2.y ? corner2.y : centre.y);
    if (!Geometry_PointInCircle({nearX, nearY}, centre, radius)) return 0;
    // A circle can cross an edge without reaching a corner: for a rectangle 0 to 10 on both axes,
    // centre (15,5) and radius 6, the nearest point (10,5) is inside but no corner is. The 0 from
    // the corners therefore becomes 2.
    return CornersInside(corner1, corner2,
                         [&](GeometryPoint corner) { return Geometry_PointInCircle(corner, centre, radius); }) == 1
               ? 1
               : 2;
}
