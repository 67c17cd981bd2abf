// Collisions of a posed skeleton: its bounding-box attachments against points, segments,
// rectangles (by their edges), ellipses and sprite masks (pixel by pixel over the boxes'
// overlap), and another skeleton's polygons (by their edges).
#include <algorithm>
#include <cmath>

#include "assets/Skeleton_BackEnd.h"
#include "assets/Skeleton_Instance.h"
#include "assets/Sprite_Resource.h"
#include "core/Value_Convert.h"

namespace {

// Needs a plug-in in use: with the absent back end Skeleton_Api returns null.
const QxSkeletonPlugin& Api() { return *Skeleton_Api(); }

struct ScanArea {
    int32_t left, top, right, bottom;
};

// The pixels of a box {left, top, right, bottom} that the bounds' box covers, limits truncated.
ScanArea Overlap(const float bounds[4], double left, double top, double right, double bottom) {
    // Takes the larger start and the smaller end: bounds 10 to 20 against a box 15 to 30 scan 15
    // to 20, while a box 25 to 30 gives 25 to 20, an empty area.
    return {Value_RealToInt32(std::max(double(bounds[0]), left)), Value_RealToInt32(std::max(double(bounds[1]), top)),
            Value_RealToInt32(std::min(right, double(bounds[2]))),
            Value_RealToInt32(std::min(bottom, double(bounds[3])))};
}

// The first pixel of the area that `counts` accepts and the bounds contain.
template <typename Counts>
bool AnyPixel(const QxBounds* bounds, const ScanArea& area, Counts counts) {
    // Both limits are included. `counts` runs first, so the plug-in is asked only about pixels
    // that passed it.
    for (int32_t i = area.left; i <= area.right; ++i)
        for (int32_t j = area.top; j <= area.bottom; ++j)
            if (counts(i, j) && Api().bounds_contains_point(bounds, float(i), float(j))) return true;
    return false;
}

}  // namespace

bool CSkeletonInstance::GetBoundingBox(const SkeletonPose& pose, int32_t box[4]) {
    if (Api().bounds_polygon_count(m_bounds) == 0) return false;
    Pose(pose);
    float b[4];
    Api().bounds_box(m_bounds, b);
    for (int32_t i = 0; i < 4; ++i) box[i] = Value_RealToInt32(double(b[i]) + 0.5);
    return true;
}

bool CSkeletonInstance::CollidePoint(const SkeletonPose& pose, double px, double py) {
    // The pose is applied before the query, so the answer belongs to it and not to the pose an
    // earlier call left.
    Pose(pose);
    return Api().bounds_contains_point(m_bounds, float(px), float(py)) != nullptr;
}

bool CSkeletonInstance::CollideLine(const SkeletonPose& pose, double x1, double y1, double x2, double y2) {
    Pose(pose);
    return Api().bounds_intersects_segment(m_bounds, float(x1), float(y1), float(x2), float(y2)) != nullptr;
}

