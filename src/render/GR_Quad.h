// Textured quads: every sprite frame, background, font glyph and surface on screen is one. The
// GR_TPE_ routines draw a texture-page entry (a rectangle of a shared page, GR_TPage.h), the
// GR_Texture_ routines a whole texture slot. Each quad is two triangles of GR_PrimVertex in the
// vertex batch, with the page's or slot's texture and z at the drawing depth.
//
// Quads land on whole pixels: a quad from (x, y) covers the pixels whose centres lie inside it,
// and with the device's half-pixel correction each pixel samples its texel's centre.
//
// Angles are radians; a corner at (dx, dy) from the anchor lands at
// (ax + dx cos a + dy sin a, ay - dx sin a + dy cos a), or unturned while |a| is below the
// routine's threshold. Colours are 0xBBGGRR with an alpha real; routines without a colour draw
// white with the draw alpha. All answer false for a null entry, an entry whose page is not a slot
// in use, or a slot not in use, and true otherwise, also when nothing needed drawing. Main thread
// only.
#pragma once
#include <cstdint>

struct DeviceTexture;
struct TexturePageEntry;

// Corners top-left, top-right, bottom-right, bottom-left.
struct GR_QuadCorners {
    float x[4], y[4];
};

// While on, the page-entry routines and GR_Texture_Draw mark each vertex colour with its corner in
// the lowest bits of blue and red: top-left 0, top-right blue, bottom-right red, bottom-left both.
void GR_Quad_SetCornerIds(bool on);
bool GR_Quad_CornerIds();

// (x, y) to (x + the slot's width, y + its height).
bool GR_Texture_Draw(int32_t slot, float x, float y);
// The trimmed image at (x + x offset, y + y offset); a crop size of 0 becomes 1 in the entry.
bool GR_TPE_Draw(TexturePageEntry* entry, float x, float y);
// About the origin, scaled, turned (threshold 0.001).
bool GR_Texture_DrawExt(int32_t slot, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                        float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawExt(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                    float yScale, float angle, uint32_t colour, float alpha);
// A rectangle of the texture's pixels from its top-left corner at (x, y) (threshold 0.001).
bool GR_Texture_DrawPart(int32_t slot, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t colour, float alpha);
// A rectangle of the untrimmed image; what lies in the trimmed-away margin is not drawn and moves
// the rest to where it would have been.
bool GR_TPE_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xScale, float yScale, float angle, uint32_t colour, float alpha);
// As the part forms, with corner colours top-left, top-right, bottom-right, bottom-left (threshold
// 0.01).
bool GR_Texture_DrawGeneral(int32_t slot, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha);
bool GR_TPE_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                        uint32_t colour3, uint32_t colour4, float alpha);
// The entry's whole source rectangle on four free corners: top-left, top-right, bottom-right,
// bottom-left.
bool GR_TPE_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, uint32_t colour, float alpha);
// Copies of the slot at whole-pixel steps over the area, in the directions asked; one copy at
// (x, y) in a direction not tiled. False when a copy is less than a pixel wide or high.
bool GR_Texture_DrawTiled(int32_t slot, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          bool tileX, bool tileY, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                          uint32_t colour, float alpha);
// Copies of the entry, a step of its untrimmed size apart, over the current view's visible area;
// drawn once when tiling neither way or while a perspective camera draws. False for a scale below
// 0.0001, and for more copies than the batch could ever hold.
bool GR_TPE_DrawTiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                      float yScale, bool tileX, bool tileY, uint32_t colour, float alpha);
// One quad's six vertices in the order top-left, top-right, bottom-right, bottom-right,
// bottom-left, top-left, with the colours (vertex colours 0xAARRGGBB) as given.
void GR_Quad_Write(DeviceTexture* texture, const GR_QuadCorners& corners, float leftU, float topV, float rightU,
                   float bottomV, const uint32_t colours[4]);

// Corner ids off.
void GR_Quad_ResetState();
