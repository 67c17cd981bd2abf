/*
 * Draws TrueType glyphs with FreeType into the cells of one texture. Init measures the cells from
 * the face, makes the texture and links the cells in a list; Acquire then takes the tail cell,
 * clears it, renders into the texture's copy in system memory and uploads that cell alone. A
 * glyph's x and y tell where its image lies, or -1 once its cell went to another glyph. Until Init
 * succeeds, Acquire answers null.
 */
#include "assets/Font_GlyphCache.h"

#include <algorithm>
#include <cstring>

#include "assets/Font_Table.h"
#include "render/GR_Batch.h"
#include "render/GR_Texture.h"

namespace {

constexpr int32_t kFirstSize = 512;
constexpr int32_t kTexelBytes = 4;

// 26.6 fixed point to whole pixels, rounded up.
int64_t Pixels(int64_t value) { return (value + 63) >> 6; }

// The coverage of column k of a rendered row, 0..255.
uint8_t Coverage(const FT_Bitmap& bitmap, const uint8_t* row, uint32_t k) {
    // Packed pixels run from the highest bit down: in mono, column 10 is bit 5 of byte 1. The
    // factors stretch the small ranges to the full one, as 3 * 85 = 15 * 17 = 255.
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO: return (row[k >> 3] >> (7 - (k & 7)) & 1) ? 255 : 0;
        case FT_PIXEL_MODE_GRAY2: return uint8_t((row[k >> 2] >> (6 - 2 * (k & 3)) & 3) * 85);
        case FT_PIXEL_MODE_GRAY4: return uint8_t((row[k >> 1] >> (4 - 4 * (k & 1)) & 15) * 17);
        default: return row[k];
    }
}

// Row r of a bitmap from the top, whichever way its rows run in memory.
const uint8_t* BitmapRow(const FT_Bitmap& bitmap, uint32_t r) {
    const auto pitch = int64_t(bitmap.pitch);
    // A negative pitch is taken as rows stored bottom up: of 10 rows, the top one is then read
    // from row 9 in memory.
    const int64_t top = pitch >= 0 ? int64_t(r) : int64_t(bitmap.rows - 1 - r);
    return bitmap.buffer + top * (pitch >= 0 ? pitch : -pitch);
}

}  // namespace

int32_t GlyphCache_TextureSize(int64_t lineHeight, int64_t maxAdvance, int32_t largestTexture) {
    // Sizes beyond any texture are held where their product cannot wrap.
    const int64_t height = std::clamp<int64_t>(lineHeight, 0, INT32_MAX);
    const int64_t advance = std::clamp<int64_t>(maxAdvance, 0, INT32_MAX);
    // The added 4 also keeps the divisor above zero. A height and advance of 124 give 128 * 128 =
    // 16384; a 512 texture holds 16 such cells, too few, so the size doubles to 1024, which holds
    // 64.
    const int64_t estimate = (height + 4) * (advance + 4);
    int64_t size = kFirstSize;
    while (size * size / estimate < GLYPHCACHE_MIN_CELLS && size * 2 <= largestTexture) size *= 2;
    return int32_t(size);
}

std::vector<GlyphCachePlace> GlyphCache_Layout(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight) {
    std::vector<GlyphCachePlace> places;
    if (cellWidth < 1 || cellHeight < 1) return places;
    // Counts one gap with each cell after taking off both borders: 512 pixels with 40-pixel cells
    // give 508 / 42 = 12 columns.
    const int64_t columns = std::max(width - 2 * GLYPHCACHE_GAP, 0) / (cellWidth + GLYPHCACHE_GAP);
    const int64_t rows = std::max(height - 2 * GLYPHCACHE_GAP, 0) / (cellHeight + GLYPHCACHE_GAP);
    places.reserve(size_t(columns * rows));
    int32_t x = GLYPHCACHE_GAP, y = GLYPHCACHE_GAP;
    for (int64_t i = 0; i < columns * rows; ++i) {
        places.push_back({x, y});
        x += cellWidth + GLYPHCACHE_GAP;
        if (x > width - cellWidth) {
            x = GLYPHCACHE_GAP;
            y += cellHeight + GLYPHCACHE_GAP;
        }
    }
    return places;
}

