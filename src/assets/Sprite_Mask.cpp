// Collision masks (one byte per frame pixel) and the precise tests that place them in the room.
// The rounding of every placement is part of the game's behaviour: which pixel a room position
// lands on decides collisions at the edges, so each form keeps its own float and double steps.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/Sprite_Resource.h"
#include "core/Math_Trig.h"
#include "core/Profiler_Core.h"
#include "core/Value_Convert.h"

namespace {

// Counts the ExpandMasks calls that really unpack; calls that return early leave it alone. It is a
// plain integer without locking, which fits the sprite code's main-thread rule.
int32_t g_maskExpansions = 0;

// Used by the single-sprite tests only. PreciseCollision compares angles with exactly 0, so an
// angle of 0.00005 counts as unrotated in CollidePoint but as rotated there.
constexpr float kAngleEpsilon = 0.0001f;

// Sine and cosine of the angle turned back (degrees, counter-clockwise), each rounded to float.
struct Rotation {
    // The defaults are the identity turn, so a Rotation that was never filled in leaves offsets
    // unchanged.
    float s = 0, c = 1;
};
// With angle 90 this gives s = -1 and c close to 0. SolidRotated then maps the room offset (0,
// -5), five pixels above the position, to about five columns right of the origin: the sprite's
// right side points up, as a counter-clockwise turn with y downwards requires.
Rotation RotationOf(float angle) {
    const float a = Math_DegToRadFloat(-angle);
    return {float(std::sin(double(a))), float(std::cos(double(a)))};
}

// A value formed in double, rounded to float, then floored; NaN and out-of-range values land
// outside every mask.
int32_t FloorViaFloat(double v) { return Value_RealToInt32(std::floor(double(float(v)))); }

// The share of the ellipse test along one axis; a radius of 0 holds only its centre line.
double AxisTerm(double offset, double radius) {
    // Infinity pushes the sum in Ellipse_ContainsPoint past 1 whatever the other axis gives. The
    // early return also keeps 0 / 0 from producing a NaN.
    if (radius == 0) return offset == 0 ? 0.0 : HUGE_VAL;
    const double t = offset / radius;
    return t * t;
}

// One frame's mask as a room position is placed in it.
struct PlacedFrame {
    // Borrowed from the sprite, so a placement must not outlive a rebuild or release of that
    // sprite's masks.
    const std::vector<uint8_t>* mask;  // null: the whole frame is solid
    int32_t width, height;
    int32_t xOrigin, yOrigin;

    // Takes 64-bit indices because an origin plus a difference of two room positions can leave the
    // 32-bit range.
    bool Solid(int64_t i, int64_t j) const {
        if (i < 0 || j < 0 || i >= width || j >= height) return false;
        if (!mask) return true;
        // Masks are stored row by row at the sprite's width. The size check makes a mask shorter
        // than the frame count as empty past its end, which PreciseCollision uses by passing a
        // vector of size 0.
        const size_t at = size_t(j) * size_t(width) + size_t(i);
        return at < mask->size() && (*mask)[at] != 0;
    }
};

// The single-sprite tests' three placements of a room position (px, py) relative to (x0, y0).
struct SinglePlacement {
    PlacedFrame frame;
    int32_t x0, y0;
    float xscale, yscale;
    Rotation rotation;

