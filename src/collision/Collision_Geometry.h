// Point and rectangle tests against rectangles, triangles and circles, in single precision as
// the builtins read their arguments. The rectangle tests answer 0 (apart), 1 (wholly inside) or
// 2 (partly inside).
#pragma once
#include <cstdint>

struct GeometryPoint {
    float x, y;
};

// Edges included; the corners are taken as given, not reordered.
bool Geometry_PointInRectangle(GeometryPoint p, GeometryPoint corner1, GeometryPoint corner2);
// By barycentric coordinates u, v: inside when both are at least 0 and their sum below 1, so the
// edges from p1 count and the edge p2-p3 does not. A flat triangle contains nothing.
bool Geometry_PointInTriangle(GeometryPoint p, GeometryPoint p1, GeometryPoint p2, GeometryPoint p3);
bool Geometry_PointInCircle(GeometryPoint p, GeometryPoint centre, float radius);
// By the corners of the rectangle only: a triangle inside a rectangle that holds none of its
// corners answers 0.
int32_t Geometry_RectangleInTriangle(GeometryPoint corner1, GeometryPoint corner2, GeometryPoint p1, GeometryPoint p2,
                                     GeometryPoint p3);
// Both rectangles reordered per axis; touching edges count as sharing a point.
int32_t Geometry_RectangleInRectangle(GeometryPoint source1, GeometryPoint source2, GeometryPoint dest1,
                                      GeometryPoint dest2);
// The rectangle taken as given (corner1 the smaller on both axes).
int32_t Geometry_RectangleInCircle(GeometryPoint corner1, GeometryPoint corner2, GeometryPoint centre, float radius);
