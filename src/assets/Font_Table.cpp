// The font list, the "FONT" chunk, the constructors and the glyph lookup.
#include "assets/Font_Table.h"

#include <algorithm>
#include <cstring>

#include "assets/Asset_List.h"
#include "assets/Asset_Services.h"
#include "assets/Font_TrueType.h"
#include "core/Format_Number.h"
#include "core/UTF8_Text.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

// 256 entries of two bytes each.
constexpr uint32_t kCharacterTableBytes = 512;
constexpr uint32_t kGlyphBytes = 16;
constexpr uint32_t kKerningPairBytes = 4;
constexpr uint32_t kPageEntryBytes = 22;
constexpr uint16_t kUnmapped = '?';

// The built-in font lives outside the list, so emptying the list leaves it alone and it has no
// index. The character table stays unset until a "FONT" chunk has been read, and Font_MapCharacter
// then falls back on DefaultMapping.
struct FontState {
    AssetList<CFontVn> list;
    std::optional<std::array<uint16_t, 256>> characterTable;
    std::unique_ptr<CFontVn> builtin;
};
FontState g_fonts;

// The images this runner is made for map 0-127 to themselves and the rest to '?'.
uint16_t DefaultMapping(int64_t index) { return index < 128 ? uint16_t(index) : kUnmapped; }

int32_t AppendFont(std::unique_ptr<CFontVn> font) { return g_fonts.list.Append(std::move(font), "__newfont%d"); }

// The new font is already built when it arrives here; if the index is refused, it is freed on
// return.
bool ReplaceFont(int32_t index, std::unique_ptr<CFontVn> font) {
    if (!g_fonts.list.InRange(index)) return false;
    g_fonts.list.Replace(index, std::move(font));
    return true;
}

// The map of a font made from a sprite's frames: code points first, first + 1, ... either
// straight or through the character table.
std::string SpriteMap(int32_t sprite, int32_t first, bool throughTable) {
    const CSprite* s = Sprite_Get(sprite);
    std::string map;
    for (int32_t i = 0; s && i < s->m_numb; ++i) {
        // Summed in 64 bits, so a large first cannot overflow.
        const int64_t index = int64_t(first) + i;
        const uint16_t character = throughTable ? Font_MapCharacter(index) : uint16_t(index);
        // A 16-bit code point takes at most three bytes in UTF-8. The encoder moves the cursor,
        // which then marks the end of what is appended.
        char bytes[4] = {};
        char* cursor = bytes;
        UTF8_EncodeChar(cursor, character);
        map.append(bytes, cursor);
    }
    return map;
}

int32_t ClampFirst(int32_t first) { return std::max(first, 0); }
int32_t ClampLast(int32_t last) { return std::min(last, 255); }

void ReadFontChunk(ImageReader& body) { Font_LoadChunk(body); }

GR_TextFont* TextFont(int32_t index) { return Font_Get(index); }
GR_TextFont* TextBuiltin() { return Font_CreateDefault(); }

}  // namespace

// ---- CFontVn ----

CFontVn::CFontVn() { Clear(); }

// The page entry spans the whole image from 0, 0, so glyph coordinates within the entry are also
// coordinates in the image. The slot is stored only after Clear, which frees whatever texture the
// font holds at that moment.
CFontVn::CFontVn(const std::vector<FontGlyph>& glyphs, int32_t first, int32_t last, int32_t slot) {
    Clear();
    m_fontName = "debug";
    m_size = 10;
    m_first = first;
    m_last = last;
    m_quadMargin = 0.5f;
    m_texture = slot;
    const TextureEntry* texture = GR_Texture_Get(slot);
    const int16_t width = texture ? texture->width : 0, height = texture ? texture->height : 0;
    m_page = GR_TPE_Add({0, 0, width, height, 0, 0, width, height, width, height, int16_t(slot)});
    // The font made this entry itself and so must free it, unless no entry was to be had.
    m_ownsPage = m_page != -1;
    SetGlyphs(glyphs);
}

CFontVn::CFontVn(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    Clear();
    m_fontName = fileName ? fileName : "";
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    m_first = ClampFirst(first);
    m_last = ClampLast(last);
    // Takes no arguments: the file name, size, style and range have to be in the members by now.
    LoadTrueType();
}

// The texture and the page entry are plain handles that no member's destructor would release.
CFontVn::~CFontVn() { Clear(); }

TexturePageEntry* CFontVn::GetPageEntry() const { return GR_TPE_Get(m_page); }

