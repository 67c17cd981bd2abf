// Fonts: the "FONT" chunk and its bounds, the glyph lookup with its fallback, sprite fonts, the
// list's slots, the built-in font, and the font builtins.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "Test_AssetImage.h"
#include "assets/Function_Font.h"
#include "common/Test_BuiltinCall.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"

namespace {

using assettest::Glyph;
using calltest::Call;
using calltest::Num;
using calltest::Str;

// Builds small images in memory, loads them, and checks the resulting font list both through
// direct calls and through the script builtins. TwoGlyphFont supplies the usual record, LoadFonts
// gives each font present a page and writes the chunk, and Load from the base fixture takes the
// image in. Sprite font tests may skip the image and start from AddSprite. The font, sprite and
// builtin lists and the captured runtime error text are global, so slot numbers and messages
// depend on the steps before them in the same test.
qxwriter::FontInfo TwoGlyphFont(const char* name) {
    qxwriter::FontInfo f;
    f.name = name;
    f.fontName = "DejaVu Sans";
    f.size = 16;
    f.bold = true;
    f.first = 65;
    f.last = 66;
    f.charset = 1;
    f.antialias = 2;
    f.scaleX = 2;
    // B stands before A on purpose, so a loader that kept the chunk's order would fail the sorting
    // check. A advances 9 and is 14 high, B advances 7 and is 12 high; the width and height sums
    // below rest on these.
    f.glyphs = {Glyph('B', 10, 6, 7, 12), Glyph('A', 0, 8, 9, 14)};
    return f;
}

class FontTest : public assettest::AssetImageTest {
protected:
    void SetUp() override {
        AssetImageTest::SetUp();
        // Call finds builtins by name, so they have to be registered before a test body runs.
        Font_RegisterBuiltins();
    }
    void TearDown() override {
        // The function table goes first and the base fixture last, the reverse of SetUp.
        Code_Function_Free();
        AssetImageTest::TearDown();
    }
    // Builds and loads an image with these fonts, each on a page picture of its own.
    bool LoadFonts(std::vector<std::optional<qxwriter::FontInfo>> fonts) {
        return Load([&](qxwriter::ImageWriter& w, qxwriter::TexturePacker& packer) {
            // An absent font keeps its place in the vector and so its slot number, but gets no
            // page. The pages have to be packed before the chunk is written, because packing sets
            // the page that the font's record refers to.
            for (std::optional<qxwriter::FontInfo>& font : fonts)
                if (font) font->page = packer.Add(assettest::Solid(32, 16, 0xFFFFFFFF));
            qxwriter::AddFontChunk(w, fonts);
        });
    }
    // Copies UTF-16 units one by one and adds the terminating zero, which the loop stops short of.
    // Callers use data() on the temporary, which lives until the end of the full expression and no
    // longer.
    static std::vector<uint16_t> Wide(const char16_t* text) {
        std::vector<uint16_t> wide;
        for (; *text; ++text) wide.push_back(*text);
        wide.push_back(0);
        return wide;
    }
    // Hands the sprite over to the sprite list and returns its index. Only the frame count and
    // size are set, which is all these tests need for making glyphs.
    static int32_t AddSprite(int32_t frames, int32_t width = 20, int32_t height = 24) {
        auto sprite = std::make_unique<CSprite>();
        sprite->m_numb = frames;
        sprite->m_width = width;
        sprite->m_height = height;
        return Sprite_Add(std::move(sprite), "spr_font");
    }
};

TEST_F(FontTest, TheChunkFillsTheListWithItsFontsAndTheirGlyphs) {
    // The gap in the middle checks that an empty entry still takes slot 1, so that fnt_c lands in
    // slot 2 and not 1.
    ASSERT_TRUE(LoadFonts({TwoGlyphFont("fnt_a"), std::nullopt, TwoGlyphFont("fnt_c")}));
    EXPECT_EQ(Font_Count(), 3);
    EXPECT_FALSE(Font_IsValid(1));
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_EQ(Font_FindByName("fnt_c"), 2);
    EXPECT_EQ(Font_FindByName("FNT_C"), -1);

    const CFontVn& font = *Font_Get(0);
    EXPECT_EQ(font.GetFontName(), "DejaVu Sans");
    EXPECT_EQ(font.GetSize(), 16);
    EXPECT_TRUE(font.IsBold());
    EXPECT_FALSE(font.IsItalic());
    EXPECT_EQ(font.GetFirst(), 65);
    EXPECT_EQ(font.GetLast(), 66);
    EXPECT_EQ(font.GetCharset(), 1);
    EXPECT_EQ(font.GetAntialias(), 2);
    EXPECT_EQ(font.GetScaleX(), 2.0f);
    EXPECT_EQ(font.GetScaleY(), 1.0f);
    EXPECT_EQ(font.GetHeight(), 14);  // the tallest glyph
    ASSERT_NE(font.GetPageEntry(), nullptr);
    EXPECT_EQ(font.GetPageEntry()->width, 32);
    // Sorted by character whatever the chunk's order; the scale does not count in widths.
    ASSERT_EQ(font.Glyphs().size(), 2u);
    EXPECT_EQ(font.Glyphs()[0].character, 'A');
    // Two A's and a B: 9 + 9 + 7 = 25. With the horizontal scale of 2 counted in, it would be 50.
    EXPECT_EQ(Font_Get(0)->TextWidth(Wide(u"AAB").data()), 25);
    EXPECT_EQ(Font_Get(0)->TextWidth(nullptr), 0);

    EXPECT_EQ(Call("font_exists", {Num(2)}).Real(), 1);
    EXPECT_EQ(Call("font_get_name", {Num(2)}).Text(), "fnt_c");
    EXPECT_EQ(Call("font_name", {Num(1)}).Text(), "<undefined>");
    EXPECT_EQ(Call("font_get_fontname", {Num(0)}).Text(), "DejaVu Sans");
    EXPECT_EQ(Call("font_get_fontname", {Num(9)}).Text(), "");
    EXPECT_EQ(Call("font_get_size", {Num(0)}).Real(), 16);
    EXPECT_EQ(Call("font_get_bold", {Num(0)}).Real(), 1);
    EXPECT_EQ(Call("font_get_italic", {Num(0)}).Real(), 0);
    EXPECT_EQ(Call("font_get_first", {Num(0)}).Real(), 65);
    EXPECT_EQ(Call("font_get_last", {Num(0)}).Real(), 66);
    // The three ways to miss: an empty slot, a negative index, and the first index past a list of
    // three. Size and bold then read 0, while the range ends read -1.
    for (double missing : {1.0, -1.0, 3.0}) {
        EXPECT_EQ(Call("font_get_size", {Num(missing)}).Real(), 0);
        EXPECT_EQ(Call("font_get_bold", {Num(missing)}).Real(), 0);
        EXPECT_EQ(Call("font_get_first", {Num(missing)}).Real(), -1);
        EXPECT_EQ(Call("font_get_last", {Num(missing)}).Real(), -1);
    }
}

TEST_F(FontTest, AMissingCharacterIsDrawnAsTheHollowBoxWhenTheFontHasIt) {
    qxwriter::FontInfo withBox = TwoGlyphFont("box");
    withBox.glyphs.push_back(Glyph(0x25AF, 20, 5, 11));
    ASSERT_TRUE(LoadFonts({withBox, TwoGlyphFont("plain")}));
    CFontVn& box = *Font_Get(0);
    CFontVn& plain = *Font_Get(1);
    EXPECT_EQ(box.FindGlyph('Z')->character, 0x25AF);
    EXPECT_EQ(box.GlyphShift('Z'), 11);
    // A has its own advance of 9; Z and the accented letter each fall back to the box's 11, which
    // makes 31. In the plain font a missing character adds nothing.
    EXPECT_EQ(box.TextWidth(Wide(u"AZ\u00E9").data()), 9 + 11 + 11);
    EXPECT_EQ(plain.FindGlyph('Z'), nullptr);
    EXPECT_EQ(plain.FindGlyph(0x25AF), nullptr);
    EXPECT_EQ(plain.TextWidth(Wide(u"AZ").data()), 9);
}

TEST_F(FontTest, TheCharacterTableMapsSpriteFrames) {
    ASSERT_TRUE(LoadFonts({TwoGlyphFont("a")}));
    EXPECT_EQ(Font_MapCharacter(65), 65);
    EXPECT_EQ(Font_MapCharacter(127), 127);
    // 128 lies inside the table's 256 entries, so this '?' comes from the table's contents and not
    // from the bounds check tested below.
    EXPECT_EQ(Font_MapCharacter(128), '?');
    // Past the table's 256 entries nothing is read: those characters are '?'.
    EXPECT_EQ(Font_MapCharacter(256), '?');
    EXPECT_EQ(Font_MapCharacter(70000), '?');
    EXPECT_EQ(Font_MapCharacter(-1), '?');
}

// Each damage, with what the load's console line names.
struct DamageCase {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and get the chunk's place as
    // arguments: body is the offset of its first byte in the image, length its size in bytes.
    void (*damage)(std::vector<uint8_t>& image, uint32_t body, uint32_t length);
    const char* says;
};

TEST_F(FontTest, GlyphsKerningPairsAndTheTableAreBoundedByTheChunk) {
    ASSERT_TRUE(LoadFonts({TwoGlyphFont("a")}));
    const std::vector<uint8_t> good = image_;
    const uint32_t body = qxtest::ChunkBodyAt(good, "FONT");
    // The chunk's length is the 32-bit word directly in front of its body.
    const uint32_t length = qxtest::U32At(good, body - 4);
    const DamageCase cases[] = {
        {"a glyph offset into the character table",
         [](std::vector<uint8_t>& b, uint32_t at, uint32_t n) {
             // The body starts with the font count, then the entry offsets, so at + 4 leads to the
             // first font. In that entry the glyph count is at 40 and the glyph offsets start at
             // 44. The new offset lies 8 bytes before the chunk's end, inside the table.
             qxtest::PutU32(b, qxtest::U32At(b, at + 4) + 44, at + n - 8);
         },
         "glyph record"},
        {"a glyph offset outside the chunk",
         [](std::vector<uint8_t>& b, uint32_t at, uint32_t) { qxtest::PutU32(b, qxtest::U32At(b, at + 4) + 44, 4); },
         "glyph record"},
        {"kerning pairs past the glyphs' end",
         [](std::vector<uint8_t>& b, uint32_t at, uint32_t) {
             const uint32_t g = qxtest::U32At(b, qxtest::U32At(b, at + 4) + 48);  // the last glyph
             // Both bytes of the pair count are set, which reads as 65535 unsigned, far more pairs
             // than the chunk has room for.
             b.at(g + 14) = 0xFF;
             b.at(g + 15) = 0xFF;
         },
         "kerning pairs"},
        {"a glyph count past the entries",
         [](std::vector<uint8_t>& b, uint32_t at, uint32_t) {
             // 2^30 offsets of four bytes come to 2^32, which is 0 in 32-bit arithmetic, so this
             // also catches a bounds check whose multiplication wraps.
             qxtest::PutU32(b, qxtest::U32At(b, at + 4) + 40, 1u << 30);
         },
         "glyph offsets"},
        {"an entry offset into the table",
         [](std::vector<uint8_t>& b, uint32_t at, uint32_t n) { qxtest::PutU32(b, at + 4, at + n - 40); }, "seek"},
        {"a font count past the chunk",
         [](std::vector<uint8_t>& b, uint32_t at, uint32_t) { qxtest::PutU32(b, at, 1000); }, "font offsets"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so one damage cannot cause the message expected of the
        // next.
        std::vector<uint8_t> damaged = good;
        c.damage(damaged, body, length);
        qxtest::ConsoleCapture console;
        EXPECT_FALSE(LoadAndRun(damaged));
        EXPECT_NE(console.Text().find(c.says), std::string::npos) << console.Text();
    }
    qxtest::ConsoleCapture console;
    // A chunk holding just a font count of zero is refused too: the character table is required
    // even when there are no fonts.
    EXPECT_FALSE(Load([](qxwriter::ImageWriter& w, qxwriter::TexturePacker&) { w.AddChunk("FONT").U32(0); }));
    EXPECT_NE(console.Text().find("character table"), std::string::npos) << console.Text();
}

TEST_F(FontTest, SpriteFontsTakeAGlyphPerFrameAndASpaceOfTheirOwn) {
    const int32_t five = AddSprite(5);
    const int32_t three = AddSprite(3, 20, 24);
    // Five frames for three characters: frames 0 to 2 go to A, B and C, and frame 3 to the added
    // space. Each advance is the width plus the separation, 20 + 2 = 22.
    const int32_t abc = Font_AddSpriteExt(five, "ABC", false, 2);
    const CFontVn& font = *Font_Get(abc);
    ASSERT_EQ(font.Glyphs().size(), 4u);
    EXPECT_EQ(font.Glyphs()[0].character, ' ');
    EXPECT_EQ(font.Glyphs()[0].shift, 22);  // the largest of the others
    EXPECT_EQ(font.Glyphs()[0].width, 3);   // its frame: the one after the map
    EXPECT_EQ(font.Glyphs()[2].width, 1);   // B draws frame 1
    // The range does not follow the mapped characters: A to C are 65 to 67, yet it reads 32 to 36.
    EXPECT_EQ(font.GetFirst(), 32);
    EXPECT_EQ(font.GetLast(), 36);
    EXPECT_EQ(font.GetHeight(), 24);
    EXPECT_STREQ(Font_GetName(abc), "__newfont0");

    // Three frames cover A to C and the rest of the map is dropped. The space is still added,
    // which makes four glyphs.
    const CFontVn& cut = *Font_Get(Font_AddSpriteExt(three, "ABCDEFG", false, 0));
    ASSERT_EQ(cut.Glyphs().size(), 4u);
    EXPECT_EQ(cut.FindGlyph('D'), nullptr);
    // A space among the dropped characters still counts: no space is added.
    const CFontVn& noSpace = *Font_Get(Font_AddSpriteExt(three, "ABC D", false, 0));
    ASSERT_EQ(noSpace.Glyphs().size(), 3u);
    EXPECT_EQ(noSpace.FindGlyph(' '), nullptr);
    // Without proportion every advance is the sprite's width and the separation.
    CFontVn& tight = *Font_Get(Font_AddSpriteExt(three, "AB", false, -25));
    // 20 - 25 = -5: a negative advance is kept and not raised to zero, and the space takes it over
    // as well.
    EXPECT_EQ(tight.GlyphShift('A'), -5);
    EXPECT_EQ(tight.GlyphShift(' '), -5);
    CFontVn& empty = *Font_Get(Font_AddSpriteExt(three, nullptr, false, 0));
    ASSERT_EQ(empty.Glyphs().size(), 1u);
    // A null map counts as an empty one. With no other glyph to take the largest advance from, the
    // space gets -999.
    EXPECT_EQ(empty.GlyphShift(' '), -999);
}

TEST_F(FontTest, SpriteFontsFromACharacterRangeGoThroughTheTable) {
    ASSERT_TRUE(LoadFonts({TwoGlyphFont("a")}));
    // Forty frames from 100 cover 100 to 139. The 28 codes up to 127 map to themselves and the 12
    // from 128 on to '?'; these duplicates stay separate glyphs.
    const CFontVn& font = *Font_Get(Font_AddSprite(AddSprite(40), 100, false, 0));
    EXPECT_NE(font.FindGlyph(127), nullptr);
    EXPECT_EQ(font.FindGlyph(128), nullptr);
    EXPECT_EQ(font.FindGlyph('?')->character, '?');
    EXPECT_EQ(font.Glyphs().size(), 41u);  // 28 own, 12 '?', and the space
    // Beyond the table: every character '?'.
    const CFontVn& high = *Font_Get(Font_AddSprite(AddSprite(10), 250, false, 0));
    EXPECT_EQ(high.Glyphs().size(), 11u);
    EXPECT_EQ(high.Glyphs().back().character, '?');
    // Replacing takes the code points themselves.
    ASSERT_TRUE(Font_ReplaceSprite(0, AddSprite(2), 200, false, 0));
    EXPECT_NE(Font_Get(0)->FindGlyph(201), nullptr);
    EXPECT_STREQ(Font_GetName(0), "a");
}

TEST_F(FontTest, SlotsStayWhereTheyAreAndDeletedOnesCanBeRefilled) {
    ASSERT_TRUE(LoadFonts({TwoGlyphFont("a"), TwoGlyphFont("b")}));
    Runtime_Error_SetCapture(true);  // after the load, which starts a new game
    EXPECT_EQ(Call("font_delete", {Num(0)}).Real(), 1);
    EXPECT_EQ(Call("font_exists", {Num(0)}).Real(), 0);
    EXPECT_EQ(Call("font_delete", {Num(0)}).Real(), 0);
    EXPECT_NE(Runtime_Error_Text().find("Trying to delete non-existing font."), std::string::npos);
    Runtime_Error_ClearFlag();

    // A font file that cannot be read still takes its slot.
    {
        Call add("font_add", {Str("missing.ttf"), Num(12), Num(0), Num(1), Num(-5), Num(300)});
        // The new font goes behind the list, into slot 2, although slot 0 has just been freed. The
        // range asked for, -5 to 300, is cut to 0 to 255.
        EXPECT_EQ(add.Real(), 2);
    }
    EXPECT_EQ(Call("font_exists", {Num(2)}).Real(), 1);
    EXPECT_EQ(Call("font_get_first", {Num(2)}).Real(), 0);
    EXPECT_EQ(Call("font_get_last", {Num(2)}).Real(), 255);
    EXPECT_STREQ(Font_GetName(2), "__newfont2");
    EXPECT_EQ(Font_Get(2)->TextWidth(Wide(u"AB").data()), 0);

    // Replacing a deleted slot reports it and still fills it.
    const int32_t sprite = AddSprite(3);
    EXPECT_EQ(Call("font_replace_sprite", {Num(0), Num(sprite), Num(65), Num(0), Num(0)}).Real(), 1);
    EXPECT_NE(Runtime_Error_Text().find("Trying to replace non-existing font."), std::string::npos);
    EXPECT_EQ(Call("font_exists", {Num(0)}).Real(), 1);
    Runtime_Error_ClearFlag();
    {
        Call replace("font_replace_sprite_ext", {Num(1), Num(99), Str("AB"), Num(0), Num(0)});
        EXPECT_EQ(replace.Real(), 0);
    }
    EXPECT_NE(Runtime_Error_Text().find("Trying to replace font from non-existing sprite."), std::string::npos);
    {
        // Slot 7 was never in the list, so nothing is filled and the result is 0. The deleted slot
        // 0 above gave the same message but was refilled and returned 1.
        Call replace("font_replace", {Num(7), Str("x.ttf"), Num(1), Num(0), Num(0), Num(32), Num(127)});
        EXPECT_EQ(replace.Real(), 0);
    }
    EXPECT_NE(Runtime_Error_Text().find("Trying to replace non-existing font."), std::string::npos);
    {
        Call replace("font_replace", {Num(1), Str("x.ttf"), Num(20), Num(0), Num(0), Num(32), Num(127)});
        EXPECT_EQ(replace.Real(), 1);
    }
    EXPECT_EQ(Call("font_get_size", {Num(1)}).Real(), 20);
    EXPECT_EQ(Call("font_get_fontname", {Num(1)}).Text(), "x.ttf");
    EXPECT_EQ(Call("font_add_sprite", {Num(99), Num(32), Num(0), Num(0)}).Real(), -1);
    EXPECT_NE(Runtime_Error_Text().find("Trying to create font from non-existing sprite."), std::string::npos);
    {
        Call add("font_add_sprite_ext", {Num(sprite), Str("xyz"), Num(1), Num(1)});
        // Slots 0 to 2 are taken, so getting 3 shows that the failed font_add_sprite before it
        // used up no slot.
        EXPECT_EQ(add.Real(), 3);
    }
}

TEST_F(FontTest, TheBuiltinFontIsMadeWhenTextHasNoValidFont) {
    ASSERT_TRUE(LoadFonts({TwoGlyphFont("a")}));
    GR_Text_SetFont(0);
    EXPECT_EQ(GR_Text_GetFont(), 0);
    // Font 0 is valid and measures with its own glyphs: 9 + 7 = 16.
    EXPECT_EQ(GR_Text_Width("AB", -1, -1), 16);
    GR_Text_SetFont(5);
    EXPECT_EQ(GR_Text_GetFont(), -1);
    CFontVn& builtin = *Font_CreateDefault();
    EXPECT_EQ(builtin.GetFontName(), "debug");
    EXPECT_EQ(builtin.GetSize(), 10);
    EXPECT_EQ(builtin.GetFirst(), 32);
    EXPECT_EQ(builtin.GetLast(), 136);
    // One glyph for each code from 32 to 136: 136 - 32 + 1 = 105.
    EXPECT_EQ(builtin.Glyphs().size(), 105u);
    EXPECT_EQ(builtin.GetHeight(), 15);
    EXPECT_EQ(builtin.GetQuadMargin(), 0.5f);
    // Every advance is the glyph's width.
    for (const FontGlyph& g : builtin.Glyphs()) EXPECT_EQ(g.shift, g.width) << g.character;
    // The # breaks the line, so the text is two lines of 15.
    EXPECT_EQ(GR_Text_Height("A#B", -1, -1), 30);
    // A deleted font no longer measures: the built-in one does.
    GR_Text_SetFont(0);
    // Font 0 is still the selected font when it is deleted, so the fallback has to happen at
    // measuring time and not just in GR_Text_SetFont.
    Font_Delete(0);
    EXPECT_EQ(GR_Text_Width("A", -1, -1), builtin.GlyphShift('A'));
}

}  // namespace
