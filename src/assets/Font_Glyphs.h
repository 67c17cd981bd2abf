// The pieces of glyph drawing that have an answer of their own: the vertex colour of a colour
// and alpha, and the quad of one glyph, upright or turned, before it goes into the batch.
#pragma once
#include <cstdint>

#include "render/GR_Batch.h"

class CFontVn;
struct FontGlyph;

// One glyph's quad: corners top-left, top-right, bottom-right, bottom-left; the texture
// rectangle (left u, top v, right u, bottom v); the corners' colours 0xAARRGGBB; the depth.
struct FontGlyphQuad {
    float x[4] = {}, y[4] = {};
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    uint32_t colour[4] = {};
    float z = 0;
};

// Where a font's glyph images lie: the texture (null: nothing can be drawn), its texel size, the
// page entry's corner in it, and the margin by which quads and their texture rectangles grow
// (the page entry's way only).
struct FontGlyphSource {
    DeviceTexture* texture = nullptr;
    float texelWidth = 1, texelHeight = 1;
    float originX = 0, originY = 0;
    float margin = 0;
};
FontGlyphSource Font_GlyphSource(const CFontVn& font);
// The glyph's rectangle of the texture, grown by the margin on every side.
void Font_SetGlyphTexture(FontGlyphQuad& quad, const FontGlyphSource& source, const FontGlyph& glyph);

// 0xAARRGGBB of a colour 0xBBGGRR and an alpha real: the alpha x 255 truncated and clamped.
uint32_t Font_VertexColour(int32_t colour, float alpha);
// The quad of a glyph at pen (x, y) with scales sx, sy and margin m, upright.
FontGlyphQuad Font_UprightGlyphQuad(const FontGlyph& g, float x, float y, float sx, float sy, float m);
// The same turned: c and s the cosine and sine of the angle.
FontGlyphQuad Font_TurnedGlyphQuad(const FontGlyph& g, float x, float y, float xs, float ys, float c, float s,
                                   float m);
// Six vertices, two triangles: top-left, top-right, bottom-right, bottom-right, bottom-left,
// top-left.
void Font_WriteGlyphQuad(GR_PrimVertex* vertices, const FontGlyphQuad& quad);

// A line of a sprite font: each glyph but the space draws its frame; the pen follows the angle
// (degrees).
void Font_DrawSpriteLine(const CFontVn& font, float x, float y, const uint16_t* text, float xscale, float yscale,
                         float angle, int32_t colour, float alpha);
