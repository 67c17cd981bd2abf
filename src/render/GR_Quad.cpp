// The textured-quad routines, but the tiled ones.
#include "render/GR_Quad.h"

#include <algorithm>
#include <cmath>

#include "render/GR_Batch.h"
#include "render/GR_Colour.h"
#include "render/GR_Primitive.h"
#include "render/GR_QuadWrite.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"

namespace {

constexpr float kTurnThreshold = 0.001f;       // plain, extended and part forms
constexpr float kGeneralTurnThreshold = 0.01f;  // general forms
constexpr float kEmptySlotSize = 8.0f;          // a slot without a size is drawn as this

// These values index the x and y arrays of GR_QuadCorners, the four colours and the u and v arrays
// in GR_Quad_Fill, so the order must stay the same in all of them.
enum Corner { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3 };

// Rows are indexed by the value of GR_QuadOrder and must follow its order. Standard splits the
// quad along top-left to bottom-right, the other two along top-right to bottom-left; with unequal
// corner colours that diagonal shows in how they blend. All six triangles wind clockwise on
// screen.
constexpr int32_t kOrders[3][6] = {
    {kTopLeft, kTopRight, kBottomRight, kBottomRight, kBottomLeft, kTopLeft},
    {kTopLeft, kTopRight, kBottomLeft, kTopRight, kBottomRight, kBottomLeft},
    {kBottomLeft, kTopLeft, kTopRight, kTopRight, kBottomRight, kBottomLeft},
};
// Row by order, column by corner. In the tiled row the ids follow the order in which the corners
// are first written: bottom-left 0, top-left 1, top-right 2, bottom-right 3.
constexpr int32_t kCornerIds[3][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3, 0}};
// Id n in the lowest bits of blue (bit 0) and red (bit 16).
constexpr uint32_t kIdBits[4] = {0x00000, 0x00001, 0x10000, 0x10001};
// Both id bits are cleared before an id is set, so a marked colour differs from the asked one by
// at most 1 in blue and 1 in red.
constexpr uint32_t kIdMask = 0x10001;

// Read when vertices are written, so a switch affects later quads and leaves those already in the
// batch as they are.
bool g_cornerIds = false;

uint32_t White() { return GR_ColourWithAlpha(0xFFFFFF, GR_Draw_GetAlphaByte()); }

void Fill4(uint32_t colours[4], uint32_t colour) { std::fill(colours, colours + 4, colour); }

// Writes to the entry itself, so the change outlasts the draw. Without it a crop size of 0 would
// give a quad with no area.
void FixCrop(TexturePageEntry& entry) {
    if (entry.cropWidth == 0) entry.cropWidth = 1;
    if (entry.cropHeight == 0) entry.cropHeight = 1;
}

// Where a part of the untrimmed image starts inside the trimmed one. A part that starts in the
// trimmed-away margin loses that much of its size, and the anchor moves to where the trimmed
// image starts.
struct TrimmedPart {
    // sx and sy count from the trimmed image's corner and are never negative after Trim; width and
    // height are still unscaled, and x and y are the anchor to place from.
    float sx, sy, width, height, x, y;
};
// Looks at the left and top margins only; the callers limit the size on the right and bottom.
// Unturned example: xOffset 4, left 1, width 10, xScale 2.5 gives d = 3, so sx = 0, width = 7 and
// x moves by trunc(7.5) = 7. A part lying wholly in the margin comes back with a size of zero or
// less.
TrimmedPart Trim(const TexturePageEntry& e, float left, float top, float width, float height, float x, float y,
                 float xScale, float yScale, float angle) {
    // These starts hold when the part begins inside the trimmed image; the two tests below replace
    // a negative one by 0.
    TrimmedPart p{left - e.xOffset, top - e.yOffset, width, height, x, y};
    if (e.xOffset > left) {
        const float d = e.xOffset - left;
        p.sx = 0;
        p.width -= d;
        // The move follows the turned x axis, whose direction on screen is (cos, -sin), and is cut
        // to whole pixels.
        p.x += std::trunc(d * std::cos(angle) * xScale);
        p.y -= std::trunc(d * std::sin(angle) * yScale);
    }
    if (e.yOffset > top) {
        const float d = e.yOffset - top;
        p.sy = 0;
        p.height -= d;
        // The same for the turned y axis, whose direction is (sin, cos). Both moves add up when
        // the part starts in the left and the top margin.
        p.x += std::trunc(d * std::sin(angle) * xScale);
        p.y += std::trunc(d * std::cos(angle) * yScale);
    }
    return p;
}

}  // namespace

// ---- inside the module ----

uint8_t GR_Quad_RoundedAlpha(float alpha) { return uint8_t(std::lrint(std::clamp(alpha * 255.0f, 0.0f, 255.0f))); }

