// TrueType fonts and their glyph cache: the texture size and the cells, glyph images made while
// text is measured or drawn, cells reused first in, first out with the batch drawn first only
// when a cell drawn this frame is reused, fonts whose file fails or whose face is too large for
// any cell, and DejaVu Sans drawn at 24 pixels read back from the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Test_AssetImage.h"
#include "Test_RecordedFont.h"
#include "assets/Font_GlyphCache.h"
#include "assets/Font_TrueType.h"
#include "common/Test_Screenshot.h"
#include "common/Test_Support.h"
#include "data/LoadSave_Paths.h"
#include "render/GR_Batch.h"

namespace {

using assettest::Box;

constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font file in a private program folder, where font_add looks after the save area.
class FontFolder {
public:
    FontFolder() {
        std::filesystem::copy_file(kDejaVu, dir_.File("DejaVuSans.ttf"));
        qxtest::WriteFile(dir_.File("broken.ttf"), std::string(300, 'x'));
        LoadSave_SetBundleDirectory(dir_.Path());
    }
    ~FontFolder() { LoadSave_SetBundleDirectory(""); }
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

private:
    qxtest::TempDir dir_;
};

// Characters of the font that have an image, past the space, in the order of its records.
std::u16string Inked(const CFontVn& font, size_t count) {
    std::u16string text;
    for (const FontGlyph& g : font.Glyphs())
        if (g.character > 32 && g.width > 0 && text.size() < count && text.find(char16_t(g.character)) == text.npos)
            text.push_back(char16_t(g.character));
    return text;
}

const uint16_t* U16(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.c_str()); }

