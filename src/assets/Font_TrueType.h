// TrueType fonts added at run time: the font file read whole and opened through FreeType, a glyph
// record with its metrics for every character of the face's Unicode map at once, and the images
// rendered into the font's glyph cache (Font_GlyphCache.h) as glyphs are looked up.
//
// A file that cannot be found, opened, sized or mapped leaves the font without glyphs (it keeps
// its slot, measures 0 and draws nothing) and holds neither face nor texture: a face that opened
// is closed at once. A face too large for even one cell of the largest texture gets no cache: its
// text advances by the glyphs' shifts and draws nothing. Main thread only.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "assets/Font_GlyphCache.h"
#include "assets/Font_Table.h"

// What a TrueType font holds besides its glyph records.
struct FontTrueType {
    std::vector<uint8_t> file;  // kept while the face is open
    FT_Face face = nullptr;
    std::unique_ptr<GlyphCache> cache;
    // For each glyph record (same index) the cell last handed to it.
    std::vector<GlyphCacheCell*> cells;

    FontTrueType() = default;
    FontTrueType(const FontTrueType&) = delete;
    FontTrueType& operator=(const FontTrueType&) = delete;
    ~FontTrueType();

    // Record `index` as a lookup finds it: brought into the cache when it is not there, and its
    // cell stamped with this frame.
    void Bring(FontGlyph& glyph, size_t index);
    // The texture is gone (the font freed its slot): nothing is cached from now on.
    void DropCache();
};

// A font file opened: the glyph records (unsorted, the space first), the line height and what
// the font keeps. Null state when the file failed; the console has said why.
struct FontTrueTypeLoad {
    std::unique_ptr<FontTrueType, FontTrueTypeDelete> state;
    std::vector<FontGlyph> glyphs;
    int32_t lineHeight = 0;
};
FontTrueTypeLoad FontTrueType_Open(const char* fileName, int32_t size);
// Makes the glyph cache of a font whose records are in place (sorted, final addresses).
void FontTrueType_StartCache(FontTrueType& font, size_t glyphCount);

// Opens the FreeType library when it is not open ("Error while initialising FreeType %d\n" when
// that fails; TrueType fonts then fail to load).
void FontTrueType_Init();
// Closes the library; every TrueType font must be gone.
void FontTrueType_ResetState();
