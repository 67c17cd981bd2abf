/*
 * Opens font files through FreeType and turns their characters into glyph records for CFontVn.
 * LoadTrueType drives the path: the file is read, OpenFace sizes the face and ReadGlyphs walks its
 * character map, SetGlyphs takes the records, and FontTrueType_StartCache then makes a cache for
 * them. Images come later, when Bring asks the cache for a cell for a record still marked (-1,
 * -1). One FreeType library handle serves the faces opened here, so it must outlive them.
 */
#include "assets/Font_TrueType.h"

#include <algorithm>

#include "assets/Asset_Files.h"
#include "core/Console.h"
#include "render/GR_Batch.h"
#include "render/GR_Texture.h"

namespace {

struct TrueTypeState {
    FT_Library library = nullptr;
};
TrueTypeState g_trueType;

constexpr uint16_t kSpace = 32;
// A device texture's packed size holds at most 8192 texels a side, whatever the device offers.
constexpr int32_t kLargestRecord = 8192;

// FreeType measures in 1/64 pixel; this rounds up to whole pixels, so 64 gives 1, 65 gives 2 and
// -65 gives -1.
int64_t Pixels(int64_t value) { return (value + 63) >> 6; }

bool Report(FT_Error error, const char* what) {
    if (error != 0) dbg_printf("FreeType :: error = %08x(%d) :: %s\n", uint32_t(error), int32_t(error), what);
    return error == 0;
}

// The record of character c from the glyph in the face's slot; the image rectangle runs from the
// top of the line (the ascender) to the bottom of the glyph.
FontGlyph Record(FT_Face face, uint32_t c) {
    FontGlyph g;
    g.character = uint16_t(c);
    g.x = g.y = -1;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    const int64_t ascender = face->size->metrics.ascender;
    g.width = int16_t(Pixels(m.width));
    // Ascender less bearing is the gap above the glyph. With ascender 1024, bearing 640 and height
    // 640 the sum is 1024, so 16 pixels.
    g.height = int16_t(Pixels(int64_t(m.height) + ascender - m.horiBearingY));
    g.shift = int16_t(Pixels(m.horiAdvance));
    g.offset = int16_t(Pixels(m.horiBearingX));
    return g;
}

// Glyph 0: the space, at (0, 0) so that it is never cached, advancing as the face's space does.
FontGlyph SpaceRecord(FT_Face face) {
    FontGlyph g;
    g.character = kSpace;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, kSpace), FT_LOAD_DEFAULT) == 0)
        g.shift = int16_t(Pixels(face->glyph->metrics.horiAdvance));
    return g;
}

std::vector<FontGlyph> ReadGlyphs(FT_Face face) {
    std::vector<FontGlyph> glyphs{SpaceRecord(face)};
    FT_UInt index = 0;
    // FreeType sets index to 0 at the end of the map, so an empty map leaves just the space. A
    // face that maps character 32 gives it a second record here.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
            glyphs.push_back(Record(face, uint32_t(c)));
        } else {
            FontGlyph g;  // a glyph FreeType cannot load takes no room and does not advance
            g.character = uint16_t(c);
            g.x = g.y = -1;
            glyphs.push_back(g);
        }
    }
    return glyphs;
}

// The face of a file's bytes; `fileName` only names the file in messages.
FontTrueTypeLoad OpenFace(std::vector<uint8_t> bytes, const char* fileName, int32_t size) {
    FontTrueType_Init();
    if (!g_trueType.library) return {};
    std::unique_ptr<FontTrueType, FontTrueTypeDelete> state(new FontTrueType);
    // FreeType reads from this buffer without copying it, so the bytes move to their final owner
    // before the face is opened on them.
    state->file = std::move(bytes);
    const FT_Error opened = FT_New_Memory_Face(g_trueType.library, state->file.data(), FT_Long(state->file.size()),
                                               0, &state->face);
    if (opened != 0) {
        state->face = nullptr;
        dbg_printf("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", uint32_t(opened),
                   int32_t(opened), fileName ? fileName : "");
        return {};
    }
    // The font size becomes the pixel size.
    if (!Report(FT_Set_Char_Size(state->face, 0, FT_F26Dot6(int64_t(size) * 64), 0, 0),
                "Unable to set font pixel size"))
        return {};
    if (!Report(FT_Select_Charmap(state->face, FT_ENCODING_UNICODE), "Unable to select unicode font character map"))
        return {};
    FontTrueTypeLoad load;
    // Glyph metrics depend on the pixel size and the walk on the chosen character map, so both
    // must be set first.
    load.glyphs = ReadGlyphs(state->face);
    load.lineHeight = int32_t(std::clamp<int64_t>(Pixels(state->face->size->metrics.height), INT32_MIN, INT32_MAX));
    load.state = std::move(state);
    return load;
}

}  // namespace