    bool SolidInteger(int64_t px, int64_t py) const {
        return frame.Solid(frame.xOrigin + (px - x0), frame.yOrigin + (py - y0));
    }
    bool SolidUnrotated(double dx, double dy) const {
        // Scaling happens around the origin, so the offset is divided before the origin is added.
        // With xscale 2 and xOrigin 4, dx = 3 gives 5.5 and column 5, and dx = -1 gives 3.5 and
        // column 3.
        return frame.Solid(FloorViaFloat(dx / xscale + frame.xOrigin), FloorViaFloat(dy / yscale + frame.yOrigin));
    }
    bool SolidRotated(double dx, double dy) const {
        // The float sine and cosine are widened to double here, so the products and sums are
        // formed in double and the only float rounding left is the one in FloorViaFloat.
        const double s = rotation.s, c = rotation.c;
        return frame.Solid(FloorViaFloat((dy * s + dx * c) / xscale + frame.xOrigin),
                           FloorViaFloat((dy * c - dx * s) / yscale + frame.yOrigin));
    }
    // The rectangle and ellipse tests' choice: whole pixels unscaled and unrotated.
    bool SolidPixel(int64_t px, int64_t py, bool integerForm) const {
        // A sprite that is scaled but not rotated also takes the rotated form here, unlike in
        // CollidePoint, so both formulas have to stay.
        return integerForm ? SolidInteger(px, py) : SolidRotated(double(px - x0), double(py - y0));
    }
};

// The instance-against-instance placement of one sprite: truncation instead of floor, inverse
// scales, products in double.
struct PairPlacement {
    PlacedFrame frame;
    int32_t x, y;
    float xInverse, yInverse;
    Rotation rotation;

    // The form must be the same for both sprites of a pair: 0 for whole pixels, 1 for scaled, 2
    // for rotated with or without scale. PreciseCollision picks it once.
    bool Solid(int64_t px, int64_t py, int form) const {
        const int64_t dx = px - x, dy = py - y;
        if (form == 0) return frame.Solid(frame.xOrigin + dx, frame.yOrigin + dy);
        // Truncation goes towards zero, so results between -1 and 0 land on pixel 0. With xInverse
        // 0.5 and xOrigin 0, dx = -1 gives -0.5 and hits column 0, where a floor would give -1 and
        // miss.
        if (form == 1)
            return frame.Solid(Value_RealToInt32(double(dx) * xInverse + frame.xOrigin),
                               Value_RealToInt32(double(dy) * yInverse + frame.yOrigin));
        const double s = rotation.s, c = rotation.c;
        return frame.Solid(Value_RealToInt32((double(dx) * c + double(dy) * s) * xInverse + frame.xOrigin),
                           Value_RealToInt32((double(dy) * c - double(dx) * s) * yInverse + frame.yOrigin));
    }
};

// Rounded to float once and then multiplied, which can differ in the last bits from dividing by
// the scale. A scale of 1 gives exactly 1, and the unscaled check in PreciseCollision depends on
// that.
float Inverse(float scale) { return float(1.0 / double(scale)); }

// Stands in for frames beyond the end of m_bitmaps in BuildCollisionMasksFrom. It is static so
// that the returned reference stays valid after the call.
const CBitmap32& NoBitmap() {
    static const CBitmap32 none;
    return none;
}

}  // namespace

bool Ellipse_ContainsPoint(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, double px, double py) {
    // Integer division makes the ellipse lean to one side for even widths. For 0..9 the centre is
    // 4 and the radius 4, so on the centre row column 0 is inside and column 9 is outside. The
    // sums are 64-bit so that extreme corners cannot overflow.
    const int64_t cx = (int64_t(maxX) + minX) / 2, rx = (int64_t(maxX) - minX) / 2;
    const int64_t cy = (int64_t(maxY) + minY) / 2, ry = (int64_t(maxY) - minY) / 2;
    return AxisTerm(px - double(cx), double(rx)) + AxisTerm(py - double(cy), double(ry)) <= 1;
}

int32_t Sprite_MaskExpansions() { return g_maskExpansions; }

