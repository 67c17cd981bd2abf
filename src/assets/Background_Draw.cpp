// Drawing a background: through its page entry when it lies on a texture page, else through its
// own texture; always from the origin (0, 0).
#include "assets/Background_Table.h"
#include "core/Math_Trig.h"
#include "render/GR_Quad.h"
#include "render/GR_TPage.h"

// The page entry is looked up from the handle at each draw and wins over the own texture. Once
// MakeOwnBitmap has set the handle to -1, the same call draws from the texture.
void CBackground::Draw(float x, float y) const {
    if (TexturePageEntry* page = GetPageEntry())
        GR_TPE_Draw(page, x, y);
    else
        GR_Texture_Draw(m_texture, x, y);
}

void CBackground::DrawExt(float x, float y, float xscale, float yscale, float angle, int32_t colour,
                          float alpha) const {
    // The angle comes in degrees, while both draw calls below take radians.
    const float r = angle * kMathDegToRadFactor;
    if (TexturePageEntry* page = GetPageEntry())
        GR_TPE_DrawExt(page, 0, 0, x, y, xscale, yscale, r, uint32_t(colour), alpha);
    else
        GR_Texture_DrawExt(m_texture, 0, 0, x, y, xscale, yscale, r, uint32_t(colour), alpha);
}

void CBackground::DrawStretched(float x, float y, float width, float height, int32_t colour, float alpha) const {
    // Written as !(width > 0) so that NaN is turned away too; the image size check keeps the
    // divisions below from dividing by 0.
    if (!(width > 0) || !(height > 0) || m_width <= 0 || m_height <= 0) return;
    // The wanted size becomes a scale: an image 64 wide drawn 160 wide gets xscale 2.5. The angle
    // is 0.
    DrawExt(x, y, width / float(m_width), height / float(m_height), 0, colour, alpha);
}

// The part is drawn unrotated, the 0 after yscale being the angle; a turned part needs
// DrawGeneral.
void CBackground::DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                           float yscale, int32_t colour, float alpha) const {
    if (TexturePageEntry* page = GetPageEntry())
        GR_TPE_DrawPart(page, left, top, width, height, x, y, xscale, yscale, 0, uint32_t(colour), alpha);
    else
        GR_Texture_DrawPart(m_texture, left, top, width, height, x, y, xscale, yscale, 0, uint32_t(colour), alpha);
}

// The four colours are handed on in the order given, while one alpha serves for the whole part.
void CBackground::DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                              float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                              float alpha) const {
    const float r = angle * kMathDegToRadFactor;
    const auto u = [](int32_t c) { return uint32_t(c); };
    if (TexturePageEntry* page = GetPageEntry())
        GR_TPE_DrawGeneral(page, left, top, width, height, x, y, xscale, yscale, r, u(c1), u(c2), u(c3), u(c4),
                           alpha);
    else
        GR_Texture_DrawGeneral(m_texture, left, top, width, height, x, y, xscale, yscale, r, u(c1), u(c2), u(c3),
                               u(c4), alpha);
}

// A background on a page covers the current view's visible area; one of its own covers the area
// given.
void CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                            float top, float width, float height, int32_t colour, float alpha) const {
    // The left, top, width and height arguments count for an own texture alone; the page call does
    // not take them.
    if (TexturePageEntry* page = GetPageEntry())
        GR_TPE_DrawTiled(page, 0, 0, x, y, xscale, yscale, htiled, vtiled, uint32_t(colour), alpha);
    else
        GR_Texture_DrawTiled(m_texture, 0, 0, x, y, xscale, yscale, htiled, vtiled, left, top, width, height,
                             uint32_t(colour), alpha);
}
