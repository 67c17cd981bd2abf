// Glyphs and text on pixels: what text draws covers exactly what it measures, in every
// alignment; a missing character shows the hollow box; scaled and turned text; the glyph quads'
// margins; and the game's two fonts with the built-in one in a screenshot kept for a person to
// look at.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Test_AssetImage.h"
#include "assets/Font_Glyphs.h"
#include "common/Test_Support.h"
#include "core/Options_Runner.h"
#include "os/OS_Gfx.h"
#include "render/GR_Clear.h"
#include "render/GR_ReadBack.h"
#include "render/GR_View.h"

namespace {

using assettest::Glyph;

constexpr int32_t kWidth = 640, kHeight = 240;
constexpr uint32_t kBlack = 0xFF000000;

// Pixels' bounding box: left, top, right, bottom (exclusive); all 0 when nothing was drawn.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}

class FontDrawGL : public assettest::AssetImageTest {
protected:
    void SetUp() override {
        AssetImageTest::SetUp();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        Runner_ResetOptions();
        GR_ResetState();
        ASSERT_TRUE(GR_Window_Create(kWidth, kHeight));
        ASSERT_TRUE(GR_D3D_Init(kWidth, kHeight, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
        GR_View_Set(0, 0, kWidth, kHeight, 0);
        GR_Draw_SetColour(0xFFFFFF);
        Clear();
    }
    void TearDown() override {
        Reset();
        GR_ResetState();
        Runner_ResetOptions();
        AssetImageTest::TearDown();
    }
    static void Clear() { GR_Clear(kBlack, 1.0f, 0, 7); }
    static std::vector<uint32_t> Screen() {
        GR_Batch_Flush();
        int32_t w = kWidth, h = kHeight;
        return GR_ReadBackbuffer(kWidth, kHeight, 0, 0, w, h);
    }
    static uint32_t At(const std::vector<uint32_t>& screen, int32_t x, int32_t y) {
        return screen[size_t(y * kWidth + x)];
    }
    // The box of every pixel that is not black.
    static Box Ink(const std::vector<uint32_t>& screen) {
        Box box{kWidth, kHeight, 0, 0};
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (At(screen, x, y) != kBlack) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box.right ? box : Box{};
    }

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
    FontGlyphQuad quad = Font_UprightGlyphQuad(a, 10, 20, 1, 1, source.margin);
    Font_SetGlyphTexture(quad, source, a);
    EXPECT_EQ(quad.x[0], 9.5f);
    EXPECT_EQ(quad.y[0], 19.5f);
    EXPECT_EQ(quad.x[2], 10.5f + float(a.width));
    EXPECT_EQ(quad.y[2], 20.5f + float(a.height));
    EXPECT_FLOAT_EQ(quad.u0, (float(a.x) - 0.5f) / 256);
    EXPECT_FLOAT_EQ(quad.v1, (float(a.y + a.height) + 0.5f) / 128);
    // Turned, the margin moves both coordinates of the top corners back.
    const FontGlyphQuad turned = Font_TurnedGlyphQuad(a, 10, 20, 1, 1, 0, 1, 0.5f);
    EXPECT_FLOAT_EQ(turned.x[1], 9.5f);
    EXPECT_FLOAT_EQ(turned.y[1], 19.5f - float(a.width));
    EXPECT_FLOAT_EQ(turned.x[3], 10.5f + float(a.height));
    EXPECT_EQ(Font_VertexColour(0x112233, 0.5f), 0x7F332211u);
    EXPECT_EQ(Font_VertexColour(0x112233, 2.0f), 0xFF332211u);
    EXPECT_EQ(Font_VertexColour(0x112233, -1.0f), 0x00332211u);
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
