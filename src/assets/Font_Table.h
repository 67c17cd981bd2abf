// Fonts: the resource that text is measured and drawn with, and the font list that scripts
// address by index. Data-image fonts come from the "FONT" chunk and cut their glyphs from one
// texture-page entry; the built-in font (used while no valid font is set) cuts them from a
// built-in image; sprite fonts draw every glyph as a sprite frame; fonts added from TrueType
// files render their glyphs into a glyph cache as they are looked up (Font_TrueType.h).
//
// Text layout reaches a font through GR_TextFont (render/GR_Text.h); Font_RegisterServices
// installs the list as its source. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/GR_Text.h"

class ImageReader;
class GlyphCache;
struct FontTrueType;
struct TexturePageEntry;

// Frees a TrueType font's face, cache and file (Font_TrueType.cpp), so that every constructor of a
// font can be compiled without FreeType's headers.
struct FontTrueTypeDelete {
    void operator()(FontTrueType* font) const;
};

inline constexpr uint16_t FONT_MISSING_GLYPH = 0x25AF;  // drawn for a character a font lacks

// One glyph: where its image lies (inside the font's page entry, the built-in image, or a glyph
// cache; for sprite fonts `width` is the frame), its pen advance and its offset from the pen.
struct FontGlyph {
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t shift = 0;
    int16_t offset = 0;
    uint16_t kerningCount = 0;  // never read
};
static_assert(sizeof(FontGlyph) == 16);

class CFontVn : public GR_TextFont {
public:
    CFontVn();
    // The built-in font: its glyphs cut from the image in a texture slot, which it takes over.
    CFontVn(const std::vector<FontGlyph>& glyphs, int32_t first, int32_t last, int32_t slot);
    // A TrueType font from a file: the records of every character the face maps; a file that
    // fails leaves the font without glyphs.
    CFontVn(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
    // A sprite font: character i of the UTF-8 map draws frame i.
    CFontVn(int32_t sprite, const char* map, bool proportional, int32_t separation);
    virtual ~CFontVn();
    CFontVn(const CFontVn&) = delete;
    CFontVn& operator=(const CFontVn&) = delete;

    // Fills the font from the FONT entry at the reader's cursor; a damaged entry records a fault
    // on the reader.
    void LoadFromChunk(ImageReader& entry);
    // Back to the defaults: no glyphs, no page, no texture.
    void Clear();

    // The glyph of a character; for a missing one that of U+25AF when the font has it, else null.
    // A TrueType glyph is brought into the glyph cache and its cell stamped with this frame.
    const FontGlyph* FindGlyph(uint16_t character) const;
    int32_t GlyphShift(uint16_t character) override;
    int32_t GetHeight() const override { return m_lineHeight; }
    int32_t TextWidth(const uint16_t* text) override;
    void DrawText(float x, float y, const uint16_t* text, int32_t colour, float alpha) override;
    void DrawTextTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                             int32_t colour, float alpha) override;
    void DrawTextColour(float x, float y, const uint16_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                        float alpha) override;
    void DrawTextTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                   int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) override;
    void FreeTexture();

    const std::string& GetFontName() const { return m_fontName; }
    int32_t GetSize() const { return m_size; }
    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    int32_t GetFirst() const { return m_first; }
    int32_t GetLast() const { return m_last; }
    int32_t GetSprite() const { return m_sprite; }
    // The page entry the glyphs are cut from (null without one).
    TexturePageEntry* GetPageEntry() const;
    int32_t GetPageHandle() const { return m_page; }
    int32_t GetTexture() const { return m_texture; }
    const std::vector<FontGlyph>& Glyphs() const { return m_glyphs; }
    // A TrueType font's glyph cache; null for other fonts and for one without a cache.
    const GlyphCache* GetGlyphCache() const;
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    float GetQuadMargin() const { return m_quadMargin; }
    int32_t GetCharset() const { return m_charset; }
    int32_t GetAntialias() const { return m_antialias; }

private:
    // Sorts the glyphs by character and takes the line height from the tallest.
    void SetGlyphs(std::vector<FontGlyph> glyphs);
    // The TrueType half of the constructor (Font_TrueType.cpp).
    void LoadTrueType();

    std::string m_fontName;
    int32_t m_size = 12;
    bool m_bold = false;
    bool m_italic = false;
    int32_t m_charset = 0;
    int32_t m_antialias = 3;
    int32_t m_first = 32;
    int32_t m_last = 128;
    int32_t m_sprite = -1;
    int32_t m_lineHeight = 0;
    int32_t m_texture = -1;  // the built-in image's or the glyph cache's texture slot
    int32_t m_page = -1;  // page-entry handle: the data image's, or the built-in font's own
    bool m_ownsPage = false;
    // Sorted by character. A lookup of a TrueType font moves glyphs in and out of its cache, which
    // changes their x and y: the cache is a cache, so the lookup stays const.
    mutable std::vector<FontGlyph> m_glyphs;
    std::unique_ptr<FontTrueType, FontTrueTypeDelete> m_trueType;  // TrueType fonts that opened
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_quadMargin = 0.0f;
};

// ---- the font list ----
// Registers the "FONT" chunk's reader and makes the list the source of text drawing's fonts.
void Font_RegisterServices();
// Empties the list (the data image's chunks are about to be handed out).
void Font_Init();
// Reads the "FONT" chunk; a damaged chunk records a fault on the reader, which fails the load.
void Font_LoadChunk(ImageReader& body);
// Fonts draw from page entries, sprites or their caches: nothing to make at graphics start-up.
void Font_InitTextures();
void Font_FreeTextures();
// Font_FreeTextures, then Font_Init (shut-down).
void Font_Reset();

int32_t Font_Count();  // deleted slots included
bool Font_IsValid(int32_t index);
CFontVn* Font_Get(int32_t index);  // null out of range or for a deleted slot
const char* Font_GetName(int32_t index);  // "<undefined>" without a font
int32_t Font_FindByName(const char* name);  // -1 when none

// Each answers the new index, named "__newfont%d".
int32_t Font_AddTrueType(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
// False when the index is outside the list; a deleted slot may be refilled. The name stays.
bool Font_ReplaceTrueType(int32_t index, const char* fileName, int32_t size, bool bold, bool italic, int32_t first,
                          int32_t last);
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation);
// False when the index is out of range or the slot empty; the list never shrinks.
bool Font_Delete(int32_t index);

// The code point that font_add_sprite gives character index i: the data image's character
// table; '?' outside it, and the table of the images this runner is made for when there is none.
uint16_t Font_MapCharacter(int64_t index);

// The built-in font, made if it does not exist yet.
CFontVn* Font_CreateDefault();
void Font_DestroyDefault();
// A new built-in font with its image in a new texture slot (Font_Builtin.cpp).
std::unique_ptr<CFontVn> Font_MakeBuiltin();

// Every font and the built-in font freed, the list and its table back to their start.
void Font_ResetState();
