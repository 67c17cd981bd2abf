// The bounding box and the coupling of speed and direction with hspeed and vspeed.
#include <algorithm>
#include <cmath>

#include "assets/Asset_Services.h"
#include "core/Math_Trig.h"
#include "core/Options_Game.h"
#include "core/Profiler_Core.h"
#include "core/Value_Convert.h"
#include "instance/Collision_Support.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_Core.h"

namespace {

// Values this close to a whole number are taken as that number, so that a direction of 90 gives
// an hspeed of exactly 0 rather than a cosine residue.
constexpr double kSnap = double(0.0001f);

// Only the result within the tolerance changes; any other value comes back as the same float, so
// fractional speeds and angles keep their precision.
float Snap(float v) {
    const double nearest = std::nearbyint(double(v));
    return std::fabs(double(v) - nearest) < kSnap ? float(nearest) : v;
}

// Box coordinates: to the nearest integer with ties to even, or truncated when the collision tree
// is in use.
int32_t BoxCoordinate(double v) {
    return Value_RealToInt32(Option_CollisionTree() ? v : std::nearbyint(v));
}

}  // namespace

const CSprite* Instance_CollisionSprite(const CInstance& instance) {
    // A non-negative mask_index wins even when it names no valid sprite: the result is then null,
    // with no fall back to sprite_index.
    const int32_t index = instance.mask_index >= 0 ? instance.mask_index : instance.sprite_index;
    return Sprite_IsValid(index) ? Sprite_Get(index) : nullptr;
}

bool Instance_HasCollisionFrames(const CInstance& instance) {
    const CSprite* sprite = Instance_CollisionSprite(instance);
    return sprite && sprite->m_numb > 0;
}

void CInstance::ComputeBoundingBox(bool updateTree) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_Compute_BoundingBox);
    // Taken before any edge is overwritten, because the collision tree is handed the former box at
    // the end.
    const InstanceBox old{bbox_left, bbox_top, bbox_right, bbox_bottom};
    const CSprite* sprite = Instance_CollisionSprite(*this);
    if (!sprite) {
        bbox_left = bbox_right = Value_RealToInt32(x);
        bbox_top = bbox_bottom = Value_RealToInt32(y);
        precise_mask = false;
    } else if (image_angle == 0) {
        const int32_t w = sprite->m_bboxRight - sprite->m_bboxLeft + 1;
        const int32_t h = sprite->m_bboxBottom - sprite->m_bboxTop + 1;
        int32_t left = BoxCoordinate(double(sprite->m_bboxLeft - sprite->m_xOrigin) * image_xscale + x);
        // The right edge is measured from the already rounded left one, so a whole scaled width
        // stays the same whatever the fraction of x. Sprite box 0 to 31, origin 16, x 100: scale 1
        // gives 84 and 116, scale -1 gives 116 and 84, hence the swap. Both end as 84 to 115,
        // since the stored right edge is inclusive.
        int32_t right = BoxCoordinate(double(w) * image_xscale + left);
        if (left > right) std::swap(left, right);
        int32_t top = BoxCoordinate(double(sprite->m_bboxTop - sprite->m_yOrigin) * image_yscale + y);
        int32_t bottom = BoxCoordinate(double(h) * image_yscale + top);
        if (top > bottom) std::swap(top, bottom);
        bbox_left = left;
        bbox_right = right - 1;
        bbox_top = top;
        bbox_bottom = bottom - 1;
    } else {
        const CSprite& s = *sprite;
        const float x0 = float(std::min(s.m_bboxLeft, s.m_bboxRight) - s.m_xOrigin) * image_xscale;
        const float x1 = float(std::max(s.m_bboxLeft, s.m_bboxRight) - s.m_xOrigin + 1) * image_xscale;
        const float y0 = float(std::min(s.m_bboxTop, s.m_bboxBottom) - s.m_yOrigin) * image_yscale;
        const float y1 = float(std::max(s.m_bboxTop, s.m_bboxBottom) - s.m_yOrigin + 1) * image_yscale;
        const float a = Math_DegToRadStepwise(image_angle);
        const float c = float(std::cos(double(a)));
        const float sn = float(std::sin(double(a)));
        // Taking the minimum or maximum of each product separately gives the extreme over all four
        // rotated corners. With y growing downwards a corner lands at x + c*px + sn*py and y +
        // c*py - sn*px. At 90 degrees, corners -16 to 16 by -8 to 8 around (100, 100) give 92 to
        // 107 across and 84 to 115 down.
        bbox_left = BoxCoordinate(x + std::min(c * x0, c * x1) + std::min(sn * y0, sn * y1));
        bbox_right = BoxCoordinate(x + std::max(c * x0, c * x1) + std::max(sn * y0, sn * y1)) - 1;
        bbox_top = BoxCoordinate(y + std::min(c * y0, c * y1) - std::max(sn * x0, sn * x1));
        bbox_bottom = BoxCoordinate(y + std::max(c * y0, c * y1) - std::min(sn * x0, sn * x1)) - 1;
    }
    if (sprite) precise_mask = sprite->m_preciseCollision;
    bbox_dirty = false;
    if (updateTree) CollisionTree_BoxChanged(this, old);
}

void CInstance::ComputeSpeedDirection() {
    if (hspeed == 0) {
        direction = vspeed > 0 ? 270.0f : vspeed < 0 ? 90.0f : 0.0f;
    } else {
        // atan2 answers in -180 to 180 with y downwards, while direction runs counter-clockwise
        // from 0. So (3, -3) gives -45 and becomes 45, and (3, 3) gives 45 and becomes 315.
        const float a = Math_RadToDegStepwise(float(std::atan2(double(vspeed), double(hspeed))));
        direction = a <= 0 ? -a : 360.0f - a;
    }
    // Snapping comes first: a value just under 360 becomes 360, which fmod then turns into 0.
    direction = std::fmod(Snap(direction), 360.0f);
    speed = Snap(float(std::sqrt(double(hspeed) * hspeed + double(vspeed) * vspeed)));
    NoteMotion();
    MarkMoved();
}

void CInstance::ComputeHVSpeed() {
    const float r = Math_DegToRadStepwise(direction);
    hspeed = Snap(speed * float(std::cos(double(r))));
    // Negated because y grows downwards: speed 4 at direction 90 gives vspeed -4.
    vspeed = Snap(-speed * float(std::sin(double(r))));
    NoteMotion();
    MarkMoved();
}
