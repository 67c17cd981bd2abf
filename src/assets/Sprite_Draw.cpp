// Drawing a sprite's frames: the frame wraps, sprites whose reach misses the visible area are
// skipped, bitmap frames become textured quads of their page entry or texture, and vector and
// skeleton sprites go to their own drawing (vector sprites: Sprite_VectorDraw.cpp, skeletons:
// Skeleton_Draw.cpp).
#include <algorithm>
#include <cmath>

#include "assets/Skeleton_Sprite.h"
#include "assets/Sprite_Table.h"
#include "core/Console.h"
#include "core/Math_Trig.h"
#include "core/Profiler_Core.h"
#include "render/GR_Quad.h"
#include "render/GR_RoomHooks.h"
#include "render/GR_State.h"
#include "render/GR_TPage.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

// Whether a reach of (rx, ry) around (x, y) misses the visible area; touching counts as inside.
bool OutsideVisibleArea(float x, float y, float rx, float ry) {
    // Brings the area up to date before it is read; otherwise the test could use the bounds of an
    // earlier view.
    GR_View_UpdateVisibleArea();
    const GR_IntRect& area = g_GRView.visibleArea;
    // The comparisons are strict: with the area's left at 0 and a reach of 16, a sprite at x = -16
    // ends exactly on the edge and is drawn, while one at x = -17 is outside.
    return y + ry < float(area.top) || y - ry > float(area.bottom) || x + rx < float(area.left) ||
           x - rx > float(area.right);
}

// A sprite out of sight is still drawn while a perspective camera of the layer format draws: its
// reach in room pixels says nothing about what such a camera shows.
bool Culled(float x, float y, float rx, float ry) {
    if (!OutsideVisibleArea(x, y, rx, ry)) return false;
    const auto perspective = GR_GetRoomHooks().perspectiveCameraDrawing;
    // The hook may be unset, which counts as no perspective camera. It is asked only for sprites
    // already found to be out of sight.
    return !(Layers_InUse && perspective && perspective());
}

// The reach of a radius under one scale, as the culling takes it: the product rounded to float.
float Reach(int32_t radius, float scale) { return std::fabs(float(double(radius) * double(scale))); }

// A skeleton sprite without a skeleton (none loaded, or no skeleton back end) draws nothing.
void DrawSkeletonFrame(const CSprite& sprite, int32_t frame, float x, float y, float xscale, float yscale,
                       float angle, uint32_t colour, float alpha) {
    // The first draw of a data-image skeleton may also load it, as Skeleton_SpriteOf does that on
    // first need.
    if (CSkeletonSprite* skeleton = Skeleton_SpriteOf(&sprite))
        skeleton->DrawFrame(frame, x, y, xscale, yscale, angle, colour, alpha);
}

}  // namespace

// Hands the same `args` to whichever callback fits the sprite's storage, so both must accept the
// same trailing parameters and return whether they drew. Callers return early when m_numb is zero
// or less, so there is a frame to wrap to.
template <typename OnEntry, typename OnSlot, typename... Args>
void CSprite::DrawBitmapFrame(int32_t frame, OnEntry onEntry, OnSlot onSlot, Args... args) const {
    const auto index = size_t(WrapFrame(frame));
    // Page entries take precedence over the sprite's own textures. A frame with no texture of its
    // own passes slot -1, and the callback's result decides whether a failure is reported.
    const bool drawn = HasPageEntries()
                           ? onEntry(FramePageEntry(int32_t(index)), args...)
                           : onSlot(index < m_textures.size() ? m_textures[index] : -1, args...);
    if (!drawn) ReportDrawFailure();
}

// A failed draw is only logged, so the caller carries on. The name may be null, which must not
// reach %s.
void CSprite::ReportDrawFailure() const { dbg_printf("Error attempting to draw sprite %s\n", m_pName ? m_pName : ""); }

void CSprite::Draw(int32_t frame, float x, float y) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_SpriteDrawSimple);
    if (m_numb <= 0) return;
    const auto radius = float(m_boundingRadius);
    // Skeleton sprites are left out of the culling by bounding radius here and in DrawExt, and go
    // on to their own drawing wherever they stand.
    if (!GR_SkipViewCulling && m_kind != SPRITE_KIND_SKELETON && Culled(x, y, radius, radius)) return;
    if (m_kind == SPRITE_KIND_VECTOR)
        return DrawVector(frame, float(m_xOrigin), float(m_yOrigin), x, y, 1, 1, 0, 0xFFFFFFFF, 1);
    if (m_kind == SPRITE_KIND_SKELETON) return DrawSkeletonFrame(*this, frame, x, y, 1, 1, 0, 0xFFFFFF, 1);
    if (m_kind != SPRITE_KIND_BITMAP) return;
    // The origin is taken off here because these two functions get only a position: x = 100 with
    // an origin of 16 draws from 84. DrawExt passes the origin on instead, since scale and angle
    // have to work around it.
    DrawBitmapFrame(frame, GR_TPE_Draw, GR_Texture_Draw, x - float(m_xOrigin), y - float(m_yOrigin));
}

