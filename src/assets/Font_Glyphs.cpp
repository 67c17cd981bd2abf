// Measuring and drawing one line of text with a font: glyph quads cut from the font's page (or
// its texture) into the vertex batch, or sprite frames for sprite fonts.
#include "assets/Font_Glyphs.h"

#include <cmath>

#include "assets/Font_Table.h"
#include "core/Math_Trig.h"
#include "render/GR_Batch.h"
#include "render/GR_Colour.h"
#include "render/GR_Primitive.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

// In degrees; DrawTextTransformed takes a smaller angle, of either sign, as no turn at all.
constexpr float kUprightBelow = 0.001f;

GR_QuadCorners FromCorners(const float xs[4], const float ys[4]) {
    GR_QuadCorners quad;
    for (int i = 0; i < 4; ++i) {
        quad.x[i] = xs[i];
        quad.y[i] = ys[i];
    }
    return quad;
}

}  // namespace

// A font with a page entry draws from the texture of that page, and its glyph coordinates count
// from the entry's corner. A font without one draws from its own texture slot with origin 0, 0 and
// no margin. When the slot yields no texture the defaults go back with a null texture, which
// DrawGlyphQuads takes as its sign to draw nothing.
FontGlyphSource Font_GlyphSource(const CFontVn& font) {
    FontGlyphSource source;
    const TexturePageEntry* page = font.GetPageEntry();
    const TextureEntry* entry = GR_Texture_Get(page ? GR_TPE_PageSlot(*page) : font.GetTexture());
    if (!entry || !entry->texture) return source;
    source.texture = entry->texture;
    source.texelWidth = entry->invWidth;
    source.texelHeight = entry->invHeight;
    if (page) {
        source.originX = float(page->x);
        source.originY = float(page->y);
        source.margin = font.GetQuadMargin();
    }
    return source;
}

// Texel positions times the texel size give 0..1 coordinates. With origin 0, margin 0.5 and a
// texture 256 wide, a glyph at x 10 of width 8 runs from 9.5/256 to 18.5/256.
GR_QuadUV Font_GlyphTexture(const FontGlyphSource& s, const FontGlyph& g) {
    const float m = s.margin;
    return {(s.originX + float(g.x) - m) * s.texelWidth, (s.originY + float(g.y) - m) * s.texelHeight,
            (s.originX + float(g.x) + float(g.width) + m) * s.texelWidth,
            (s.originY + float(g.y) + float(g.height) + m) * s.texelHeight};
}

// The scale applies to the offset and the size but not to the margin. At pen x 100 with offset 1,
// width 8, scale 2 and margin 0.5 the quad runs from 101.5 to 118.5.
GR_QuadCorners Font_UprightGlyphQuad(const FontGlyph& g, float x, float y, float sx, float sy, float m) {
    const float left = x + float(g.offset) * sx - m;
    const float right = x + float(g.offset) * sx + float(g.width) * sx + m;
    const float top = y - m;
    const float bottom = y + float(g.height) * sy + m;
    // Clockwise from the top left, the same order in which FontGradient::Corners writes its
    // colours.
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    return FromCorners(xs, ys);
}

// Screen y grows downwards, so a positive angle turns the line anticlockwise: (wx, wy) is the
// glyph's width along the line and (hx, hy) its height across it. At 90 degrees c is 0 and s is 1,
// so the width runs straight up and the height to the right. At angle 0 this agrees with the
// upright quad only when the margin is 0, so the upright branch of DrawTextTransformed is more
// than a shortcut.
GR_QuadCorners Font_TurnedGlyphQuad(const FontGlyph& g, float x, float y, float xs, float ys, float c, float s,
                                    float m) {
    const float d = x + c * xs * float(g.offset);
    const float e = y - s * xs * float(g.offset);
    const float wx = c * xs * float(g.width), wy = -s * xs * float(g.width);
    const float hx = s * ys * float(g.height), hy = c * ys * float(g.height);
    // The margin moves both coordinates of the top corners back and of the bottom corners on.
    const float cx[4] = {d - m, d + wx - m, d + wx + hx + m, d + hx + m};
    const float cy[4] = {e - m, e + wy - m, e + wy + hy + m, e + hy + m};
    return FromCorners(cx, cy);
}

void FontGradient::Corners(float t, float shift, uint32_t out[4]) const {
    // A line that measures nothing has no gradient to run along: its glyphs take the start colours.
    const float from = width > 0 ? t / width : 0, to = width > 0 ? (t + shift) / width : 0;
    out[0] = GR_MergeColour(uint32_t(c1), uint32_t(c2), from);
    out[1] = GR_MergeColour(uint32_t(c1), uint32_t(c2), to);
    out[2] = GR_MergeColour(uint32_t(c4), uint32_t(c3), to);
    out[3] = GR_MergeColour(uint32_t(c4), uint32_t(c3), from);
}

// ---- CFontVn's measuring and drawing ----

int32_t CFontVn::TextWidth(const uint16_t* text) {
    int32_t width = 0;
    // A character without a glyph adds 0, just as the drawing loops skip it without moving the
    // pen, so the measured and drawn widths stay in step. Null text measures 0.
    for (const uint16_t* p = text; p && *p; ++p) width += GlyphShift(*p);
    return width;
}

