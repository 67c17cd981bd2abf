// The tiled quad routines.
#include <algorithm>
#include <cmath>

#include "render/GR_Batch.h"
#include "render/GR_Colour.h"
#include "render/GR_Primitive.h"
#include "render/GR_QuadWrite.h"
#include "render/GR_RoomHooks.h"
#include "render/GR_TPage.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

// Also refuses negative scales, for the page-entry form.
constexpr float kSmallestScale = 0.0001f;
// More copies than this are refused: a scale or image that small would keep the frame busy for
// minutes and fill no pixel more than a sane tiling does.
constexpr int64_t kMostTiles = int64_t(1) << 20;
// Rounded down to whole quads, so no request exceeds the batch's size or splits a quad.
constexpr uint32_t kTilesPerRequest = GR_BATCH_MAX_VERTICES / 6;

// The first start at or before `start` on the grid through `at` with step `step` whose copy still
// reaches `start`, or `at` itself when not tiling.
int64_t FirstStart(float at, int64_t step, float start, bool tile) {
    // The grid lies on whole pixels, so the position is rounded before anything else.
    int64_t j = std::llrint(at);
    if (!tile) return j;
    // The remainder takes the sign of `j`, so after the next line `j` lies above -step and at or
    // below 0. `step` must not be 0.
    j %= step;
    if (j > 0) j -= step;
    // Distance from the end of that copy to `start`. With at 70, step 32 and start 100: j is 6,
    // then -26, behind is 94, three steps are added and j is 70, whose copy ends at 102.
    const double behind = double(start) - double(j + step);
    if (behind > 0) j += int64_t(std::ceil(behind / double(step))) * step;
    return j;
}

// Copies from `first` on while they start before `end`; one when not tiling.
int64_t CopyCount(int64_t first, int64_t step, double end, bool tile) {
    if (!tile) return 1;
    // Rounded up so that a copy cut by the end counts: first 70, step 32 and end 200 give 5, the
    // last starting at 198. An end at or before `first` gives none.
    return double(first) < end ? int64_t(std::ceil((end - double(first)) / double(step))) : 0;
}

}  // namespace

bool GR_Texture_DrawTiled(int32_t slot, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          bool tileX, bool tileY, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                          uint32_t colour, float alpha) {
    GR_QuadSource s;
    if (!GR_Quad_SlotSource(slot, s)) return false;
    const float tw = s.width * xScale, th = s.height * yScale;
    // The step drops the fraction while each quad keeps its full size: a copy 10.6 wide is
    // repeated every 10 pixels and overlaps the next by 0.6.
    const int64_t TW = int64_t(std::trunc(tw)), TH = int64_t(std::trunc(th));
    // Must precede the grid computation, which divides by the step; it also turns away negative
    // scales.
    if (!(tw >= 1) || !(th >= 1)) return false;
    const int64_t column0 = FirstStart(x, TW, areaLeft, tileX), row0 = FirstStart(y, TH, areaTop, tileY);
    const int64_t columns = CopyCount(column0, TW, double(areaLeft) + double(areaWidth), tileX);
    const int64_t rows = CopyCount(row0, TH, double(areaTop) + double(areaHeight), tileY);
    // Refused before the first vertex is asked for, so nothing is half drawn. One-pixel copies
    // over 4096 x 2160 would be 8,847,360, well over the limit of 1,048,576.
    if (columns * rows > kMostTiles) return false;
    const uint32_t c = GR_ColourWithAlpha(colour, GR_Quad_RoundedAlpha(alpha));
    // Offsets from a copy's start, the same for each copy.
    const float left = -xScale * xOrigin, right = tw + left, top = -yScale * yOrigin, bottom = th + top;
    const float ru = s.width * s.invWidth, bv = s.height * s.invHeight;
    for (int64_t col = 0; col < columns; ++col) {
        const float cx = float(column0 + col * TW);
        for (int64_t row = 0; row < rows; ++row) {
            const float ry = float(row0 + row * TH);
            // A fan needs four vertices instead of six, in order around the quad from the
            // top-left.
            auto* v =
                static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLEFAN, s.texture, GR_VERTEX_PRIM, 4));
            // A full batch ends the tiling; copies written before stay, and the answer is still
            // true.
            if (!v) return true;
            const float z = g_GRTransform.depth;
            v[0] = {cx + left, ry + top, z, c, 0, 0};
            v[1] = {cx + right, ry + top, z, c, ru, 0};
            v[2] = {cx + right, ry + bottom, z, c, ru, bv};
            v[3] = {cx + left, ry + bottom, z, c, 0, bv};
        }
    }
    return true;
}

