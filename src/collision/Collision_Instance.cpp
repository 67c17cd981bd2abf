// How one instance is tested against a point, a rectangle, an ellipse, a segment and another
// instance: the box decides first, then, where asked and where the collision sprite has per-pixel
// masks, the mask (or the skeleton's attachments).
#include <algorithm>
#include <cmath>
#include <utility>

#include "assets/Asset_Services.h"
#include "core/Options_Game.h"
#include "core/Profiler_Core.h"
#include "instance/Collision_RTree.h"
#include "instance/Collision_Support.h"
#include "instance/Instance_Core.h"

namespace {

// A plain function with the signature that PoseOf takes, so it can stand in for Collision_Round.
int32_t Truncate(double v) { return Value_RealToInt32(v); }

// Copies the box as it stands, so the box must be refreshed first. `place` turns the position into
// whole pixels; both poses of a pair test need the same one, or the masks could shift by a pixel
// against each other.
SpritePose PoseOf(const CInstance& instance, int32_t (*place)(double)) {
    return {Value_RealToInt32(instance.image_index),
            instance.bbox_left,
            instance.bbox_top,
            instance.bbox_right,
            instance.bbox_bottom,
            place(instance.x),
            place(instance.y),
            instance.image_xscale,
            instance.image_yscale,
            instance.image_angle};
}

// Keeps the fractional position and holds no box, so it can also be used to ask the skeleton for
// its box.
SkeletonPose SkeletonPoseOf(const CInstance& instance) {
    return {Value_RealToInt32(instance.image_index), instance.x, instance.y, instance.image_xscale,
            instance.image_yscale, instance.image_angle};
}

// The box meets the ordered rectangle; box edges are whole pixels, so the right and bottom edges
// reach to the next integer.
bool BoxMeets(const CInstance& instance, double minX, double minY, double maxX, double maxY) {
    // A box from 10 to 20 holds 20.9 but not 21, and 10 but not 9.9. The edge becomes a double
    // before 1 is added, so the largest integer cannot overflow.
    return minX < double(instance.bbox_right) + 1 && maxX >= double(instance.bbox_left) &&
           minY < double(instance.bbox_bottom) + 1 && maxY >= double(instance.bbox_top);
}

bool BoxesOverlap(const CInstance& a, const CInstance& b) {
    // Boxes 0 to 10 and 10 to 20 share pixel 10 and overlap; 0 to 9 and 10 to 20 do not. The sums
    // are 64-bit so that adding 1 cannot overflow.
    return int64_t(b.bbox_left) < int64_t(a.bbox_right) + 1 && int64_t(a.bbox_left) < int64_t(b.bbox_right) + 1 &&
           int64_t(b.bbox_top) < int64_t(a.bbox_bottom) + 1 && int64_t(a.bbox_top) < int64_t(b.bbox_bottom) + 1;
}

}  // namespace

bool Instance_InRoomLists(const CInstance& instance) { return !instance.m_objectNodes.empty(); }

// Brings the box up to date before a test reads it. A skeleton is asked for its box on each call,
// whatever bbox_dirty says; without a skeleton, or when it gives no box, EnsureBoundingBox does
// the work.
void CInstance::RefreshCollisionBox() {
    int32_t box[4];
    if (m_pSkeleton && m_pSkeleton->GetBoundingBox(SkeletonPoseOf(*this), box)) {
        bbox_left = box[0];
        bbox_top = box[1];
        bbox_right = box[2];
        bbox_bottom = box[3];
        bbox_dirty = false;
        // Sends precise rectangle, ellipse and line tests on to the skeleton, since those read
        // this flag. The point test reads the sprite's own flag instead.
        precise_mask = true;
        return;
    }
    EnsureBoundingBox();
}

bool CInstance::CollisionPoint(double px, double py, bool precise) {
    RefreshCollisionBox();
    // The point goes in as a rectangle of no size, and most of the cost is avoided when the box
    // already rules it out.
    if (marked || !BoxMeets(*this, px, py, px, py)) return false;
    const CSprite* sprite = Instance_CollisionSprite(*this);
    // A point needs a collision sprite with frames even when only the box is asked for; the
    // rectangle, ellipse and line tests ask for frames only once they need the mask.
    if (!sprite || sprite->m_numb <= 0) return false;
    if (!precise || !sprite->m_preciseCollision) return true;
    if (m_pSkeleton) return m_pSkeleton->CollidePoint(SkeletonPoseOf(*this), px, py);
    return sprite->CollidePoint(PoseOf(*this, Collision_Round), Collision_Round(px), Collision_Round(py));
}

bool CInstance::CollisionRectangle(double x1, double y1, double x2, double y2, bool precise) {
    RefreshCollisionBox();
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (marked || !BoxMeets(*this, minX, minY, maxX, maxY)) return false;
    if (!precise || !precise_mask) return true;
    // Comes before the mask test because the sprite is used below without a null check.
    if (!Instance_HasCollisionFrames(*this)) return false;
    if (m_pSkeleton) return m_pSkeleton->CollideRectangle(SkeletonPoseOf(*this), minX, minY, maxX, maxY);
    return Instance_CollisionSprite(*this)->CollideRectangle(PoseOf(*this, Collision_Round), Collision_Round(minX),
                                                             Collision_Round(minY), Collision_Round(maxX),
                                                             Collision_Round(maxY));
}