namespace {

// Draws the glyph quads of one line: `place` gives each glyph's corners and moves the pen. The
// line stops where the batch has no more room.
template <typename Place>
void DrawGlyphQuads(const CFontVn& font, const uint16_t* text, int32_t colour, float alpha, Place place) {
    // Taken once for the whole line, since the texture, origin and margin are the same for all its
    // glyphs.
    const FontGlyphSource source = Font_GlyphSource(font);
    if (!source.texture) return;
    uint32_t colours[4];
    for (uint32_t& c : colours) c = GR_ColourAlphaToARGB(colour, alpha);
    for (const uint16_t* p = text; *p; ++p) {
        // The lookup has to come before the texture rectangle is worked out: for a TrueType font
        // it may place the glyph in the cache and so change its x and y.
        const FontGlyph* g = font.FindGlyph(*p);
        if (!g) continue;
        // Six vertices make the two triangles of one quad.
        auto* v =
            static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, source.texture, GR_VERTEX_PRIM, 6));
        if (!v) return;
        GR_Quad_Fill(v, place(*g, source.margin), Font_GlyphTexture(source, *g), colours, GR_QuadOrder::Standard,
                     true);
    }
}

}  // namespace

// A sprite font has no glyph quads and goes through the transformed form with its own scale and
// angle 0. For the others the lambda holds x by reference, so each call moves the pen for the next
// glyph; the quad is built first because it needs the pen's old place.
void CFontVn::DrawText(float x, float y, const uint16_t* text, int32_t colour, float alpha) {
    if (m_sprite >= 0) return DrawTextTransformed(x, y, text, m_scaleX, m_scaleY, 0, colour, alpha);
    const float sx = m_scaleX, sy = m_scaleY;
    DrawGlyphQuads(*this, text, colour, alpha, [&](const FontGlyph& g, float m) {
        const GR_QuadCorners quad = Font_UprightGlyphQuad(g, x, y, sx, sy, m);
        x += float(g.shift) * sx;
        return quad;
    });
}

void CFontVn::DrawTextTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                  int32_t colour, float alpha) {
    // The test does not wrap the angle: 0.0005 counts as upright, while 360 takes the turned path.
    const bool upright = std::fabs(angle) < kUprightBelow;
    if (m_sprite >= 0) {
        Font_DrawSpriteLine(*this, x, y, text, xscale, yscale, upright ? 0 : angle, colour, nullptr, alpha);
        return;
    }
    const float r = angle * kMathDegToRadFactor;
    const float c = std::cos(r), s = std::sin(r);
    DrawGlyphQuads(*this, text, colour, alpha, [&](const FontGlyph& g, float m) {
        if (upright) {
            const GR_QuadCorners quad = Font_UprightGlyphQuad(g, x, y, xscale, yscale, m);
            x += float(g.shift) * xscale;
            return quad;
        }
        const GR_QuadCorners quad = Font_TurnedGlyphQuad(g, x, y, xscale, yscale, c, s, m);
        // The advance is laid along the turned line: at 90 degrees x stands still and y falls by
        // the scaled shift.
        x += c * xscale * float(g.shift);
        y -= s * xscale * float(g.shift);
        return quad;
    });
}

// With the font's own scale and no angle the turned form is the plain one: the glyphs land at
// (x + offset x scale, y) and the pen moves by shift x scale.
void CFontVn::DrawTextColour(float x, float y, const uint16_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             float alpha) {
    DrawTextTransformedColour(x, y, text, m_scaleX, m_scaleY, 0, c1, c2, c3, c4, alpha);
}

void CFontVn::DrawTextTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale,
                                        float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) {
    // The width must be the sum of the same shifts that t runs through below, so that the last
    // glyph ends at exactly 1 of the gradient.
    const FontGradient gradient{c1, c2, c3, c4, float(TextWidth(text))};
    if (m_sprite >= 0) {
        // The colour 0 is a filler: with a gradient given, the sprite line does not use it. The
        // angle goes over in degrees, whereas the glyph calls below take the radians in r.
        Font_DrawSpriteLine(*this, x, y, text, xscale, yscale, angle, 0, &gradient, alpha);
        return;
    }
    TexturePageEntry* page = GetPageEntry();
    const float r = angle * kMathDegToRadFactor;
    const float c = std::cos(r), s = std::sin(r);
    float t = 0;
    for (const uint16_t* p = text; p && *p; ++p) {
        const FontGlyph* g = FindGlyph(*p);
        if (!g) continue;
        uint32_t colours[4];
        gradient.Corners(t, float(g->shift), colours);
        const float gx = x + c * float(g->offset) * xscale, gy = y - s * float(g->offset) * xscale;
        // With a page entry the glyph's x and y count from the entry's corner; without one they
        // are places in the texture itself.
        if (page)
            GR_TPE_DrawGeneral(page, g->x, g->y, g->width, g->height, gx, gy, xscale, yscale, r, colours[0],
                               colours[1], colours[2], colours[3], alpha);
        else
            GR_Texture_DrawGeneral(m_texture, g->x, g->y, g->width, g->height, gx, gy, xscale, yscale, r, colours[0],
                                   colours[1], colours[2], colours[3], alpha);
        x += c * float(g->shift) * xscale;
        y -= s * float(g->shift) * xscale;
        // Unlike the pen, t moves by the bare shift, without scale or angle, to match the
        // gradient's width.
        t += float(g->shift);
    }
}