void CSprite::ExpandMasks() const {
    // Without packed masks the ready flag stays false, and the tests then leave the decision to
    // the boxes.
    if (m_masksReady || m_packedMaskCount <= 0) return;
    ++g_maskExpansions;
    // One mask per frame counts as separate; with any other count FrameMask maps frames onto masks
    // by remainder.
    m_separateMasks = m_packedMaskCount == m_numb;
    const size_t width = size_t(std::max(m_width, 0)), height = size_t(std::max(m_height, 0));
    // Each packed row is padded to a whole byte: a width of 10 takes 2 bytes.
    const size_t rowBytes = (width + 7) / 8;
    m_masks.assign(size_t(m_packedMaskCount), std::vector<uint8_t>(width * height));
    const uint8_t* row = m_packedMasks.data();
    for (std::vector<uint8_t>& mask : m_masks) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. The row
        // pointer is not reset between masks because their rows lie back to back.
        for (size_t y = 0; y < height; ++y, row += rowBytes)
            for (size_t x = 0; x < width; ++x) mask[y * width + x] = uint8_t(row[x / 8] >> (7 - x % 8) & 1);
    }
    m_masksReady = true;
}

// Leaves the packed masks in place, so for a sprite that has them the next ExpandMasks call
// unpacks them again.
void CSprite::FreeMasks() {
    m_masks.clear();
    m_masksReady = false;
}

const std::vector<uint8_t>* CSprite::FrameMask(int32_t frame) const {
    const auto count = int32_t(m_masks.size());
    if (count == 0) return nullptr;
    // The remainder keeps the sign of the frame, hence the correction below: frame -1 of 4 masks
    // gives -1 and then index 3. With a single mask every frame gets index 0.
    const int32_t index = frame % count;
    return &m_masks[size_t(index < 0 ? index + count : index)];
}

void CSprite::BuildPreciseMasks() {
    // Old masks go first, so a sprite that fails the conditions below does not keep masks of
    // earlier pixels.
    FreeMasks();
    if (!m_preciseCollision || !m_transparent || m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP) return;
    // Frames drawn from shared pages are skipped, since the builder reads alpha from m_bitmaps.
    if (HasPageEntries() && !m_ownPageEntries) return;
    BuildCollisionMasksFrom(true, SPRITE_MASK_PRECISE, 0);
}

void CSprite::SetPrecise(bool precise) {
    if (precise == m_preciseCollision) return;
    m_preciseCollision = precise;
    // Other kinds only store the flag; masks they already hold stay as they are.
    if (m_kind == SPRITE_KIND_BITMAP) BuildPreciseMasks();
}

void CSprite::BuildCollisionMasks(bool separate, int32_t bboxMode, const SpriteBox& box, int32_t kind,
                                  int32_t tolerance) {
    if (m_kind != SPRITE_KIND_BITMAP || (HasPageEntries() && !m_ownPageEntries)) return;
    FreeMasks();
    // Automatic means the whole frame here, whereas ComputeBoundingBox fits it to the opaque
    // pixels. The box is set before the masks are built because the rectangle, ellipse and diamond
    // are drawn inside it.
    if (bboxMode == SPRITE_BBOX_AUTOMATIC || bboxMode == SPRITE_BBOX_FULL) {
        m_bboxLeft = m_bboxTop = 0;
        m_bboxRight = m_width - 1;
        m_bboxBottom = m_height - 1;
    } else if (bboxMode == SPRITE_BBOX_MANUAL) {
        // The inner max keeps the upper limit at 0 or more, since std::clamp needs its limits in
        // order. Left and right are not swapped, so a reversed box yields empty shape masks.
        m_bboxLeft = std::clamp(box.left, 0, std::max(m_width - 1, 0));
        m_bboxRight = std::clamp(box.right, 0, std::max(m_width - 1, 0));
        m_bboxTop = std::clamp(box.top, 0, std::max(m_height - 1, 0));
        m_bboxBottom = std::clamp(box.bottom, 0, std::max(m_height - 1, 0));
    }
    BuildCollisionMasksFrom(separate, kind, tolerance);
}

void CSprite::BuildCollisionMasksFrom(bool separate, int32_t kind, int32_t tolerance) {
    const size_t pixels = size_t(std::max(m_width, 0)) * size_t(std::max(m_height, 0));
    m_masks.assign(size_t(std::max(m_numb, 0)), std::vector<uint8_t>(pixels));
    for (size_t i = 0; i < m_masks.size(); ++i) {
        const CBitmap32& bitmap = i < m_bitmaps.size() ? m_bitmaps[i] : NoBitmap();
        // Without separate masks, frame 0 is built alone and each later mask is joined with frame
        // 0's. The pointer to m_masks[0] holds because the vector is not resized during the loop.
        BuildFrameMask(separate || i == 0 ? nullptr : &m_masks[0], m_masks[i], bitmap, kind, tolerance);
    }
    m_separateMasks = separate;
    m_masksReady = true;
}

