// Glyphs and text on pixels: what text draws covers exactly what it measures, in every
// alignment; a missing character shows the hollow box; scaled and turned text; the glyph quads'
// margins; and the game's two fonts with the built-in one in a screenshot kept for a person to
// look at.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Test_AssetImage.h"
#include "assets/Font_Glyphs.h"
#include "common/Test_Support.h"
#include "render/GR_Clear.h"

namespace {

using assettest::Glyph;

using assettest::Box;
using assettest::kHeight;
using assettest::kWidth;

class FontDrawGL : public assettest::AssetDrawGL {
protected:
    // Font 0: glyphs that fill their whole rectangle of an opaque white page, each as wide as it
    // advances: A 8, B 5, C 7, all 12 high. Font 1 is the same with the hollow box in red.
    bool LoadBoxFonts(float scaleX = 1) {
        return Load([&](qxwriter::ImageWriter& w, qxwriter::TexturePacker& packer) {
            qxwriter::FontInfo boxes;
            boxes.name = "boxes";
            boxes.scaleX = scaleX;
            boxes.page = packer.Add(assettest::Solid(32, 12, 0xFFFFFFFF));
            boxes.glyphs = {Glyph('A', 0, 8, 8, 12), Glyph('B', 8, 5, 5, 12), Glyph('C', 13, 7, 7, 12)};
            qxwriter::FontInfo withBox = boxes;
            withBox.name = "with box";
            qxwriter::Picture page = assettest::Solid(32, 12, 0xFFFFFFFF);
            for (uint32_t y = 0; y < 12; ++y)
                for (uint32_t x = 20; x < 26; ++x)
                    std::copy_n("\xFF\x00\x00\xFF", 4, page.rgba.begin() + (y * 32 + x) * 4);
            withBox.page = packer.Add(page);
            withBox.glyphs.push_back(Glyph(0x25AF, 20, 6, 6, 12));
            qxwriter::AddFontChunk(w, {boxes, withBox});
        });
    }
};

TEST_F(FontDrawGL, TextCoversExactlyWhatItMeasuresInEveryAlignment) {
    ASSERT_TRUE(LoadBoxFonts());
    GR_Text_SetFont(0);
    struct Case {
        const char* text;
        int32_t halign, valign, separation, width;
        int32_t left, top;  // where the ink starts
    };
    const Case cases[] = {
        {"AB", 0, 0, -1, -1, 100, 50},
        {"ABC#A", 1, 0, -1, -1, 100 - 10, 50},
        {"AAB#C", 2, 2, -1, -1, 100 - 21, 50 - 24},
        {"A#B#C", 0, 1, 20, -1, 100, 50 - 30},
        {"AB CA", 0, 0, -1, 15, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Clear();
        GR_Text_SetHAlign(c.halign);
        GR_Text_SetVAlign(c.valign);
        GR_Text_Draw(100, 50, c.text, c.separation, c.width);
        const Box ink = Ink(Screen());
        EXPECT_EQ(ink.left, c.left);
        EXPECT_EQ(ink.top, c.top);
        EXPECT_EQ(ink.right - ink.left, GR_Text_Width(c.text, c.separation, c.width));
        EXPECT_EQ(ink.bottom - ink.top, GR_Text_Height(c.text, c.separation, c.width));
    }
}

TEST_F(FontDrawGL, AMissingCharacterShowsTheHollowBoxOrNothing) {
    ASSERT_TRUE(LoadBoxFonts());
    GR_Text_SetFont(1);
    GR_Text_Draw(100, 50, "AZ", -1, -1);
    std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(At(screen, 103, 55), 0xFFFFFFFFu);
    EXPECT_EQ(At(screen, 110, 55), 0xFFFF0000u);  // the box, in its own colour
    EXPECT_EQ(Ink(screen), (Box{100, 50, 114, 62}));
    EXPECT_EQ(GR_Text_Width("AZ", -1, -1), 14);

    // Without one a missing character draws nothing and does not advance.
    Clear();
    GR_Text_SetFont(0);
    GR_Text_Draw(100, 50, "ZA\xE2\x96\xAF", -1, -1);
    EXPECT_EQ(Ink(Screen()), (Box{100, 50, 108, 62}));
}

TEST_F(FontDrawGL, AScaledFontAdvancesByItsScaleWhileItsWidthDoesNot) {
    ASSERT_TRUE(LoadBoxFonts(2));
    GR_Text_SetFont(0);
    GR_Text_Draw(100, 50, "AB", -1, -1);
    EXPECT_EQ(Ink(Screen()), (Box{100, 50, 126, 62}));
    EXPECT_EQ(GR_Text_Width("AB", -1, -1), 13);
}

TEST_F(FontDrawGL, TurnedTextGoesUpwardsAtNinetyDegrees) {
    ASSERT_TRUE(LoadBoxFonts());
    GR_Text_SetFont(0);
    GR_Text_DrawTransformed(100, 150, "AB", -1, -1, 1, 1, 90);
    EXPECT_EQ(Ink(Screen()), (Box{100, 137, 112, 150}));
    // Hardly turned is not turned: the quads of plain text at the given scale.
    Clear();
    GR_Text_DrawTransformed(100, 50, "AB", -1, -1, 2, 0.5f, 0.0005f);
    EXPECT_EQ(Ink(Screen()), (Box{100, 50, 126, 56}));
}

TEST_F(FontDrawGL, TheBuiltinFontsQuadsReachHalfAPixelBeyondEachGlyph) {
    CFontVn& builtin = *Font_CreateDefault();
    const FontGlyph& a = *builtin.FindGlyph('A');
    const FontGlyphSource source = Font_GlyphSource(builtin);
    ASSERT_NE(source.texture, nullptr);
    EXPECT_EQ(source.margin, 0.5f);
    const GR_QuadCorners quad = Font_UprightGlyphQuad(a, 10, 20, 1, 1, source.margin);
    const GR_QuadUV uv = Font_GlyphTexture(source, a);
    EXPECT_EQ(quad.x[0], 9.5f);
    EXPECT_EQ(quad.y[0], 19.5f);
    EXPECT_EQ(quad.x[2], 10.5f + float(a.width));
    EXPECT_EQ(quad.y[2], 20.5f + float(a.height));
    EXPECT_FLOAT_EQ(uv.left, (float(a.x) - 0.5f) / 256);
    EXPECT_FLOAT_EQ(uv.bottom, (float(a.y + a.height) + 0.5f) / 128);
    // Turned, the margin moves both coordinates of the top corners back.
    const GR_QuadCorners turned = Font_TurnedGlyphQuad(a, 10, 20, 1, 1, 0, 1, 0.5f);
    EXPECT_FLOAT_EQ(turned.x[1], 9.5f);
    EXPECT_FLOAT_EQ(turned.y[1], 19.5f - float(a.width));
    EXPECT_FLOAT_EQ(turned.x[3], 10.5f + float(a.height));
}

// A sprite of two 8 x 10 white frames made at run time: frame 0 opaque in columns 2..4, frame 1
// in columns 0..5.
int32_t AddColumnSprite() {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_numb = 2;
    sprite->m_width = 8;
    sprite->m_height = 10;
    for (const auto& [from, to] : {std::pair{2, 4}, std::pair{0, 5}}) {
        CBitmap32 frame = CBitmap32::CreateFilled(8, 10, 0xFFFFFF);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (x < from || x > to) frame.GetPixelData()[y * 8 + x] = 0;
        sprite->m_textures.push_back(GR_Texture_CreateFromBitmap(&frame));
        sprite->m_bitmaps.push_back(std::move(frame));
    }
    sprite->ComputeBoundingRadius();
    return Sprite_Add(std::move(sprite), "spr_columns");
}

TEST_F(FontDrawGL, SpriteFontsDrawTheirFramesButNoneForASpace) {
    // Proportional: A (frame 0) advances 1 + 4 - 2 and starts 2 back; B advances 1 + 5 - 0; the
    // space of the font's own making as far as the widest.
    CFontVn& font = *Font_Get(Font_AddSpriteExt(AddColumnSprite(), "AB", true, 1));
    EXPECT_EQ(font.FindGlyph('A')->shift, 3);
    EXPECT_EQ(font.FindGlyph('A')->offset, -2);
    EXPECT_EQ(font.FindGlyph('B')->shift, 6);
    EXPECT_EQ(font.FindGlyph(' ')->shift, 6);

    const uint16_t line[] = {'A', ' ', 'B', 0};
    font.DrawText(100, 50, line, 0xFFFFFF, 1);
    std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(Ink(screen), (Box{100, 50, 115, 60}));
    for (int32_t x = 103; x < 109; ++x) EXPECT_EQ(At(screen, x, 55), assettest::kBlack) << x;

    // Coloured, the frames take the gradient's colours: all red here.
    Clear();
    font.DrawTextColour(100, 50, line, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 1);
    screen = Screen();
    EXPECT_EQ(Ink(screen), (Box{100, 50, 115, 60}));
    EXPECT_EQ(At(screen, 100, 50), 0xFFFF0000u);
    EXPECT_EQ(At(screen, 114, 59), 0xFFFF0000u);
}

// ---- the game's fonts ----

// A font of the game's content, from its glyph table and page.
qxwriter::FontInfo ContentFont(const std::string& name, qxwriter::TexturePacker& packer) {
    const std::string dir = qxtest::SourceDir() + "/content/fonts/";
    json_object* table = json_object_from_file((dir + name + ".json").c_str());
    EXPECT_NE(table, nullptr) << name;
    qxwriter::FontInfo font;
    font.name = name;
    const auto field = [](json_object* o, const char* key) {
        json_object* value = nullptr;
        json_object_object_get_ex(o, key, &value);
        return json_object_get_int(value);
    };
    json_object* glyphs = nullptr;
    json_object_object_get_ex(table, "glyphs", &glyphs);
    for (size_t i = 0; i < json_object_array_length(glyphs); ++i) {
        json_object* g = json_object_array_get_idx(glyphs, i);
        font.glyphs.push_back(Glyph(uint16_t(field(g, "char")), int16_t(field(g, "x")), int16_t(field(g, "w")),
                                    int16_t(field(g, "shift")), int16_t(field(g, "h")), int16_t(field(g, "offset")),
                                    int16_t(field(g, "y"))));
    }
    json_object_put(table);
    const std::string png = qxtest::ReadFile(dir + name + ".png");
    font.page = packer.Add(qxwriter::DecodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, name));
    return font;
}

TEST_F(FontDrawGL, TheGamesFontsDrawLegibleText) {
    ASSERT_TRUE(Load([](qxwriter::ImageWriter& w, qxwriter::TexturePacker& packer) {
        qxwriter::AddFontChunk(w, {ContentFont("font_main", packer), ContentFont("font_big", packer)});
    }));
    GR_Clear(0xFF203040, 1.0f, 0, 7);
    GR_Draw_SetColour(0x40FFFF);
    GR_Text_SetFont(1);
    GR_Text_SetHAlign(1);
    GR_Text_Draw(320, 8, "TYPE WORDS AS YOU SEE", -1, -1);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Text_SetFont(0);
    GR_Text_SetHAlign(0);
    GR_Text_Draw(16, 70, "The quick brown fox jumps over#the lazy dog: 0123456789 (ok?)", -1, -1);
    GR_Draw_SetColour(0x80FF80);
    GR_Text_Draw(16, 140, "A width of 300 wraps this line at its spaces.", -1, 300);
    GR_Text_SetFont(-1);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Text_Draw(400, 140, "Built-in font: ABC xyz 123 !?#second line", -1, -1);
    const std::vector<uint32_t> screen = Screen();

    // Kept for a person to look at.
    const std::string dir = qxtest::BinaryDir() + "/test-artefacts";
    std::filesystem::create_directories(dir);
    qxwriter::Picture shot;
    shot.width = kWidth;
    shot.height = kHeight;
    for (uint32_t p : screen)
        for (int shift : {16, 8, 0, 24}) shot.rgba.push_back(uint8_t(p >> shift));
    const std::vector<uint8_t> png = qxwriter::EncodePng(shot);
    qxtest::WriteFile(dir + "/text_fonts.png", std::string(png.begin(), png.end()));

    // The big title is centred and as wide as it measures; the built-in font draws too.
    const uint32_t back = At(screen, 0, kHeight - 1);
    GR_Text_SetFont(1);
    const int32_t title = GR_Text_Width("TYPE WORDS AS YOU SEE", -1, -1);
    int32_t left = kWidth, right = 0;
    for (int32_t y = 8; y < 8 + 47; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (At(screen, x, y) != back) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    EXPECT_NEAR(left, 320 - title / 2, 4);
    EXPECT_NEAR(right, 320 + title / 2, 4);
    int32_t builtinInk = 0;
    for (int32_t y = 140; y < 170; ++y)
        for (int32_t x = 400; x < kWidth; ++x) builtinInk += At(screen, x, y) != back;
    EXPECT_GT(builtinInk, 100);
}

}  // namespace