bool CInstance::CollisionEllipse(double x1, double y1, double x2, double y2, bool precise) {
    RefreshCollisionBox();
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (marked || !BoxMeets(*this, minX, minY, maxX, maxY)) return false;
    // An ellipse with no width or height in whole pixels is tested as a rectangle: x from 10.2 to
    // 10.4 rounds to 10 at both ends.
    if (Collision_Round(x1) == Collision_Round(x2) || Collision_Round(y1) == Collision_Round(y2))
        return CollisionRectangle(x1, y1, x2, y2, precise);
    const int32_t left = Collision_Round(minX), top = Collision_Round(minY);
    const int32_t right = Collision_Round(maxX), bottom = Collision_Round(maxY);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // The bounding rectangles meet, but the ellipse may still miss the box near a corner. If its
    // centre lies within the box's span on one axis, it reaches the box along that axis; otherwise
    // the box's nearest point is a corner. For an ellipse 0 to 10 and a box 9 to 20 on both axes,
    // corner (9,9) is about 5.66 from the centre, beyond the radius of 5, so they do not meet.
    const bool reaches = (cx >= bbox_left && cx <= bbox_right) || (cy >= bbox_top && cy <= bbox_bottom) ||
                         Ellipse_ContainsPoint(left, top, right, bottom, bbox_left, bbox_top) ||
                         Ellipse_ContainsPoint(left, top, right, bottom, bbox_left, bbox_bottom) ||
                         Ellipse_ContainsPoint(left, top, right, bottom, bbox_right, bbox_top) ||
                         Ellipse_ContainsPoint(left, top, right, bottom, bbox_right, bbox_bottom);
    if (!reaches) return false;
    if (!precise || !precise_mask) return true;
    if (!Instance_HasCollisionFrames(*this)) return false;
    if (m_pSkeleton) return m_pSkeleton->CollideEllipse(SkeletonPoseOf(*this), minX, minY, maxX, maxY);
    return Instance_CollisionSprite(*this)->CollideEllipse(PoseOf(*this, Collision_Round), left, top, right, bottom);
}

bool CInstance::CollisionLine(double x1, double y1, double x2, double y2, bool precise) {
    RefreshCollisionBox();
    // The same cut as the tree's segment search, which must never be stricter than this test.
    if (marked || !Segment_CutToBox(x1, y1, x2, y2, {bbox_left, bbox_top, bbox_right, bbox_bottom})) return false;
    if (!precise || !precise_mask) return true;
    if (!Instance_HasCollisionFrames(*this)) return false;
    if (m_pSkeleton) return m_pSkeleton->CollideLine(SkeletonPoseOf(*this), x1, y1, x2, y2);
    // The mask takes whole pixels, whereas the skeleton above takes the fractional ends.
    return Instance_CollisionSprite(*this)->CollideLine(PoseOf(*this, Collision_Round), Collision_Round(x1),
                                                        Collision_Round(y1), Collision_Round(x2), Collision_Round(y2));
}

bool CInstance::CollideWith(CInstance* other, bool precise) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_Collision_Instance);
    // Both marks are checked here because CollideSkeleton does not check them again.
    if (other == this || marked || other->marked) return false;
    if (m_pSkeleton) return CollideSkeleton(other, precise);
    // The roles are swapped so that the side with the skeleton runs the test; when both have one,
    // this instance leads.
    if (other->m_pSkeleton) return other->CollideSkeleton(this, precise);
    RefreshCollisionBox();
    other->RefreshCollisionBox();
    if (!BoxesOverlap(*this, *other)) return false;
    // Both sides need frames even when the boxes alone would decide.
    if (!Instance_HasCollisionFrames(*this) || !Instance_HasCollisionFrames(*other)) return false;
    const CSprite* mine = Instance_CollisionSprite(*this);
    const CSprite* theirs = Instance_CollisionSprite(*other);
    // One precise sprite is enough to go on to the masks.
    if (!precise || (!mine->m_preciseCollision && !theirs->m_preciseCollision)) return true;
    // The tree keeps whole-pixel boxes by truncation, and places the masks the same way.
    int32_t (*place)(double) = Option_CollisionTree() ? Truncate : Collision_Round;
    // The choice matters for fractional positions: 10.6 is placed at 10 by truncation and at 11 by
    // rounding.
    return mine->PreciseCollision(PoseOf(*this, place), *theirs, PoseOf(*other, place));
}

// Called on the instance that has the skeleton, after CollideWith has ruled out the same instance
// and marked ones. Frames are required of the other side only.
bool CInstance::CollideSkeleton(CInstance* other, bool precise) {
    RefreshCollisionBox();
    other->RefreshCollisionBox();
    if (!BoxesOverlap(*this, *other) || !Instance_HasCollisionFrames(*other)) return false;
    if (!precise) return true;
    const CSprite* own = Sprite_Get(sprite_index);
    const CSprite* theirs = Instance_CollisionSprite(*other);
    // The own sprite may be missing, hence the null check; the other sprite's flag then decides
    // alone whether the overlapping boxes are enough.
    if (!(own && own->m_preciseCollision) && !theirs->m_preciseCollision) return true;
    if (other->m_pSkeleton)
        return m_pSkeleton->CollideInstance(SkeletonPoseOf(*this), *other->m_pSkeleton, SkeletonPoseOf(*other));
    return m_pSkeleton->CollideSprite(SkeletonPoseOf(*this), *theirs, PoseOf(*other, Collision_Round));
}