void CSprite::BuildFrameMask(const std::vector<uint8_t>* previous, std::vector<uint8_t>& mask,
                             const CBitmap32& bitmap, int32_t kind, int32_t tolerance) const {
    const int32_t width = std::max(m_width, 0), height = std::max(m_height, 0);
    mask.assign(size_t(width) * size_t(height), 0);
    if (kind == SPRITE_MASK_PRECISE) {
        const CBitmap32::Pixels pixels = bitmap.GetPixels();
        // Pixels the bitmap does not cover keep the 0 from the fill above.
        const int32_t columns = std::min(width, bitmap.GetWidth()), rows = std::min(height, bitmap.GetHeight());
        for (int32_t y = 0; y < rows; ++y) {
            // Rows step by the bitmap's own width, while the mask steps by the sprite's; the two
            // may differ.
            const uint32_t* row = pixels.pixels + size_t(y) * size_t(bitmap.GetWidth());
            for (int32_t x = 0; x < columns; ++x)
                mask[size_t(y) * size_t(width) + size_t(x)] = (row[x] & 0xFF000000u) > uint32_t(tolerance);
        }
    } else {
        const int32_t cx = (m_bboxLeft + m_bboxRight) / 2, cy = (m_bboxTop + m_bboxBottom) / 2;
        // The extra half pixel keeps a one-pixel box solid, with a radius of 0.5 instead of 0. For
        // a box of 0..9 the centre is 4 and the radius 4.5, so column 0 can be solid and column 9
        // cannot.
        const auto rx = float(double(cx - m_bboxLeft) + 0.5), ry = float(double(cy - m_bboxTop) + 0.5);
        // Clipping to the frame keeps the writes inside the mask, because SetBoundingBox stores a
        // manual box without limiting it.
        for (int32_t y = std::max(m_bboxTop, 0); y <= std::min(m_bboxBottom, height - 1); ++y) {
            for (int32_t x = std::max(m_bboxLeft, 0); x <= std::min(m_bboxRight, width - 1); ++x) {
                bool solid = false;
                if (kind == SPRITE_MASK_RECTANGLE) {
                    solid = true;
                } else if (kind == SPRITE_MASK_ELLIPSE && rx > 0 && ry > 0) {
                    const double u = double(x - cx) / rx, v = double(y - cy) / ry;
                    solid = u * u + v * v < 1;
                } else if (kind == SPRITE_MASK_DIAMOND && rx > 0 && ry > 0) {
                    // With both radii 4.5, the offset (2, 2) sums to about 0.89 and is solid,
                    // while (3, 2) gives about 1.11 and is not.
                    solid = std::fabs(float(double(x - cx) / rx)) + std::fabs(float(double(y - cy) / ry)) < 1;
                }
                mask[size_t(y) * size_t(width) + size_t(x)] = solid;
            }
        }
    }
    if (!previous) return;
    for (size_t i = 0; i < mask.size() && i < previous->size(); ++i)
        if ((*previous)[i] != 0) mask[i] = 1;
}