TEST(GlyphCacheSize, TheTextureHoldsTwentyCellsByTheEstimateUpToTheLargestTexture) {
    struct Case {
        int64_t lineHeight, maxAdvance;
        int32_t largest, size;
    };
    const Case cases[] = {
        {19, 20, 8192, 512},    // 512 x 512 / (23 x 24) = 474
        {300, 300, 8192, 2048}, // 512 gives 2 cells, 1024 gives 11
        {300, 300, 1024, 1024}, // held at the device's largest
        {int64_t(1) << 40, int64_t(1) << 40, 8192, 8192},
        {0, 0, 8192, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlyphCache_TextureSize(c.lineHeight, c.maxAdvance, c.largest), c.size) << c.lineHeight;
}

TEST(GlyphCacheLayout, CellsRunInRowsFromTheCornerWithTwoPixelsBetween) {
    const std::vector<GlyphCachePlace> places = GlyphCache_Layout(512, 512, 20, 19);
    ASSERT_EQ(places.size(), 552u);  // 23 x 24
    const int32_t expected[][2] = {{2, 2}, {24, 2}, {46, 2}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(places[i].x, expected[i][0]);
        EXPECT_EQ(places[i].y, expected[i][1]);
    }
    EXPECT_EQ(places[23].x, 2);
    EXPECT_EQ(places[23].y, 23);
    EXPECT_LE(places.back().x + 20, 512);
    EXPECT_LE(places.back().y + 19, 512);
    // A cell larger than the texture, or of no size, gives no cells at all.
    EXPECT_TRUE(GlyphCache_Layout(8192, 8192, 9000, 9000).empty());
    EXPECT_TRUE(GlyphCache_Layout(512, 512, 0, 19).empty());
}

class TrueTypeRecorded : public assettest::RecordedFontTest {
protected:
    FontFolder folder_;
};

TEST_F(TrueTypeRecorded, AFileThatFailsLeavesAFontWithoutGlyphsOrTexture) {
    qxtest::ConsoleCapture console;
    const int32_t missing = Font_AddTrueType("nothere.ttf", 12, false, false, 32, 127);
    const int32_t broken = Font_AddTrueType("broken.ttf", 12, false, false, 32, 127);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(broken, 1);
    EXPECT_NE(console.Text().find("FreeType :: unable to find font file nothere.ttf\n"), std::string::npos);
    EXPECT_NE(console.Text().find(":: Unable to open font file broken.ttf\n"), std::string::npos);
    for (const int32_t index : {missing, broken}) {
        CFontVn& font = *Font_Get(index);
        EXPECT_TRUE(Font_IsValid(index));
        EXPECT_TRUE(font.Glyphs().empty());
        EXPECT_EQ(font.GetTexture(), -1);
        EXPECT_EQ(font.TextWidth(U16(u"AB")), 0);
    }
}

TEST_F(TrueTypeRecorded, MeasuringBringsGlyphsIntoTheCellsMadeLast) {
    CFontVn& font = *Font_Get(Font_AddTrueType("DejaVuSans.ttf", 24, false, false, 32, 127));
    const GlyphCache* cache = font.GetGlyphCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(font.GetTexture(), cache->TextureSlot());
    EXPECT_GT(font.Glyphs().size(), 1000u);  // the whole map, not first..last
    const GlyphCachePlace last = {cache->Tail()->x, cache->Tail()->y};
    const GlyphCachePlace beforeLast = {cache->Tail()->previous->x, cache->Tail()->previous->y};

    const int32_t width = font.TextWidth(U16(u"AV"));
    const FontGlyph& a = *font.FindGlyph('A');
    const FontGlyph& v = *font.FindGlyph('V');
    EXPECT_EQ(width, a.shift + v.shift);
    EXPECT_EQ(a.x, last.x);
    EXPECT_EQ(a.y, last.y);
    EXPECT_EQ(v.x, beforeLast.x);
    EXPECT_EQ(cache->Head()->glyph, &v);
    // The space is never cached.
    EXPECT_EQ(font.FindGlyph(' ')->x, 0);
}

TEST_F(TrueTypeRecorded, ReusingACellDrawnThisFrameDrawsTheBatchFirst) {
    CFontVn& font = *Font_Get(Font_AddTrueType("DejaVuSans.ttf", 24, false, false, 32, 127));
    const GlyphCache* cache = font.GetGlyphCache();
    ASSERT_NE(cache, nullptr);
    const auto cells = size_t(cache->CellCount());
    const std::u16string text = Inked(font, cells + 2);
    ASSERT_EQ(text.size(), cells + 2);

    GR_Batch_Flush();
    const int64_t before = g_GRBatchStats.drawCalls;
    font.DrawText(0, 0, U16(text.substr(0, cells)), 0xFFFFFF, 1);
    EXPECT_EQ(g_GRBatchStats.drawCalls, before);  // every cell filled, one batch waiting
    const FontGlyph& first = *font.FindGlyph(text[0]);
    font.DrawText(0, 0, U16(text.substr(cells, 1)), 0xFFFFFF, 1);
    EXPECT_EQ(g_GRBatchStats.drawCalls, before + 1);  // the first glyph's quad went out first
    EXPECT_EQ(first.x, -1);

    GR_Batch_Flush();
    GR_Batch_EndFrame();
    const int64_t nextFrame = g_GRBatchStats.drawCalls;
    font.DrawText(0, 0, U16(text.substr(cells + 1, 1)), 0xFFFFFF, 1);
    EXPECT_EQ(g_GRBatchStats.drawCalls, nextFrame);  // last frame's cell: nothing to wait for
}

TEST_F(TrueTypeRecorded, AFaceTooLargeForAnyCellAdvancesAndDrawsNothing) {
    CFontVn& font = *Font_Get(Font_AddTrueType("DejaVuSans.ttf", 9000, false, false, 32, 127));
    EXPECT_EQ(font.GetGlyphCache(), nullptr);
    EXPECT_EQ(font.GetTexture(), -1);
    EXPECT_GT(font.TextWidth(U16(u"AB")), 0);
    EXPECT_EQ(font.FindGlyph('A')->x, -1);
    font.DrawText(0, 0, U16(u"AB"), 0xFFFFFF, 1);
    GR_Batch_Flush();
}

class TrueTypeGL : public assettest::AssetDrawGL {
protected:
    FontFolder folder_;
};

TEST_F(TrueTypeGL, DejaVuSansAt24PixelsShowsWhereTheLayoutPutsIt) {
    const int32_t index = Font_AddTrueType("DejaVuSans.ttf", 24, false, false, 32, 127);
    CFontVn& font = *Font_Get(index);
    ASSERT_NE(font.GetGlyphCache(), nullptr);
    GR_Text_SetFont(index);
    GR_Text_Draw(100, 50, "H", -1, -1);
    std::vector<uint32_t> screen = Screen();
    const FontGlyph& h = *font.FindGlyph('H');
    const Box ink = Ink(screen);
    // The image rectangle runs from the line's top to the glyph's foot; the ink fills its width.
    EXPECT_GE(ink.left, 100 + h.offset - 1);
    EXPECT_LE(ink.right, 100 + h.offset + h.width + 1);
    EXPECT_GE(ink.right - ink.left, h.width - 1);
    EXPECT_EQ(ink.bottom, 50 + h.height);
    EXPECT_GT(ink.top, 50);
    // Full coverage down the left stem, none between the stems above the bar.
    const int32_t stem = ink.left + 1, middle = (ink.left + ink.right) / 2;
    EXPECT_EQ(At(screen, stem, ink.top + 2), 0xFFFFFFFFu);
    EXPECT_EQ(At(screen, middle, ink.top + 2), assettest::kBlack);

    // The second glyph starts one advance on.
    Clear();
    GR_Text_Draw(100, 50, "HH", -1, -1);
    screen = Screen();
    qxtest::KeepScreenshot("truetype_dejavu_24", screen, assettest::kWidth, assettest::kHeight);
    const Box both = Ink(screen);
    EXPECT_EQ(both.left, ink.left);
    EXPECT_EQ(both.right, ink.right + h.shift);
    EXPECT_EQ(GR_Text_Width("HH", -1, -1), 2 * h.shift);
}

}  // namespace