// On failure `source` is left untouched, so callers must leave before reading it.
bool GR_Quad_SlotSource(int32_t slot, GR_QuadSource& source) {
    const TextureEntry* entry = GR_Texture_Get(slot);
    if (!entry) return false;
    source = {entry->texture, entry->invWidth, entry->invHeight, float(entry->width), float(entry->height)};
    return true;
}

// The null test comes first because the page slot is read from the entry. Width and height are
// then those of the whole page, not of the entry.
bool GR_Quad_PageSource(const TexturePageEntry* entry, GR_QuadSource& source) {
    return entry && GR_Quad_SlotSource(GR_TPE_PageSlot(*entry), source);
}

// Edges are added as integers and then scaled: x 32 and width 16 on a page 256 wide give 0.125 to
// 0.1875.
GR_QuadUV GR_Quad_EntryUV(const TexturePageEntry& e, const GR_QuadSource& s) {
    return {float(e.x) * s.invWidth, float(e.y) * s.invHeight, float(e.x + e.width) * s.invWidth,
            float(e.y + e.height) * s.invHeight};
}

// Turns the four offsets around the anchor with y pointing down, so a positive angle turns
// anticlockwise on screen: anchor (100, 100), offset (10, 0) and a quarter turn give (100, 90).
GR_QuadCorners GR_Quad_Place(float ax, float ay, float left, float top, float right, float bottom, float angle,
                             float threshold) {
    const float dx[4] = {left, right, right, left}, dy[4] = {top, top, bottom, bottom};
    GR_QuadCorners c;
    // An upright quad is placed by plain addition, so whole-pixel input stays on whole pixels and
    // no rounding of sine or cosine tilts an edge.
    const bool turned = std::fabs(angle) >= threshold;
    const float cs = turned ? std::cos(angle) : 1.0f, sn = turned ? std::sin(angle) : 0.0f;
    for (int32_t i = 0; i < 4; ++i) {
        c.x[i] = turned ? ax + dx[i] * cs + dy[i] * sn : ax + dx[i];
        c.y[i] = turned ? ay - dx[i] * sn + dy[i] * cs : ay + dy[i];
    }
    return c;
}

// Expands four corners into six vertices by one row of kOrders. `out` must have room for six; the
// depth is the one in force now, not when the batch is flushed.
void GR_Quad_Fill(GR_PrimVertex* out, const GR_QuadCorners& corners, const GR_QuadUV& uv, const uint32_t colours[4],
                  GR_QuadOrder order, bool ids) {
    const int32_t o = int32_t(order);
    const float u[4] = {uv.left, uv.right, uv.right, uv.left}, v[4] = {uv.top, uv.top, uv.bottom, uv.bottom};
    // Both are needed: the caller must allow marking and the switch must be on.
    const bool mark = ids && g_cornerIds;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t k = kOrders[o][i];
        // The id belongs to the corner, so the two vertices that share a corner get the same mark.
        // Standard order with 0xFF808080: top-right becomes 0xFF808081, bottom-left 0xFF818081.
        const uint32_t colour = mark ? (colours[k] & ~kIdMask) | kIdBits[kCornerIds[o][k]] : colours[k];
        out[i] = {corners.x[k], corners.y[k], g_GRTransform.depth, colour, u[k], v[k]};
    }
}

// The common end of the single-quad routines: asks the batch for six vertices, which lets quads of
// one texture share a triangle list.
void GR_Quad_WriteOrdered(DeviceTexture* texture, const GR_QuadCorners& corners, const GR_QuadUV& uv,
                          const uint32_t colours[4], GR_QuadOrder order, bool ids) {
    auto* out = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, texture, GR_VERTEX_PRIM, 6));
    // Without room from the batch the quad is dropped, and the routines above this still answer
    // true.
    if (out) GR_Quad_Fill(out, corners, uv, colours, order, ids);
}

// ---- the routines ----

void GR_Quad_SetCornerIds(bool on) { g_cornerIds = on; }
bool GR_Quad_CornerIds() { return g_cornerIds; }

void GR_Quad_Write(DeviceTexture* texture, const GR_QuadCorners& corners, float leftU, float topV, float rightU,
                   float bottomV, const uint32_t colours[4]) {
    GR_Quad_WriteOrdered(texture, corners, {leftU, topV, rightU, bottomV}, colours, GR_QuadOrder::Standard, false);
}

