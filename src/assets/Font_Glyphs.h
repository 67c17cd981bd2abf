// The pieces of glyph drawing that have an answer of their own: where a font's glyph images lie,
// and the quad of one glyph, upright or turned, before it goes into the batch.
#pragma once
#include <cstdint>

#include "render/GR_QuadWrite.h"

class CFontVn;
struct FontGlyph;

// Where a font's glyph images lie: the texture (null: nothing can be drawn), its texel size, the
// page entry's corner in it, and the margin by which texture rectangles grow (the page entry's
// way only).
struct FontGlyphSource {
    DeviceTexture* texture = nullptr;
    float texelWidth = 1, texelHeight = 1;
    float originX = 0, originY = 0;
    float margin = 0;
};
FontGlyphSource Font_GlyphSource(const CFontVn& font);
// The glyph's rectangle of the texture, grown by the margin on every side.
GR_QuadUV Font_GlyphTexture(const FontGlyphSource& source, const FontGlyph& glyph);

// The quad of a glyph at pen (x, y) with scales sx, sy and margin m, upright.
GR_QuadCorners Font_UprightGlyphQuad(const FontGlyph& g, float x, float y, float sx, float sy, float m);
// The same turned: c and s the cosine and sine of the angle.
GR_QuadCorners Font_TurnedGlyphQuad(const FontGlyph& g, float x, float y, float xs, float ys, float c, float s,
                                    float m);

// The corner colours of a glyph that covers t..t + shift of a line `width` wide, in the line's
// gradient: c1 to c2 along the top, c4 to c3 along the bottom (0xBBGGRR each).
struct FontGradient {
    int32_t c1, c2, c3, c4;
    float width;
    void Corners(float t, float shift, uint32_t out[4]) const;
};

// A line of a sprite font: each glyph but the space draws its frame; the pen follows the angle
// (degrees). With a gradient the frames take its corner colours, else the one colour.
void Font_DrawSpriteLine(const CFontVn& font, float x, float y, const uint16_t* text, float xscale, float yscale,
                         float angle, int32_t colour, const FontGradient* gradient, float alpha);
