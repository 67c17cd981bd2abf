// Drawing a sprite's frames: the frame wraps, sprites whose reach misses the visible area are
// skipped, bitmap frames become textured quads of their page entry or texture, and vector and
// skeleton sprites go to their own drawing (which draws nothing until those kinds land).
#include <cmath>

#include "assets/Sprite_Table.h"
#include "core/Console.h"
#include "core/Profiler_Core.h"
#include "render/GR_Quad.h"
#include "render/GR_State.h"
#include "render/GR_TPage.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927410125732f / 180.0f;

// Whether a reach of (rx, ry) around (x, y) misses the visible area; touching counts as inside.
bool OutsideVisibleArea(float x, float y, float rx, float ry) {
    GR_View_UpdateVisibleArea();
    const GR_IntRect& area = g_GRView.visibleArea;
    return y + ry < float(area.top) || y - ry > float(area.bottom) || x + rx < float(area.left) ||
           x - rx > float(area.right);
}

// A sprite out of sight is still drawn under a perspective projection of the layer format: its
// reach in room pixels says nothing about what such a camera shows.
bool Culled(float x, float y, float rx, float ry) {
    if (GR_SkipViewCulling || !OutsideVisibleArea(x, y, rx, ry)) return false;
    return !(Layers_InUse && !g_GRProjection.orthographic);
}

float Radians(float degrees) { return float(degrees * kDegreesToRadians); }

// The frame's page entry, or null when it draws from a texture slot (or from nothing).
TexturePageEntry* PageEntryOf(const SpriteFrameRef& ref) {
    return ref.kind == SpriteFrameRef::PAGE_ENTRY ? GR_TPE_Get(GR_TPE_FromImage(ref.value)) : nullptr;
}

// Draws through the page-entry routine or the slot routine, and reports a frame that neither
// could draw.
template <typename ByEntry, typename BySlot>
void DrawFrame(const CSprite& sprite, int32_t frame, ByEntry byEntry, BySlot bySlot) {
    const SpriteFrameRef ref = sprite.GetTexture(frame);
    const bool drawn = ref.kind == SpriteFrameRef::PAGE_ENTRY ? byEntry(PageEntryOf(ref))
                       : ref.kind == SpriteFrameRef::SLOT     ? bySlot(int32_t(ref.value))
                                                              : false;
    if (!drawn) dbg_printf("Error attempting to draw sprite %s\n", sprite.m_pName ? sprite.m_pName : "");
}

}  // namespace

void Sprite_DrawExt(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                    int32_t colour, float alpha) {
    if (CSprite* s = Sprite_Get(sprite)) s->DrawExt(frame, x, y, xscale, yscale, angle, uint32_t(colour), alpha);
}

void CSprite::Draw(int32_t frame, float x, float y) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_SpriteDrawSimple);
    if (m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP) return;
    const float r = float(m_boundingRadius);
    if (Culled(x, y, r, r)) return;
    const float left = x - float(m_xOrigin), top = y - float(m_yOrigin);
    DrawFrame(
        *this, frame, [&](TexturePageEntry* e) { return GR_TPE_Draw(e, left, top); },
        [&](int32_t slot) { return GR_Texture_Draw(slot, left, top); });
}

void CSprite::DrawExt(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                      float alpha) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_SpriteDraw);
    if (m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP) return;
    const float radius = float(m_boundingRadius);
    const float r = std::max(std::fabs(radius * xscale), std::fabs(radius * yscale));
    if (!g_GRProjection.mode3D && Culled(x, y, r, r)) return;
    const float ox = float(m_xOrigin), oy = float(m_yOrigin), a = Radians(angle);
    DrawFrame(
        *this, frame,
        [&](TexturePageEntry* e) { return GR_TPE_DrawExt(e, ox, oy, x, y, xscale, yscale, a, colour, alpha); },
        [&](int32_t slot) { return GR_Texture_DrawExt(slot, ox, oy, x, y, xscale, yscale, a, colour, alpha); });
}

void CSprite::DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha) {
    if (m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP) return;
    DrawFrame(
        *this, frame,
        [&](TexturePageEntry* e) {
            return GR_TPE_DrawPart(e, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
        },
        [&](int32_t slot) {
            return GR_Texture_DrawPart(slot, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
        });
}

void CSprite::DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                          uint32_t colour3, uint32_t colour4, float alpha) {
    if (m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP) return;
    const float radius = float(m_boundingRadius);
    if (Culled(x, y, std::fabs(radius * xscale), std::fabs(radius * yscale))) return;
    const float a = Radians(angle);
    DrawFrame(
        *this, frame,
        [&](TexturePageEntry* e) {
            return GR_TPE_DrawGeneral(e, left, top, width, height, x, y, xscale, yscale, a, colour1, colour2,
                                      colour3, colour4, alpha);
        },
        [&](int32_t slot) {
            return GR_Texture_DrawGeneral(slot, left, top, width, height, x, y, xscale, yscale, a, colour1, colour2,
                                          colour3, colour4, alpha);
        });
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha) {
    if (m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP) return;
    if (width <= 0 || height <= 0 || m_width <= 0 || m_height <= 0) return;
    const float xscale = float(double(width) / m_width), yscale = float(double(height) / m_height);
    DrawFrame(
        *this, frame, [&](TexturePageEntry* e) { return GR_TPE_DrawExt(e, 0, 0, x, y, xscale, yscale, 0, colour, alpha); },
        [&](int32_t slot) { return GR_Texture_DrawExt(slot, 0, 0, x, y, xscale, yscale, 0, colour, alpha); });
}

void CSprite::DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                        float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                        float alpha) {
    if (m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP) return;
    const float ox = float(m_xOrigin), oy = float(m_yOrigin);
    DrawFrame(
        *this, frame,
        [&](TexturePageEntry* e) {
            return GR_TPE_DrawTiled(e, ox, oy, x, y, xscale, yscale, htiled, vtiled, colour, alpha);
        },
        [&](int32_t slot) {
            return GR_Texture_DrawTiled(slot, ox, oy, x, y, xscale, yscale, htiled, vtiled, areaLeft, areaTop,
                                        areaWidth, areaHeight, colour, alpha);
        });
}

void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) {
    if (m_numb <= 0 || m_kind != SPRITE_KIND_BITMAP || m_pageEntries.empty()) return;
    TexturePageEntry* entry = PageEntryOf(GetTexture(frame));
    if (entry) GR_TPE_DrawPos(entry, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha);
}