bool GR_Texture_Draw(int32_t slot, float x, float y) {
    GR_QuadSource s;
    if (!GR_Quad_SlotSource(slot, s)) return false;
    uint32_t colours[4];
    Fill4(colours, White());
    const GR_QuadCorners corners = GR_Quad_Place(x, y, 0, 0, s.width, s.height, 0, kTurnThreshold);
    // The far texture coordinate is the image size times the inverse texture size, which is below
    // 1 when the device texture is larger than the image.
    GR_Quad_WriteOrdered(s.texture, corners, {0, 0, s.width * s.invWidth, s.height * s.invHeight}, colours,
                         GR_QuadOrder::Standard, true);
    return true;
}

bool GR_TPE_Draw(TexturePageEntry* entry, float x, float y) {
    GR_QuadSource s;
    if (!GR_Quad_PageSource(entry, s)) return false;
    // Must come before the crop size is used for the corners.
    FixCrop(*entry);
    uint32_t colours[4];
    Fill4(colours, White());
    // The offset puts the trimmed image where it sat in the untrimmed one. The quad has the crop
    // size while the texture coordinates span the source rectangle, so a source stored at another
    // size is stretched to fit.
    const float left = x + entry->xOffset, top = y + entry->yOffset;
    const GR_QuadCorners corners =
        GR_Quad_Place(left, top, 0, 0, entry->cropWidth, entry->cropHeight, 0, kTurnThreshold);
    GR_Quad_WriteOrdered(s.texture, corners, GR_Quad_EntryUV(*entry, s), colours, GR_QuadOrder::Standard, true);
    return true;
}

bool GR_Texture_DrawExt(int32_t slot, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                        float angle, uint32_t colour, float alpha) {
    GR_QuadSource s;
    if (!GR_Quad_SlotSource(slot, s)) return false;
    // The inverse size is replaced together with the size, so 8 x 1/8 = 1 and the whole texture is
    // shown.
    if (s.width == 0 || s.height == 0) {
        s.width = s.height = kEmptySlotSize;
        s.invWidth = s.invHeight = 1.0f / kEmptySlotSize;
    }
    // Offsets are scaled before turning, which keeps the origin on (x, y) at any scale and angle:
    // origin 16 at scale 2 puts the left edge 32 pixels before x.
    const float left = -xOrigin * xScale, top = -yOrigin * yScale;
    const GR_QuadCorners corners =
        GR_Quad_Place(x, y, left, top, left + xScale * s.width, top + yScale * s.height, angle, kTurnThreshold);
    uint32_t colours[4];
    Fill4(colours, GR_ColourAlphaToARGB(int32_t(colour), alpha));
    GR_Quad_WriteOrdered(s.texture, corners, {0, 0, s.width * s.invWidth, s.height * s.invHeight}, colours,
                         GR_QuadOrder::Standard, false);
    return true;
}

bool GR_TPE_DrawExt(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                    float yScale, float angle, uint32_t colour, float alpha) {
    GR_QuadSource s;
    if (!GR_Quad_PageSource(entry, s)) return false;
    FixCrop(*entry);
    // The origin counts from the untrimmed image's corner, so the trim offset is taken into
    // account before scaling: offset 5, origin 16 and scale 2 give a left edge at -22.
    const float left = (entry->xOffset - xOrigin) * xScale, top = (entry->yOffset - yOrigin) * yScale;
    const GR_QuadCorners corners = GR_Quad_Place(x, y, left, top, left + xScale * entry->cropWidth,
                                                 top + yScale * entry->cropHeight, angle, kTurnThreshold);
    uint32_t colours[4];
    Fill4(colours, GR_ColourAlphaToARGB(int32_t(colour), alpha));
    GR_Quad_WriteOrdered(s.texture, corners, GR_Quad_EntryUV(*entry, s), colours, GR_QuadOrder::Standard, true);
    return true;
}

// The rectangle is used as given and not cut to the slot's size, so its texture coordinates can
// run past the image.
bool GR_Texture_DrawPart(int32_t slot, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t colour, float alpha) {
    GR_QuadSource s;
    if (!GR_Quad_SlotSource(slot, s)) return false;
    const GR_QuadCorners corners = GR_Quad_Place(x, y, 0, 0, width * xScale, height * yScale, angle, kTurnThreshold);
    const GR_QuadUV uv{left * s.invWidth, top * s.invHeight, (left + width) * s.invWidth, (top + height) * s.invHeight};
    uint32_t colours[4];
    Fill4(colours, GR_ColourAlphaToARGB(int32_t(colour), alpha));
    GR_Quad_WriteOrdered(s.texture, corners, uv, colours, GR_QuadOrder::Standard, false);
    return true;
}

