// Drawing a background through its page entry or its own texture, from its origin (0, 0).
#include "assets/Background_Table.h"

#include <cstdint>

#include "image/Image_Data.h"
#include "render/GR_Quad.h"
#include "render/GR_TPage.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927410125732f / 180.0f;

// The entry's handle is registered by its offset in the data image, which holds the record.
TexturePageEntry* HandleEntry(const TexturePageEntry* page) {
    if (!page) return nullptr;
    const uint8_t* base = Runner_Image().bytes.data();
    const auto offset = uint32_t(reinterpret_cast<const uint8_t*>(page) - base);
    return GR_TPE_Get(GR_TPE_FromImage(offset));
}

}  // namespace

// The page entry when the background has one, else its texture slot.
template <typename ByEntry, typename BySlot>
static void DrawThrough(const TexturePageEntry* page, int32_t slot, ByEntry byEntry, BySlot bySlot) {
    if (page)
        byEntry(HandleEntry(page));
    else
        bySlot(slot);
}

void CBackground::Draw(float x, float y) const {
    DrawThrough(
        m_page, m_texture, [&](TexturePageEntry* e) { GR_TPE_Draw(e, x, y); },
        [&](int32_t slot) { GR_Texture_Draw(slot, x, y); });
}

void CBackground::DrawExt(float x, float y, float xscale, float yscale, float angle, int32_t colour,
                          float alpha) const {
    const float a = angle * kDegreesToRadians;
    const auto c = uint32_t(colour);
    DrawThrough(
        m_page, m_texture, [&](TexturePageEntry* e) { GR_TPE_DrawExt(e, 0, 0, x, y, xscale, yscale, a, c, alpha); },
        [&](int32_t slot) { GR_Texture_DrawExt(slot, 0, 0, x, y, xscale, yscale, a, c, alpha); });
}

void CBackground::DrawStretched(float x, float y, float width, float height, int32_t colour, float alpha) const {
    if (width <= 0 || height <= 0 || m_width <= 0 || m_height <= 0) return;
    DrawExt(x, y, float(double(width) / m_width), float(double(height) / m_height), 0, colour, alpha);
}

void CBackground::DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                           float yscale, int32_t colour, float alpha) const {
    const auto c = uint32_t(colour);
    DrawThrough(
        m_page, m_texture,
        [&](TexturePageEntry* e) { GR_TPE_DrawPart(e, left, top, width, height, x, y, xscale, yscale, 0, c, alpha); },
        [&](int32_t slot) { GR_Texture_DrawPart(slot, left, top, width, height, x, y, xscale, yscale, 0, c, alpha); });
}

void CBackground::DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                              float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                              float alpha) const {
    const float a = angle * kDegreesToRadians;
    const auto k1 = uint32_t(c1), k2 = uint32_t(c2), k3 = uint32_t(c3), k4 = uint32_t(c4);
    DrawThrough(
        m_page, m_texture,
        [&](TexturePageEntry* e) {
            GR_TPE_DrawGeneral(e, left, top, width, height, x, y, xscale, yscale, a, k1, k2, k3, k4, alpha);
        },
        [&](int32_t slot) {
            GR_Texture_DrawGeneral(slot, left, top, width, height, x, y, xscale, yscale, a, k1, k2, k3, k4, alpha);
        });
}

void CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                            float top, float width, float height, int32_t colour, float alpha) const {
    const auto c = uint32_t(colour);
    DrawThrough(
        m_page, m_texture,
        [&](TexturePageEntry* e) { GR_TPE_DrawTiled(e, 0, 0, x, y, xscale, yscale, htiled, vtiled, c, alpha); },
        [&](int32_t slot) {
            GR_Texture_DrawTiled(slot, 0, 0, x, y, xscale, yscale, htiled, vtiled, left, top, width, height, c, alpha);
        });
}