bool GR_TPE_DrawTiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                      float yScale, bool tileX, bool tileY, uint32_t colour, float alpha) {
    GR_QuadSource s;
    if (xScale < kSmallestScale || yScale < kSmallestScale || !GR_Quad_PageSource(entry, s)) return false;
    const GR_RoomHooks& hooks = GR_GetRoomHooks();
    // The hook may be unset, so it is tested before it is called.
    const bool perspective = Layers_InUse && hooks.perspectiveCameraDrawing && hooks.perspectiveCameraDrawing();
    if (perspective || (!tileX && !tileY))
        return GR_TPE_DrawExt(entry, xOrigin, yOrigin, x, y, xScale, yScale, 0, colour, alpha);
    const TexturePageEntry& e = *entry;
    // The step is the untrimmed size, so the trimmed margins stay as gaps between the copies.
    const float sw = e.untrimmedWidth * xScale, sh = e.untrimmedHeight * yScale;
    // Only a tiled direction needs a positive step, since it is the divisor below; in the other
    // one the index stays 0.
    if ((tileX && !(sw > 0)) || (tileY && !(sh > 0))) return false;
    // Brings the area up to date before its edges are used.
    GR_View_UpdateVisibleArea();
    const GR_IntRect& area = g_GRView.visibleArea;
    int64_t columns = 1, rows = 1;
    if (tileX) {
        // Starts one or two steps before the left edge at most, in line with x: area left 100, x
        // 70 and step 32 give 100 - 30 - 32 = 38.
        x = float(area.left) + std::fmod(x - float(area.left), sw) - sw;
        // The 2 extra copies make up for that early start: an area 640 wide with step 32 gives 22
        // columns, reaching from 38 to 742 and so past the right edge at 740.
        columns = int64_t(std::trunc((float(area.right - area.left) + (sw - 1)) / sw + 2));
    }
    if (tileY) {
        y = float(area.top) + std::fmod(y - float(area.top), sh) - sh;
        rows = int64_t(std::trunc((float(area.bottom - area.top) + (sh - 1)) / sh + 2));
    }
    if (columns < 1 || rows < 1) return true;
    if (columns * rows > kMostTiles) return false;
    const GR_QuadUV uv = GR_Quad_EntryUV(e, s);
    uint32_t colours[4];
    std::fill(colours, colours + 4, GR_ColourAlphaToARGB(int32_t(colour), alpha));
    const float width = e.cropWidth * xScale, height = e.cropHeight * yScale;
    // The trim offset is scaled like the image and is the same in each copy.
    const float x0 = x + e.xOffset * xScale, y0 = y + e.yOffset * yScale;
    const int64_t tiles = columns * rows;
    // Asks for many copies at once, as many as fit one request; the last request takes the rest.
    for (int64_t first = 0; first < tiles; first += kTilesPerRequest) {
        const auto count = uint32_t(std::min<int64_t>(kTilesPerRequest, tiles - first));
        auto* v = static_cast<GR_PrimVertex*>(
            GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, s.texture, GR_VERTEX_PRIM, count * 6));
        if (!v) return true;
        for (uint32_t i = 0; i < count; ++i, v += 6) {
            // Copies are numbered row by row: with 22 columns, copy 25 is row 1, column 3.
            const int64_t tile = first + i, r = tile / columns, c = tile % columns;
            // Computed from the index instead of by repeated addition, so rounding errors do not
            // build up across the area.
            const float left = x0 + float(c) * sw, top = y0 + float(r) * sh;
            const GR_QuadCorners corners{{left, left + width, left + width, left},
                                         {top, top, top + height, top + height}};
            GR_Quad_Fill(v, corners, uv, colours, GR_QuadOrder::Tiled, true);
        }
    }
    return true;
}