// The order matters in two places: FreeTexture still uses m_trueType and so runs before the reset,
// and an owned page entry is freed before its handle is overwritten. A page entry from the data
// image is merely forgotten, because it is not this font's to free.
void CFontVn::Clear() {
    m_fontName.clear();
    m_scaleX = m_scaleY = 1.0f;
    m_size = 12;
    m_bold = m_italic = false;
    m_first = 32;
    m_last = 128;
    m_quadMargin = 0.0f;
    m_sprite = -1;
    FreeTexture();
    m_lineHeight = 0;
    if (m_ownsPage) GR_TPE_Free(m_page);
    m_page = -1;
    m_ownsPage = false;
    m_trueType.reset();
    m_glyphs.clear();
}

// The glyph cache is dropped before the slot it draws from is freed. Setting the slot to -1 makes
// a second call harmless, as when Font_FreeTextures is followed by the font's own Clear. The glyph
// records stay.
void CFontVn::FreeTexture() {
    if (m_trueType) m_trueType->DropCache();
    if (m_texture != -1) GR_Texture_Free(m_texture);
    m_texture = -1;
}

// FindGlyph's binary search relies on this order. The sort is stable, so of two glyphs for one
// character the earlier given is the one found: in a sprite font with the map "AA", frame 0 wins.
// Without glyphs the line height is 0.
void CFontVn::SetGlyphs(std::vector<FontGlyph> glyphs) {
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    m_glyphs = std::move(glyphs);
    m_lineHeight = 0;
    for (const FontGlyph& g : m_glyphs) m_lineHeight = std::max<int32_t>(m_lineHeight, g.height);
}

// The fields are read strictly in the order they are stored. Glyphs and font name are set only at
// the end, so an entry that fails on the way leaves a font with no glyphs and an empty name.
void CFontVn::LoadFromChunk(ImageReader& entry) {
    Clear();
    entry.U32();  // the resource name, which the list keeps
    const char* fontName = entry.String();
    m_size = int32_t(entry.U32());
    m_bold = entry.U32() != 0;
    m_italic = entry.U32() != 0;
    // Three values share this word. 0x04010020 gives first character 32, charset 1 and antialias
    // 3, the last being stored one higher. A zero charset or antialias byte leaves the member as
    // it was.
    const uint32_t packed = entry.U32();
    m_first = int32_t(packed & 0xFFFF);
    if (const uint32_t charset = packed >> 16 & 0xFF) m_charset = int32_t(charset);
    if (const uint32_t antialias = packed >> 24) m_antialias = int32_t(antialias) - 1;
    m_last = int32_t(entry.U32());
    const uint32_t pageAt = entry.U32();
    m_scaleX = entry.F32();
    m_scaleY = entry.F32();
    const uint32_t count = entry.U32();
    // The count comes from the data, so it is checked before a vector is sized by it.
    if (!entry.Fits(count, 4, "glyph offsets")) return;
    // Page entries live in "TPAG", outside this chunk: they only have to lie in the image.
    if (pageAt) {
        // The view itself is not used; it is made for its range check, ahead of the lookup by
        // offset.
        entry.Whole().View(pageAt, kPageEntryBytes, "font page entry");
        if (!entry.Ok()) return;
        m_page = GR_TPE_FromImage(pageAt);
    }
    std::vector<FontGlyph> glyphs(count);
    for (FontGlyph& g : glyphs) {
        ImageReader record = entry.View(entry.U32(), kGlyphBytes, "glyph record");
        g.character = record.U16();
        g.x = record.I16();
        g.y = record.I16();
        g.width = record.I16();
        g.height = record.I16();
        g.shift = record.I16();
        g.offset = record.I16();
        g.kerningCount = record.U16();
        // The kerning pairs are not read, but a record must still have room for them: with 3 pairs
        // that is 16 + 12 = 28 bytes.
        entry.View(record.Begin(), kGlyphBytes + uint32_t(g.kerningCount) * kKerningPairBytes, "kerning pairs");
        if (!entry.Ok()) return;
    }
    SetGlyphs(std::move(glyphs));
    m_fontName = fontName ? fontName : "";
}

// A binary search over the sorted glyphs. A missing character is looked up once more as
// FONT_MISSING_GLYPH, and the check for that value ends the recursion when the font lacks it too.
// The pointer leads into m_glyphs; in a TrueType font a later lookup may change the glyph's x and
// y, so use them before looking up the next character.
const FontGlyph* CFontVn::FindGlyph(uint16_t character) const {
    const auto found = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), character,
                                        [](const FontGlyph& g, uint16_t c) { return g.character < c; });
    if (found != m_glyphs.end() && found->character == character) {
        if (m_trueType) m_trueType->Bring(*found, size_t(found - m_glyphs.begin()));
        return &*found;
    }
    return character == FONT_MISSING_GLYPH ? nullptr : FindGlyph(FONT_MISSING_GLYPH);
}