bool GlyphCache::Init(int32_t size, FT_Face face) {
    // The face is kept for later rendering, so it must outlive the cache, and its size must be set
    // before this call.
    m_face = face;
    const FT_Size_Metrics& metrics = face->size->metrics;
    // The upper limit leaves room for adding the gap in GlyphCache_Layout without overflow.
    m_cellWidth = int32_t(std::clamp<int64_t>(Pixels(metrics.max_advance), 0, INT32_MAX / 2));
    m_cellHeight = int32_t(std::clamp<int64_t>(Pixels(metrics.height), 0, INT32_MAX / 2));
    DeviceTexture* texture = GR_D3D_CreateTexture(size, size, 0, GR_TEXKIND_A8R8G8B8);
    if (!texture) return false;
    // The layout uses the size the texture really has, which need not be the one asked for.
    m_width = texture->Width();
    m_height = texture->Height();
    const std::vector<GlyphCachePlace> places = GlyphCache_Layout(m_width, m_height, m_cellWidth, m_cellHeight);
    if (places.empty() || texture->systemCopy.empty()) {
        GR_D3D_FreeTexture(texture);
        return false;
    }
    m_slot = GR_Texture_CreateFromDevice(texture, size, size);
    if (m_slot < 0) return false;
    m_texture = texture;
    // White with zero alpha: RenderInto writes only the alpha byte, so filtering at a glyph's edge
    // blends with white and does not darken it.
    for (size_t i = 0; i < texture->systemCopy.size(); i += kTexelBytes)
        std::memcpy(&texture->systemCopy[i], "\xFF\xFF\xFF\x00", kTexelBytes);
    GR_D3D_UpdateRegion(texture, 0, 0, m_width, m_height);

    // The list links are pointers into this vector, so it must not be resized once they are set.
    m_cells.resize(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        GlyphCacheCell& cell = m_cells[i];
        cell.x = places[i].x;
        cell.y = places[i].y;
        cell.previous = i > 0 ? &m_cells[i - 1] : nullptr;
        cell.next = i + 1 < places.size() ? &m_cells[i + 1] : nullptr;
    }
    m_head = &m_cells.front();
    m_tail = &m_cells.back();
    return true;
}

void GlyphCache::MoveTailToHead() {
    GlyphCacheCell* cell = m_tail;
    // With a single cell there is no previous one to become the tail, and the steps below would
    // follow a null pointer.
    if (cell == m_head) return;
    m_tail = cell->previous;
    m_tail->next = nullptr;
    cell->previous = nullptr;
    cell->next = m_head;
    m_head->previous = cell;
    m_head = cell;
}

// The cell keeps a pointer to the glyph, so the glyph must stay at its address while it holds the
// cell. lastUsed is only read here; the code that draws must set it for the flush test to work.
GlyphCacheCell* GlyphCache::Acquire(FontGlyph& glyph, uint64_t frame) {
    if (!m_tail) return nullptr;
    MoveTailToHead();
    GlyphCacheCell* cell = m_head;
    if (cell->glyph) {
        // Quads of the old glyph drawn this frame may still wait in the batch.
        if (cell->lastUsed == frame) GR_Batch_Flush();
        cell->glyph->x = cell->glyph->y = -1;
    }
    cell->glyph = &glyph;
    glyph.x = int16_t(cell->x);
    glyph.y = int16_t(cell->y);
    // Must come before rendering, which writes only the pixels the bitmap covers and may stop
    // early; the old image would show through otherwise.
    ClearCell(*cell);
    RenderInto(*cell, glyph.character);
    GR_D3D_UpdateRegion(m_texture, cell->x, cell->y, m_cellWidth, m_cellHeight);
    return cell;
}

void GlyphCache::ClearCell(const GlyphCacheCell& cell) {
    const size_t stride = size_t(m_width) * kTexelBytes;
    for (int32_t row = 0; row < m_cellHeight; ++row) {
        uint8_t* texel = m_texture->systemCopy.data() + size_t(cell.y + row) * stride + size_t(cell.x) * kTexelBytes;
        for (int32_t column = 0; column < m_cellWidth; ++column, texel += kTexelBytes)
            std::memcpy(texel, "\xFF\xFF\xFF\x00", kTexelBytes);
    }
}

void GlyphCache::RenderInto(const GlyphCacheCell& cell, uint16_t character) {
    if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, character), FT_LOAD_DEFAULT) != 0) return;
    if (FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = m_face->glyph->bitmap;
    if (!bitmap.buffer) return;
    // Lines glyphs up on a common baseline: an ascender of 1280 (20 pixels) less a bearing of 928
    // (14.5) is 352, rounded up to row 6. A glyph taller than the ascender gives a negative row,
    // and its rows above the cell are skipped below.
    const int64_t top = Pixels(int64_t(m_face->size->metrics.ascender) - m_face->glyph->metrics.horiBearingY);
    const size_t stride = size_t(m_width) * kTexelBytes;
    const uint32_t columns = std::min<uint32_t>(bitmap.width, uint32_t(m_cellWidth));
    for (uint32_t r = 0; r < bitmap.rows; ++r) {
        const int64_t row = top + r;
        if (row < 0) continue;
        if (row >= m_cellHeight) break;
        const uint8_t* source = BitmapRow(bitmap, r);
        uint8_t* texel = m_texture->systemCopy.data() + size_t(cell.y + row) * stride + size_t(cell.x) * kTexelBytes;
        for (uint32_t k = 0; k < columns; ++k) texel[k * kTexelBytes + 3] = Coverage(bitmap, source, k);
    }
}