void CSprite::SetVectorMasks(const std::vector<std::vector<uint8_t>>& runs) {
    FreeMasks();
    if (!m_preciseCollision || runs.empty()) return;
    const size_t pixels = size_t(std::max(m_width, 0)) * size_t(std::max(m_height, 0));
    // There is one mask per run list, whatever the frame count is, and FrameMask wraps over them.
    // Pixels the runs do not reach stay 0.
    m_masks.assign(runs.size(), std::vector<uint8_t>(pixels));
    for (size_t i = 0; i < runs.size(); ++i) {
        std::vector<uint8_t>& mask = m_masks[i];
        size_t at = 0;
        for (const uint8_t run : runs[i]) {
            // The bytes 0x83 0x01 write four ones and then two zeros. Since at never exceeds
            // pixels, the subtraction cannot wrap below zero.
            const size_t length = std::min(size_t(run & 0x7F) + 1, pixels - at);
            std::fill_n(mask.begin() + ptrdiff_t(at), length, uint8_t(run >> 7));
            at += length;
            if (at == pixels) break;
        }
    }
    m_masksReady = true;
}

// ---- the precise tests ----

namespace {

// The common start of the single-sprite tests: expands the masks and places the frame's at the
// pose. False when masks decide nothing, with the answer: true without masks (the box test
// decided), false without frames.
bool PlaceForTest(const CSprite& sprite, const SpritePose& pose, SinglePlacement& placed, bool& answer) {
    // Must come before MasksReady, which is still false for packed masks that were not unpacked
    // yet.
    sprite.ExpandMasks();
    answer = !sprite.MasksReady();
    if (answer || sprite.m_numb <= 0) return false;
    placed = {{sprite.FrameMask(pose.frame), sprite.m_width, sprite.m_height, sprite.m_xOrigin, sprite.m_yOrigin},
              pose.x,
              pose.y,
              pose.xscale,
              pose.yscale,
              RotationOf(pose.angle)};
    if (!placed.frame.mask) answer = false;
    return placed.frame.mask != nullptr;
}

// The scales must be exactly 1, so a mirrored sprite (-1) takes the rotated form.
bool IntegerForm(const SpritePose& pose) {
    return pose.xscale == 1 && pose.yscale == 1 && std::fabs(pose.angle) < kAngleEpsilon;
}

// Every whole room pixel of the overlap of two boxes, columns outer and rows inner, until `hit`.
template <typename Hit>
bool AnyPixel(int64_t left, int64_t top, int64_t right, int64_t bottom, Hit hit) {
    // 64-bit counters let the loop end even when a bound is the largest 32-bit value. Both ends
    // are inclusive, and a reversed range visits nothing and gives false.
    for (int64_t x = left; x <= right; ++x)
        for (int64_t y = top; y <= bottom; ++y)
            if (hit(x, y)) return true;
    return false;
}

}  // namespace

bool CSprite::CollidePoint(const SpritePose& pose, int32_t px, int32_t py) const {
    SinglePlacement placed{};
    bool answer = false;
    if (!PlaceForTest(*this, pose, placed, answer)) return answer;
    // Widened before subtracting, so that far-apart positions cannot overflow.
    const double dx = double(int64_t(px) - pose.x), dy = double(int64_t(py) - pose.y);
    return std::fabs(pose.angle) < kAngleEpsilon ? placed.SolidUnrotated(dx, dy) : placed.SolidRotated(dx, dy);
}

bool CSprite::CollideRectangle(const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    SinglePlacement placed{};
    bool answer = false;
    if (!PlaceForTest(*this, pose, placed, answer)) return answer;
    const bool integerForm = IntegerForm(pose);
    // Scans only the overlap: an instance box of 10..20 against 18..30 visits columns 18 to 20.
    // The corners must arrive in order, or the range is empty.
    return AnyPixel(std::max(pose.left, x1), std::max(pose.top, y1), std::min(pose.right, x2),
                    std::min(pose.bottom, y2),
                    [&](int64_t x, int64_t y) { return placed.SolidPixel(x, y, integerForm); });
}

bool CSprite::CollideEllipse(const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    SinglePlacement placed{};
    bool answer = false;
    if (!PlaceForTest(*this, pose, placed, answer)) return answer;
    const bool integerForm = IntegerForm(pose);
    // Only the scan is limited to the overlap; the ellipse keeps the centre and radii of the full
    // rectangle, so clipping does not change its shape.
    return AnyPixel(std::max(pose.left, x1), std::max(pose.top, y1), std::min(pose.right, x2),
                    std::min(pose.bottom, y2), [&](int64_t x, int64_t y) {
                        return Ellipse_ContainsPoint(x1, y1, x2, y2, double(x), double(y)) &&
                               placed.SolidPixel(x, y, integerForm);
                    });
}