void FontTrueTypeDelete::operator()(FontTrueType* font) const { delete font; }

FontTrueType::~FontTrueType() {
    // The cache was given the face, so it goes first; the face goes before the file bytes, which
    // are freed after this body.
    cache.reset();
    if (face) FT_Done_Face(face);
}

void FontTrueType::Bring(FontGlyph& glyph, size_t index) {
    if (!cache || index >= cells.size()) return;
    const uint64_t frame = GR_Batch_Frame();
    if (glyph.x == -1 && glyph.y == -1) cells[index] = cache->Acquire(glyph, frame);
    // The space sits at (0, 0) and so never asks for a cell; its entry stays null.
    if (cells[index]) cells[index]->lastUsed = frame;
}

void FontTrueType::DropCache() {
    cache.reset();
    std::fill(cells.begin(), cells.end(), nullptr);
}

void FontTrueType_Init() {
    if (g_trueType.library) return;
    if (const FT_Error error = FT_Init_FreeType(&g_trueType.library)) {
        dbg_printf("Error while initialising FreeType %d\n", int32_t(error));
        g_trueType.library = nullptr;
    }
}

void FontTrueType_ResetState() {
    // FreeType destroys faces still open along with their library, and a FontTrueType destroyed
    // later would close its face a second time.
    if (g_trueType.library) FT_Done_FreeType(g_trueType.library);
    g_trueType.library = nullptr;
}

FontTrueTypeLoad FontTrueType_Open(const char* fileName, int32_t size) {
    std::vector<uint8_t> bytes;
    if (!Asset_ReadFile(fileName, bytes)) {
        dbg_printf("FreeType :: unable to find font file %s\n", fileName ? fileName : "");
        return {};
    }
    return OpenFace(std::move(bytes), fileName, size);
}

void FontTrueType_StartCache(FontTrueType& font, size_t glyphCount) {
    font.cells.assign(glyphCount, nullptr);
    const FT_Size_Metrics& metrics = font.face->size->metrics;
    const int32_t size = GlyphCache_TextureSize(Pixels(metrics.height), Pixels(metrics.max_advance),
                                                std::min(GR_D3D_MaxTextureSize(), kLargestRecord));
    auto cache = std::make_unique<GlyphCache>();
    // Ownership passes to the font when Init succeeds; otherwise font.cache stays null and Bring
    // does nothing.
    if (cache->Init(size, font.face)) font.cache = std::move(cache);
}

// ---- CFontVn's TrueType half ----

void CFontVn::LoadTrueType() {
    FontTrueTypeLoad load = FontTrueType_Open(m_fontName.c_str(), m_size);
    if (!load.state) return;
    SetGlyphs(std::move(load.glyphs));
    m_lineHeight = load.lineHeight;
    m_trueType = std::move(load.state);
    // Counts m_glyphs because load.glyphs has been moved from; cells and records must share the
    // same indices.
    FontTrueType_StartCache(*m_trueType, m_glyphs.size());
    m_texture = m_trueType->cache ? m_trueType->cache->TextureSlot() : -1;
    m_quadMargin = 0.0f;
}

const GlyphCache* CFontVn::GetGlyphCache() const { return m_trueType ? m_trueType->cache.get() : nullptr; }