// Only edges count: a rectangle wholly inside a polygon crosses none of them.
bool CSkeletonInstance::CollideRectangle(const SkeletonPose& pose, double x1, double y1, double x2, double y2) {
    Pose(pose);
    // The diagonal comes first, then the four sides. For a rectangle from 0,0 to 10,10, a small
    // polygon around 5,5 touches no side but is still met by the diagonal.
    const double segments[5][4] = {
        {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    for (const auto& s : segments)
        if (Api().bounds_intersects_segment(m_bounds, float(s[0]), float(s[1]), float(s[2]), float(s[3])))
            return true;
    return false;
}

bool CSkeletonInstance::CollideInstance(const SkeletonPose& pose, CSkeletonInstance& other,
                                        const SkeletonPose& otherPose) {
    Pose(pose);
    other.Pose(otherPose);
    const QxSkeletonPlugin& api = Api();
    for (int32_t polygon = 0; polygon < api.bounds_polygon_count(other.m_bounds); ++polygon) {
        const float* xy = nullptr;
        // `xy` holds x and y in turn, so point i starts at 2 * i.
        const int32_t count = api.bounds_polygon(other.m_bounds, polygon, &xy);
        for (int32_t i = 0; i < count; ++i) {
            // Joins the last point back to the first: with 4 points, 3 is followed by 0.
            const int32_t next = (i + 1) % count;
            if (api.bounds_intersects_segment(m_bounds, xy[2 * i], xy[2 * i + 1], xy[2 * next], xy[2 * next + 1]))
                return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideEllipse(const SkeletonPose& pose, double x1, double y1, double x2, double y2) {
    Pose(pose);
    float b[4];
    Api().bounds_box(m_bounds, b);
    const int32_t left = Value_RealToInt32(x1), top = Value_RealToInt32(y1);
    const int32_t right = Value_RealToInt32(x2), bottom = Value_RealToInt32(y2);
    // Whole-number halves: limits 0 and 11 give centre 5 and radius 5, so the ellipse reaches from
    // pixel 0 to pixel 10.
    const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
    const int32_t rx = (right - left) / 2, ry = (bottom - top) / 2;
    const double bw = double(b[2]) - b[0], bh = double(b[3]) - b[1];
    float x, y;
    int32_t flipX, flipY;
    Api().skeleton_get_place(m_skeleton, &x, &y, &flipX, &flipY);
    // The skeleton's place measured from the box's left and top edges; it turns an offset from the
    // place into one from the box's corner.
    const double ox = double(x) - b[0], oy = double(y) - b[1];
    const bool plain = pose.xscale == 1 && pose.yscale == 1 && std::fabs(pose.angle) < 0.0001;
    const double r = -double(pose.angle) * M_PI / 180.0;
    return AnyPixel(m_bounds, Overlap(b, left, top, right, bottom), [&](int32_t i, int32_t j) {
        const double ex = double(i - cx) / rx, ey = double(j - cy) / ry;
        if (ex * ex + ey * ey > 1) return false;
        double px, py;
        // Without scale or rotation a whole-pixel subtraction is enough. Otherwise the pixel is
        // turned by the negated angle, divided by the scale and shifted by ox and oy.
        if (plain) {
            px = i - Value_RealToInt32(pose.x - ox - 0.5);
            py = j - Value_RealToInt32(pose.y - oy - 0.5);
        } else {
            px = std::floor((std::cos(r) * (i - pose.x) + std::sin(r) * (j - pose.y)) / pose.xscale + ox);
            py = std::floor((std::cos(r) * (j - pose.y) - std::sin(r) * (i - pose.x)) / pose.yscale + oy);
        }
        return px >= 0 && px < bw && py >= 0 && py < bh;
    });
}

bool CSkeletonInstance::CollideSprite(const SkeletonPose& pose, const CSprite& other, const SpritePose& otherPose) {
    Pose(pose);
    if (other.m_numb <= 0) return false;
    other.ExpandMasks();
    int32_t frame = otherPose.frame;
    if (other.MaskCount() > 0) {
        // The remainder keeps its sign in C++, so a negative frame is lifted back into range: with
        // 4 masks, 9 becomes 1 and -1 becomes 3.
        frame %= other.MaskCount();
        if (frame < 0) frame += other.MaskCount();
    }
    // With a null mask, every pixel inside the sprite's width and height counts.
    const std::vector<uint8_t>* mask = other.MasksReady() ? other.FrameMask(frame) : nullptr;
    float b[4];
    Api().bounds_box(m_bounds, b);
    const double r = -double(otherPose.angle) * 0.017453292;
    const double sine = std::sin(r), cosine = std::cos(r);
    return AnyPixel(m_bounds, Overlap(b, otherPose.left, otherPose.top, otherPose.right, otherPose.bottom),
                    [&](int32_t i, int32_t j) {
                        // Takes a scanned pixel back to the sprite's own pixels. With angle 0,
                        // xscale 2, x 100 and origin 8, pixel 110 gives 10 / 2 + 8 = 13.
                        const int32_t mx = Value_RealToInt32(
                            (sine * (j - otherPose.y) + cosine * (i - otherPose.x)) / otherPose.xscale +
                            other.m_xOrigin);
                        const int32_t my = Value_RealToInt32(
                            (cosine * (j - otherPose.y) - sine * (i - otherPose.x)) / otherPose.yscale +
                            other.m_yOrigin);
                        if (mx < 0 || mx >= other.m_width || my < 0 || my >= other.m_height) return false;
                        // One byte per pixel, row after row: in a sprite 32 wide, column 3 of row
                        // 2 is byte 67. An index past the mask's end is a miss.
                        const size_t at = size_t(my) * size_t(other.m_width) + size_t(mx);
                        return !mask || (at < mask->size() && (*mask)[at] != 0);
                    });
}