// Goes through the same fallback as drawing, so a missing character is as wide as the glyph drawn
// in its place.
int32_t CFontVn::GlyphShift(uint16_t character) {
    const FontGlyph* g = FindGlyph(character);
    return g ? g->shift : 0;
}

// ---- the list ----

void Font_RegisterServices() {
    Runner_SetChunkHandler("FONT", {ReadFontChunk, Font_Init});
    GR_TextFontSource source;
    source.get = TextFont;
    source.builtin = TextBuiltin;
    source.destroyBuiltin = Font_DestroyDefault;
    GR_Text_SetFontSource(source);
}

// The built-in font and the character table are left as they are; Font_ResetState clears those
// too.
void Font_Init() {
    FontTrueType_Init();
    g_fonts.list.Clear();
}

void Font_LoadChunk(ImageReader& body) {
    // The character table closes the chunk; the entries and their glyphs lie before it.
    if (body.Size() < kCharacterTableBytes + 4) {
        body.Fail(Format_Printf("FONT: %u bytes cannot hold a count and the character table", body.Size()));
        return;
    }
    ImageReader entries = body.View(body.Begin(), body.Size() - kCharacterTableBytes, "font entries");
    ImageReader table = body.View(body.End() - kCharacterTableBytes, kCharacterTableBytes, "character table");
    std::array<uint16_t, 256> characters{};
    for (uint16_t& c : characters) c = table.U16();
    // In place before the fonts are read, and replaces the table of an earlier load.
    g_fonts.characterTable = characters;

    g_fonts.list.LoadTable(entries, "font offsets",
                           [](CFontVn& font, ImageReader& entry) { font.LoadFromChunk(entry); });
}

// A built-in font made before the device has no image: it is made again now.
void Font_InitTextures() {
    if (g_fonts.builtin && !GR_Texture_GetDevice(g_fonts.builtin->GetTexture())) {
        // Has to go first, because Font_CreateDefault hands back an existing font. Pointers to the
        // old built-in font end here.
        Font_DestroyDefault();
        Font_CreateDefault();
    }
}

void Font_FreeTextures() {
    g_fonts.list.ForEach([](CFontVn& font) { font.FreeTexture(); });
}

void Font_Reset() {
    Font_FreeTextures();
    Font_Init();
}

int32_t Font_Count() { return g_fonts.list.Count(); }
bool Font_IsValid(int32_t index) { return g_fonts.list.IsValid(index); }
CFontVn* Font_Get(int32_t index) { return g_fonts.list.Get(index); }
const char* Font_GetName(int32_t index) { return g_fonts.list.GetName(index); }
int32_t Font_FindByName(const char* name) { return g_fonts.list.FindByName(name); }

int32_t Font_AddTrueType(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    return AppendFont(std::make_unique<CFontVn>(fileName, size, bold, italic, first, last));
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    // Goes through the character table, unlike Font_ReplaceSprite: without a loaded table, index
    // 200 becomes '?' here but stays code point 200 there.
    const std::string map = SpriteMap(sprite, first, true);
    return AppendFont(std::make_unique<CFontVn>(sprite, map.c_str(), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation) {
    return AppendFont(std::make_unique<CFontVn>(sprite, map, proportional, separation));
}

bool Font_ReplaceTrueType(int32_t index, const char* fileName, int32_t size, bool bold, bool italic, int32_t first,
                          int32_t last) {
    return ReplaceFont(index, std::make_unique<CFontVn>(fileName, size, bold, italic, first, last));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    const std::string map = SpriteMap(sprite, first, false);
    return ReplaceFont(index, std::make_unique<CFontVn>(sprite, map.c_str(), proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation) {
    return ReplaceFont(index, std::make_unique<CFontVn>(sprite, map, proportional, separation));
}

bool Font_Delete(int32_t index) { return g_fonts.list.Delete(index); }

// Without a table, 65 maps to 65 and 200 to '?'.
uint16_t Font_MapCharacter(int64_t index) {
    if (index < 0 || index > 255) return kUnmapped;
    return g_fonts.characterTable ? (*g_fonts.characterTable)[size_t(index)] : DefaultMapping(index);
}

// The list state keeps ownership; the pointer holds until Font_DestroyDefault, which
// Font_InitTextures may also call.
CFontVn* Font_CreateDefault() {
    if (!g_fonts.builtin) g_fonts.builtin = Font_MakeBuiltin();
    return g_fonts.builtin.get();
}

void Font_DestroyDefault() { g_fonts.builtin.reset(); }

void Font_ResetState() {
    Font_DestroyDefault();
    g_fonts.list.Clear();
    g_fonts.characterTable.reset();
    // Comes last, when the fonts that may hold TrueType data are gone.
    FontTrueType_ResetState();
}