void CSprite::DrawExt(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                      float alpha) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_SpriteDraw);
    if (m_numb <= 0) return;
    if (!GR_SkipViewCulling && !g_GRProjection.mode3D && m_kind != SPRITE_KIND_SKELETON) {
        // Rotation can swing the longer reach onto either axis, so the larger one serves for both:
        // a radius of 20 under scales 3 and 0.5 gives reaches of 60 and 10, and 60 is used. Reach
        // drops the sign, so mirrored sprites are measured alike.
        const float reach = std::max(Reach(m_boundingRadius, xscale), Reach(m_boundingRadius, yscale));
        if (Culled(x, y, reach, reach)) return;
    }
    if (m_kind == SPRITE_KIND_VECTOR)
        return DrawVector(frame, float(m_xOrigin), float(m_yOrigin), x, y, xscale, yscale, angle, colour, alpha);
    if (m_kind == SPRITE_KIND_SKELETON)
        return DrawSkeletonFrame(*this, frame, x, y, xscale, yscale, angle, colour, alpha);
    if (m_kind != SPRITE_KIND_BITMAP) return;
    // The bitmap functions take radians, so the angle is converted only here; the vector and
    // skeleton paths above receive it in degrees.
    DrawBitmapFrame(frame, GR_TPE_DrawExt, GR_Texture_DrawExt, float(m_xOrigin), float(m_yOrigin), x, y, xscale,
                    yscale, Math_DegToRadFloat(angle), colour, alpha);
}

void CSprite::DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha) {
    // Only bitmap frames have a part to cut out; other kinds draw nothing. The sprite's origin
    // plays no part, and no culling is done.
    if (m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP) return;
    DrawBitmapFrame(frame, GR_TPE_DrawPart, GR_Texture_DrawPart, left, top, width, height, x, y, xscale, yscale,
                    0.0f, colour, alpha);
}

void CSprite::DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                          uint32_t colour3, uint32_t colour4, float alpha) {
    if (m_numb <= 0) return;
    if (!GR_SkipViewCulling && Culled(x, y, Reach(m_boundingRadius, xscale), Reach(m_boundingRadius, yscale)))
        return;
    // Vector and skeleton sprites draw nothing through this call, whether or not they passed the
    // culling above.
    if (m_kind != SPRITE_KIND_BITMAP) return;
    DrawBitmapFrame(frame, GR_TPE_DrawGeneral, GR_Texture_DrawGeneral, left, top, width, height, x, y, xscale,
                    yscale, Math_DegToRadFloat(angle), colour1, colour2, colour3, colour4, alpha);
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour,
                            float alpha) {
    if (m_numb <= 0 || m_kind == SPRITE_KIND_SKELETON) return;
    // Sizes of zero or less draw nothing, which also keeps the divisions below from dividing by
    // zero.
    if (width <= 0 || height <= 0 || m_width <= 0 || m_height <= 0) return;
    // The scale is the wanted size over the sprite's own: a width of 200 for a sprite 64 wide
    // gives 3.125. The origin is passed as 0, so x and y place the corner rather than the origin.
    const auto xscale = float(double(width) / m_width), yscale = float(double(height) / m_height);
    if (m_kind == SPRITE_KIND_VECTOR) return DrawVector(frame, 0, 0, x, y, xscale, yscale, 0, colour, alpha);
    DrawBitmapFrame(frame, GR_TPE_DrawExt, GR_Texture_DrawExt, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour,
                    alpha);
}

void CSprite::DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                        float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                        float alpha) {
    // There is no reach test, because the copies can cover the view even when the one at (x, y)
    // lies outside it.
    if (m_numb <= 0 || m_kind == SPRITE_KIND_SKELETON) return;
    if (m_kind == SPRITE_KIND_VECTOR)
        return DrawVectorTiled(frame, x, y, xscale, yscale, htiled, vtiled, areaLeft, areaTop, areaWidth, areaHeight,
                               colour, alpha);
    const auto xOrigin = float(m_xOrigin), yOrigin = float(m_yOrigin);
    // A page entry tiles over what the view shows; a texture over the area given.
    DrawBitmapFrame(
        frame,
        [&](TexturePageEntry* entry) {
            // Lambdas are used because the two tiling functions differ in their parameters: only
            // the texture one takes the area, so a shared argument list would not fit both.
            return GR_TPE_DrawTiled(entry, xOrigin, yOrigin, x, y, xscale, yscale, htiled, vtiled, colour, alpha);
        },
        [&](int32_t slot) {
            return GR_Texture_DrawTiled(slot, xOrigin, yOrigin, x, y, xscale, yscale, htiled, vtiled, areaLeft,
                                        areaTop, areaWidth, areaHeight, colour, alpha);
        });
}

void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) {
    // Works on page entries only: a bitmap sprite that has just its own textures draws nothing and
    // reports no failure. That is why it does not go through DrawBitmapFrame.
    if (m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP || !HasPageEntries()) return;
    if (!GR_TPE_DrawPos(FramePageEntry(WrapFrame(frame)), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha))
        ReportDrawFailure();
}

void Sprite_DrawExt(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                    int32_t colour, float alpha) {
    // An index without a sprite is passed over silently. The cast keeps the colour's bits, so -1
    // becomes 0xFFFFFFFF.
    if (CSprite* s = Sprite_Get(sprite)) s->DrawExt(frame, x, y, xscale, yscale, angle, uint32_t(colour), alpha);
}
