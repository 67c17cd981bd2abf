// Measuring and drawing one line of text with a font: glyph quads cut from the font's page (or
// its texture) into the vertex batch, or sprite frames for sprite fonts.
#include <cmath>

#include "assets/Asset_Services.h"
#include "assets/Font_Glyphs.h"
#include "assets/Font_Table.h"
#include "render/GR_Batch.h"
#include "render/GR_Colour.h"
#include "render/GR_PageEntry_Provisional.h"
#include "render/GR_Services.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kUprightBelow = 0.001f;

}  // namespace

uint32_t Font_VertexColour(int32_t colour, float alpha) {
    const float scaled = alpha * 255.0f;
    const int32_t a = !(scaled >= 0) ? 0 : scaled >= 256.0f ? 255 : int32_t(scaled);
    return GR_ColourWithAlpha(uint32_t(colour), uint8_t(a));
}

void Font_WriteGlyphQuad(GR_PrimVertex* v, const FontGlyphQuad& quad) {
    // Top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
    static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    const float u[4] = {quad.u0, quad.u1, quad.u1, quad.u0};
    const float t[4] = {quad.v0, quad.v0, quad.v1, quad.v1};
    for (int i = 0; i < 6; ++i) {
        const int c = kCorner[i];
        v[i] = {quad.x[c], quad.y[c], quad.z, quad.colour[c], u[c], t[c]};
    }
}

namespace {

// The corners' colours: one colour, marked with the corner ids while they are on.
void SetColours(FontGlyphQuad& quad, uint32_t colour) {
    for (uint32_t& c : quad.colour) c = colour;
}

}  // namespace

FontGlyphSource Font_GlyphSource(const CFontVn& font) {
    FontGlyphSource source;
    const TexturePageEntry* page = font.GetPageEntry();
    const TextureEntry* entry = GR_Texture_Get(page ? page->page : font.GetTexture());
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

void Font_SetGlyphTexture(FontGlyphQuad& quad, const FontGlyphSource& s, const FontGlyph& g) {
    const float m = s.margin;
    quad.u0 = (s.originX + float(g.x) - m) * s.texelWidth;
    quad.u1 = (s.originX + float(g.x) + float(g.width) + m) * s.texelWidth;
    quad.v0 = (s.originY + float(g.y) - m) * s.texelHeight;
    quad.v1 = (s.originY + float(g.y) + float(g.height) + m) * s.texelHeight;
}

FontGlyphQuad Font_UprightGlyphQuad(const FontGlyph& g, float x, float y, float sx, float sy, float m) {
    FontGlyphQuad quad;
    const float left = x + float(g.offset) * sx - m;
    const float right = x + float(g.offset) * sx + float(g.width) * sx + m;
    const float top = y - m;
    const float bottom = y + float(g.height) * sy + m;
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        quad.x[i] = xs[i];
        quad.y[i] = ys[i];
    }
    return quad;
}

FontGlyphQuad Font_TurnedGlyphQuad(const FontGlyph& g, float x, float y, float xs, float ys, float c, float s,
                                   float m) {
    FontGlyphQuad quad;
    const float d = x + c * xs * float(g.offset);
    const float e = y - s * xs * float(g.offset);
    const float wx = c * xs * float(g.width), wy = -s * xs * float(g.width);
    const float hx = s * ys * float(g.height), hy = c * ys * float(g.height);
    // The margin moves both coordinates of the top corners back and of the bottom corners on.
    const float cx[4] = {d - m, d + wx - m, d + wx + hx + m, d + hx + m};
    const float cy[4] = {e - m, e + wy - m, e + wy + hy + m, e + hy + m};
    for (int i = 0; i < 4; ++i) {
        quad.x[i] = cx[i];
        quad.y[i] = cy[i];
    }
    return quad;
}

// ---- CFontVn's measuring and drawing ----

int32_t CFontVn::TextWidth(const uint16_t* text) {
    int32_t width = 0;
    for (const uint16_t* p = text; p && *p; ++p) width += GlyphShift(*p);
    return width;
}

namespace {

// Draws the glyph quads of one line: `place` gives each glyph's quad and moves the pen.
template <typename Place>
void DrawGlyphQuads(const CFontVn& font, const uint16_t* text, uint32_t colour, Place place) {
    const FontGlyphSource source = Font_GlyphSource(font);
    if (!source.texture) return;
    for (const uint16_t* p = text; *p; ++p) {
        const FontGlyph* g = font.FindGlyph(*p);
        if (!g) continue;
        auto* v =
            static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, source.texture, GR_VERTEX_PRIM, 6));
        if (!v) return;
        FontGlyphQuad quad = place(*g, source.margin);
        Font_SetGlyphTexture(quad, source, *g);
        SetColours(quad, colour);
        quad.z = g_GRTransform.depth;
        Font_WriteGlyphQuad(v, quad);
    }
}

}  // namespace

void CFontVn::DrawText(float x, float y, const uint16_t* text, int32_t colour, float alpha) {
    if (m_sprite >= 0) return DrawTextTransformed(x, y, text, m_scaleX, m_scaleY, 0, colour, alpha);
    const float sx = m_scaleX, sy = m_scaleY;
    DrawGlyphQuads(*this, text, Font_VertexColour(colour, alpha), [&](const FontGlyph& g, float m) {
        const FontGlyphQuad quad = Font_UprightGlyphQuad(g, x, y, sx, sy, m);
        x += float(g.shift) * sx;
        return quad;
    });
}

void CFontVn::DrawTextTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                  int32_t colour, float alpha) {
    const bool upright = std::fabs(angle) < kUprightBelow;
    const float r = angle * kDegreesToRadians;
    const float c = std::cos(r), s = std::sin(r);
    if (m_sprite >= 0) {
        Font_DrawSpriteLine(*this, x, y, text, xscale, yscale, upright ? 0 : angle, colour, alpha);
        return;
    }
    DrawGlyphQuads(*this, text, Font_VertexColour(colour, alpha), [&](const FontGlyph& g, float m) {
        if (upright) {
            const FontGlyphQuad quad = Font_UprightGlyphQuad(g, x, y, xscale, yscale, m);
            x += float(g.shift) * xscale;
            return quad;
        }
        const FontGlyphQuad quad = Font_TurnedGlyphQuad(g, x, y, xscale, yscale, c, s, m);
        x += c * xscale * float(g.shift);
        y -= s * xscale * float(g.shift);
        return quad;
    });
}

void CFontVn::DrawTextColour(float x, float y, const uint16_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             float alpha) {
    DrawTextTransformedColour(x, y, text, m_scaleX, m_scaleY, 0, c1, c2, c3, c4, alpha);
}

void CFontVn::DrawTextTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale,
                                        float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) {
    (void)x, (void)y, (void)text, (void)xscale, (void)yscale, (void)angle, (void)c1, (void)c2, (void)c3, (void)c4,
        (void)alpha;
}
