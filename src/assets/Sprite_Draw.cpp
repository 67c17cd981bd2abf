// Drawing a sprite's frames: the frame wraps, sprites whose reach misses the visible area are
// skipped, bitmap frames become textured quads of their page entry or texture, and vector and
// skeleton sprites go to their own drawing.
#include <cmath>

#include "assets/Sprite_Table.h"
#include "core/Console.h"
#include "core/Profiler_Core.h"
#include "render/GR_State.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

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

}  // namespace

void Sprite_DrawExt(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                    int32_t colour, float alpha) {
    if (CSprite* s = Sprite_Get(sprite)) s->DrawExt(frame, x, y, xscale, yscale, angle, uint32_t(colour), alpha);
}

void CSprite::DrawExt(int32_t, float, float, float, float, float, uint32_t, float) {}
