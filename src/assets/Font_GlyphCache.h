// The glyph cache of a TrueType font: one texture cut into equal cells, each holding the image of
// one glyph. Glyphs are rendered into a cell when they are first looked up; cells are handed out
// and reused first in, first out, and a cell whose glyph may still wait in the vertex batch this
// frame is only reused after the batch is drawn. Main thread only.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

struct DeviceTexture;
struct FontGlyph;

inline constexpr int32_t GLYPHCACHE_GAP = 2;
// The texture holds at least this many cells by the size estimate.
inline constexpr int64_t GLYPHCACHE_MIN_CELLS = 20;

struct GlyphCacheCell {
    GlyphCacheCell* next = nullptr;
    GlyphCacheCell* previous = nullptr;
    FontGlyph* glyph = nullptr;  // null while free
    int32_t x = 0, y = 0;        // top-left pixel in the texture
    uint64_t lastUsed = 0;       // the frame it was last drawn in
};

struct GlyphCachePlace {
    int32_t x, y;
};

// The side of the square texture for a face whose line height and largest advance (whole pixels)
// are given: the smallest power of two from 512 up that holds GLYPHCACHE_MIN_CELLS cells by the
// estimate, but never beyond the device's largest texture. In 64 bits, so a huge face cannot wrap
// the products.
int32_t GlyphCache_TextureSize(int64_t lineHeight, int64_t maxAdvance, int32_t largestTexture);
// The top-left corners of the cells of a width x height texture in creation order: rows from
// (2, 2), 2 pixels between cells. Empty when no cell fits.
std::vector<GlyphCachePlace> GlyphCache_Layout(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight);

class GlyphCache {
public:
    GlyphCache() = default;
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // Makes the size x size texture (white, clear) in a new texture slot and the cells for the
    // face's size. False, with no slot left behind, when the texture cannot be made or not one
    // cell fits in it.
    bool Init(int32_t size, FT_Face face);
    // The tail cell, moved to the head, now holding `glyph` with its image rendered and uploaded;
    // the glyph's x and y become the cell's, its previous glyph's -1.
    GlyphCacheCell* Acquire(FontGlyph& glyph, uint64_t frame);

    // The slot belongs to the font, which frees it; the cache only writes into it.
    int32_t TextureSlot() const { return m_slot; }
    int32_t CellCount() const { return int32_t(m_cells.size()); }
    const GlyphCacheCell* Head() const { return m_head; }
    const GlyphCacheCell* Tail() const { return m_tail; }

private:
    void MoveTailToHead();
    void ClearCell(const GlyphCacheCell& cell);
    // The glyph's image into its cell of the system copy, clipped to the cell.
    void RenderInto(const GlyphCacheCell& cell, uint16_t character);

    std::vector<GlyphCacheCell> m_cells;
    GlyphCacheCell* m_head = nullptr;
    GlyphCacheCell* m_tail = nullptr;
    DeviceTexture* m_texture = nullptr;
    int32_t m_slot = -1;
    FT_Face m_face = nullptr;
    int32_t m_cellWidth = 0, m_cellHeight = 0;
    int32_t m_width = 0, m_height = 0;
};