bool GR_TPE_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xScale, float yScale, float angle, uint32_t colour, float alpha) {
    GR_QuadSource s;
    if (!GR_Quad_PageSource(entry, s)) return false;
    const TexturePageEntry& e = *entry;
    TrimmedPart p = Trim(e, left, top, width, height, x, y, xScale, yScale, angle);
    // Trim has made sx zero or more, so this cuts what runs past the right edge: crop width 20, sx
    // 15 and width 10 leave 5.
    p.width = std::min(p.width, e.cropWidth - p.sx);
    p.height = std::min(p.height, e.cropHeight - p.sy);
    // Nothing visible is still a success. This also catches a crop size of 0, which must not reach
    // the divisions below.
    if (p.width <= 0 || p.height <= 0) return true;
    const GR_QuadCorners corners =
        GR_Quad_Place(p.x, p.y, 0, 0, p.width * xScale, p.height * yScale, angle, kTurnThreshold);
    // Source pixels per pixel of the trimmed image: a source 64 wide standing for a crop of 128
    // gives 0.5, so a part 10 wide samples 5.
    const float kx = float(e.width) / float(e.cropWidth), ky = float(e.height) / float(e.cropHeight);
    const float u0 = e.x + kx * p.sx, v0 = e.y + ky * p.sy;
    const GR_QuadUV uv{u0 * s.invWidth, v0 * s.invHeight, (u0 + kx * p.width) * s.invWidth,
                       (v0 + ky * p.height) * s.invHeight};
    uint32_t colours[4];
    Fill4(colours, GR_ColourAlphaToARGB(int32_t(colour), alpha));
    GR_Quad_WriteOrdered(s.texture, corners, uv, colours, GR_QuadOrder::Part, true);
    return true;
}

bool GR_Texture_DrawGeneral(int32_t slot, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha) {
    GR_QuadSource s;
    if (!GR_Quad_SlotSource(slot, s)) return false;
    // The coarser threshold applies here: an angle of 0.005 turns a part but leaves this form
    // upright.
    const GR_QuadCorners corners =
        GR_Quad_Place(x, y, 0, 0, width * xScale, height * yScale, angle, kGeneralTurnThreshold);
    const GR_QuadUV uv{left * s.invWidth, top * s.invHeight, (left + width) * s.invWidth, (top + height) * s.invHeight};
    // One alpha serves all four corners; only the colours differ.
    const uint32_t colours[4] = {
        GR_ColourAlphaToARGB(int32_t(colour1), alpha), GR_ColourAlphaToARGB(int32_t(colour2), alpha),
        GR_ColourAlphaToARGB(int32_t(colour3), alpha), GR_ColourAlphaToARGB(int32_t(colour4), alpha)};
    GR_Quad_WriteOrdered(s.texture, corners, uv, colours, GR_QuadOrder::Standard, false);
    return true;
}

bool GR_TPE_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                        uint32_t colour3, uint32_t colour4, float alpha) {
    GR_QuadSource s;
    if (!GR_Quad_PageSource(entry, s)) return false;
    const TexturePageEntry& e = *entry;
    TrimmedPart p = Trim(e, left, top, width, height, x, y, xScale, yScale, angle);
    p.width = std::min(p.width, float(e.cropWidth));
    p.height = std::min(p.height, float(e.cropHeight));
    // Placed from the anchor Trim returned, not from x and y, or a part starting in the margin
    // would shift.
    const GR_QuadCorners corners =
        GR_Quad_Place(p.x, p.y, 0, 0, p.width * xScale, p.height * yScale, angle, kGeneralTurnThreshold);
    const float u0 = e.x + p.sx, v0 = e.y + p.sy;
    const GR_QuadUV uv{u0 * s.invWidth, v0 * s.invHeight, (u0 + p.width) * s.invWidth, (v0 + p.height) * s.invHeight};
    // Alpha is rounded once and put into each colour, so the four corners share exactly one alpha
    // byte.
    const uint8_t a = GR_Quad_RoundedAlpha(alpha);
    const uint32_t colours[4] = {GR_ColourWithAlpha(colour1, a), GR_ColourWithAlpha(colour2, a),
                                 GR_ColourWithAlpha(colour3, a), GR_ColourWithAlpha(colour4, a)};
    GR_Quad_WriteOrdered(s.texture, corners, uv, colours, GR_QuadOrder::Standard, true);
    return true;
}

bool GR_TPE_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha) {
    GR_QuadSource s;
    if (!GR_Quad_PageSource(entry, s)) return false;
    // The corners go in as given, with no scale, angle or trim offset. Each triangle maps the
    // texture on its own, so a shape that is not a parallelogram shows a bend along the diagonal
    // from top-left to bottom-right.
    const GR_QuadCorners corners{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    uint32_t colours[4];
    Fill4(colours, GR_ColourAlphaToARGB(int32_t(colour), alpha));
    GR_Quad_WriteOrdered(s.texture, corners, GR_Quad_EntryUV(*entry, s), colours, GR_QuadOrder::Standard, true);
    return true;
}

void GR_Quad_ResetState() { g_cornerIds = false; }
