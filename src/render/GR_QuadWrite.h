// Inside the quad module: the texture a quad samples, and writing one quad's vertices in one of
// the orders the routines use.
#pragma once
#include <cstdint>

#include "render/GR_Quad.h"

struct GR_QuadSource {
    DeviceTexture* texture = nullptr;
    float invWidth = 1, invHeight = 1;  // of the device texture
    float width = 0, height = 0;        // a slot's image size
};

// False for a slot not in use.
bool GR_Quad_SlotSource(int32_t slot, GR_QuadSource& source);
// False for a null entry or one whose page is not a slot in use.
bool GR_Quad_PageSource(const TexturePageEntry* entry, GR_QuadSource& source);

// alpha x 255 held to 0..255 and rounded to nearest.
uint8_t GR_Quad_RoundedAlpha(float alpha);

struct GR_QuadUV {
    float left, top, right, bottom;
};
// The entry's source rectangle in texture coordinates.
GR_QuadUV GR_Quad_EntryUV(const TexturePageEntry& entry, const GR_QuadSource& source);

// The corners of an offset rectangle around the anchor, turned unless |angle| is below the
// threshold.
GR_QuadCorners GR_Quad_Place(float ax, float ay, float left, float top, float right, float bottom, float angle,
                             float threshold);

// Which corner each of the six vertices takes, and the corner ids they carry.
enum class GR_QuadOrder {
    Standard,  // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left; ids 0, 1, 2, 3
    Part,      // top-left, top-right, bottom-left, top-right, bottom-right, bottom-left; ids 0, 1, 2, 3
    Tiled,     // bottom-left, top-left, top-right, top-right, bottom-right, bottom-left; ids 1, 2, 3, 0
};
// colours are vertex colours per corner (top-left, top-right, bottom-right, bottom-left); with
// `ids` they are marked with the corner ids while those are on.
void GR_Quad_WriteOrdered(DeviceTexture* texture, const GR_QuadCorners& corners, const GR_QuadUV& uv,
                          const uint32_t colours[4], GR_QuadOrder order, bool ids);
// The same in vertices the caller has from the batch.
void GR_Quad_Fill(struct GR_PrimVertex* out, const GR_QuadCorners& corners, const GR_QuadUV& uv,
                  const uint32_t colours[4], GR_QuadOrder order, bool ids);