bool CSprite::CollideLine(const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    // Handles a segment of a single point too, for which the slope below would be 0 / 0.
    if (x1 == x2 || y1 == y2)
        return CollideRectangle(pose, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    SinglePlacement placed{};
    bool answer = false;
    if (!PlaceForTest(*this, pose, placed, answer)) return answer;
    // Stepping along the longer axis gives one sample per row or column without gaps. Equal
    // lengths take the per-column branch.
    if (std::llabs(int64_t(x2) - x1) < std::llabs(int64_t(y2) - y1)) {
        // Steep: one sample per row, from the upper end.
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const auto slope = float(double(int64_t(x2) - x1) / double(int64_t(y2) - y1));
        // The outer range 0..0 is a dummy that runs once; y does the stepping. x is not clipped to
        // the instance box, as a sample beside the mask simply misses.
        return AnyPixel(0, std::max(pose.top, y1), 0, std::min(pose.bottom, y2), [&](int64_t, int64_t y) {
            // Measured from the segment's end and not from the clipped start, so clipping does not
            // move the samples. From (0, 0) to (3, 10) the slope is 0.3 and row 5 samples x = 1.5.
            const double x = double(x1) + double(y - y1) * slope;
            return placed.SolidRotated(x - pose.x, double(y - pose.y));
        });
    }
    // Ordered left to right so that the column range ascends; both coordinates are swapped
    // together to keep the same segment.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const auto slope = float(double(int64_t(y2) - y1) / double(int64_t(x2) - x1));
    return AnyPixel(std::max(pose.left, x1), 0, std::min(pose.right, x2), 0, [&](int64_t x, int64_t) {
        const double y = double(y1) + double(x - x1) * slope;
        return placed.SolidRotated(double(x - pose.x), y - pose.y);
    });
}

bool CSprite::PreciseCollision(const SpritePose& pose, const CSprite& other, const SpritePose& otherPose) const {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_PreciseCollision);
    if (m_numb <= 0 || other.m_numb <= 0) return false;
    const auto place = [](const CSprite& sprite, const SpritePose& p) {
        sprite.ExpandMasks();
        // A null mask means solid everywhere and is used when no masks are ready. Masks that are
        // ready but number zero become the empty vector below, which is solid nowhere.
        const std::vector<uint8_t>* mask = sprite.MasksReady() ? sprite.FrameMask(p.frame) : nullptr;
        static const std::vector<uint8_t> empty;
        if (sprite.MasksReady() && !mask) mask = &empty;
        return PairPlacement{{mask, sprite.m_width, sprite.m_height, sprite.m_xOrigin, sprite.m_yOrigin},
                             p.x,
                             p.y,
                             Inverse(p.xscale),
                             Inverse(p.yscale),
                             RotationOf(p.angle)};
    };
    // Placing the same sprite twice is fine: the second ExpandMasks returns early, so the first
    // placement's mask pointer stays valid.
    const PairPlacement a = place(*this, pose), b = place(other, otherPose);
    const bool unrotated = pose.angle == 0 && otherPose.angle == 0;
    const bool unscaled = a.xInverse == 1 && a.yInverse == 1 && b.xInverse == 1 && b.yInverse == 1;
    // One form serves both sprites: if either is rotated or scaled, the other goes through the
    // same arithmetic and its truncation as well.
    const int form = unrotated ? (unscaled ? 0 : 1) : 2;
    return AnyPixel(std::max(pose.left, otherPose.left), std::max(pose.top, otherPose.top),
                    std::min(pose.right, otherPose.right), std::min(pose.bottom, otherPose.bottom),
                    [&](int64_t x, int64_t y) { return a.Solid(x, y, form) && b.Solid(x, y, form); });
}
