// Text layout against a font of known advances: how texts split into lines (line breaks, "#",
// widths, long words, spaces), what they measure, and where each line is handed to the font for
// each alignment, upright and turned.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Test_RenderSupport.h"
#include "render/GR_Services.h"
#include "render/GR_Text.h"

namespace {

// Every character advances 10 pixels, but "i" 5 and "W" 15; lines are 12 high. Each line drawn
// is recorded with the place it was given.
class FakeFont : public GR_TextFont {
public:
    struct Drawn {
        std::string kind;
        float x, y;
        std::u16string text;
    };
    std::vector<Drawn> drawn;

    int32_t GlyphShift(uint16_t c) override { return c == 'i' ? 5 : c == 'W' ? 15 : 10; }
    int32_t GetHeight() const override { return 12; }
    int32_t TextWidth(const uint16_t* text) override {
        int32_t width = 0;
        for (; *text; ++text) width += GlyphShift(*text);
        return width;
    }
    void DrawText(float x, float y, const uint16_t* text, int32_t, float) override { Record("plain", x, y, text); }
    void DrawTextTransformed(float x, float y, const uint16_t* text, float, float, float, int32_t, float) override {
        Record("turned", x, y, text);
    }
    void DrawTextColour(float x, float y, const uint16_t* text, int32_t, int32_t, int32_t, int32_t, float) override {
        Record("colour", x, y, text);
    }
    void DrawTextTransformedColour(float x, float y, const uint16_t* text, float, float, float, int32_t, int32_t,
                                   int32_t, int32_t, float) override {
        Record("turned colour", x, y, text);
    }

private:
    void Record(const char* kind, float x, float y, const uint16_t* text) {
        drawn.push_back({kind, x, y, std::u16string(reinterpret_cast<const char16_t*>(text))});
    }
};

FakeFont g_font;
GR_TextFont* NoFont(int32_t) { return nullptr; }
GR_TextFont* Builtin() { return &g_font; }

class TextTest : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        g_font.drawn.clear();
        GR_TextFontSource source;
        source.get = NoFont;
        source.builtin = Builtin;
        GR_Text_SetFontSource(source);
        GR_Text_ResetState();
    }
    void TearDown() override {
        GR_Text_SetFontSource({});
        GR_Text_ResetState();
        RecordingTest::TearDown();
    }
};

std::vector<std::u16string> Split(const char* text, int32_t width) {
    TextLineList list;
    GR_Text_SplitLines(text, width, list);
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < list.Count(); ++i)
        lines.emplace_back(reinterpret_cast<const char16_t*>(list.Line(i)));
    return lines;
}

struct SplitCase {
    const char* text;
    int32_t width;
    std::vector<std::u16string> lines;
    int32_t measured;  // string_width_ext with that width
};

TEST_F(TextTest, TextsSplitIntoTheirLinesAndMeasureTheWidestLine) {
    const SplitCase cases[] = {
        {"A#B", -1, {u"A", u"B"}, 10},
        {"A\\#B", -1, {u"A#B"}, 30},
        {"A\r\nB", -1, {u"A", u"\nB"}, 20},
        {"A\n\rB", -1, {u"A", u"\rB"}, 20},
        {"A\n\nB", -1, {u"A", u"", u"B"}, 10},
        {"A\r", -1, {u"A"}, 10},
        {"A\r\n\n", -1, {u"A", u"\n\n"}, 20},
        {"\nA", -1, {u"", u"A"}, 10},
        {"", -1, {}, 0},
        {"WiW", 10000000, {u"WiW"}, 35},
        {"\xC3\xA9t\xC3\xA9", -1, {u"\u00E9t\u00E9"}, 30},
        // With a width only carriage returns and "#" break.
        {"A\nB", 30, {u"A\nB"}, 30},
        {"A#B", 30, {u"A", u"B"}, 10},
        {"A\rB", 30, {u"A", u"B"}, 10},
        {"ABCDEFG", 30, {u"ABC", u"DEF", u"G"}, 30},
        {"AB CD", 30, {u"AB", u"CD"}, 20},
        {"AB  CD", 30, {u"AB", u" CD"}, 30},
        {"ABC", 30, {u"ABC"}, 30},
        {"AB", 5, {}, 0},
        {" AB", 5, {}, 0},
        {"AB CD EF", 50, {u"AB CD", u"EF"}, 50},
        {"A#  B", 30, {u"A", u"  B"}, 30},
        {"AB#", 30, {u"AB"}, 20},
        {"ABC DEFG", 30, {u"ABC", u"DEF", u"G"}, 30},
        // The long word is cut and the line it ends goes on after the cut.
        {"X ABCDEF", 30, {u"X", u"ABC", u"DEF"}, 30},
        {"Wi Wi", 20, {u"Wi", u"Wi"}, 20},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" width " + std::to_string(c.width));
        EXPECT_EQ(Split(c.text, c.width), c.lines);
        EXPECT_EQ(GR_Text_Width(c.text, -1, c.width), c.measured);
    }
    EXPECT_TRUE(Split(nullptr, -1).empty());
    EXPECT_EQ(GR_Text_Width(nullptr, -1, -1), 0);
}

TEST_F(TextTest, HeightIsOneLineHeightAndASeparationPerFurtherLine) {
    EXPECT_EQ(GR_Text_Height("", -1, -1), 0);
    EXPECT_EQ(GR_Text_Height("A", -1, -1), 12);
    EXPECT_EQ(GR_Text_Height("A#B", -1, -1), 24);
    EXPECT_EQ(GR_Text_Height("A#B", 20, -1), 32);
    EXPECT_EQ(GR_Text_Height("A#B#C", 0, -1), 12);
    EXPECT_EQ(GR_Text_Height("ABCDEFG", -1, 30), 36);
}

TEST_F(TextTest, LinesAreDrawnOneSeparationApartAndAligned) {
    struct AlignCase {
        int32_t halign, valign;
        const char* text;
        int32_t separation;
        std::vector<FakeFont::Drawn> lines;
    };
    const AlignCase cases[] = {
        {0, 0, "AB#C", -1, {{"plain", 100, 50, u"AB"}, {"plain", 100, 62, u"C"}}},
        {1, 0, "AB#C", -1, {{"plain", 90, 50, u"AB"}, {"plain", 95, 62, u"C"}}},
        {2, 0, "AB#C", -1, {{"plain", 80, 50, u"AB"}, {"plain", 90, 62, u"C"}}},
        // A line 5 wide centred starts 2 to the left: the half is rounded towards zero.
        {1, 0, "i", -1, {{"plain", 98, 50, u"i"}}},
        // 45 / 2 is 22.
        {0, 1, "A#B#C", 15, {{"plain", 100, 28, u"A"}, {"plain", 100, 43, u"B"}, {"plain", 100, 58, u"C"}}},
        {0, 2, "A#B", 15, {{"plain", 100, 20, u"A"}, {"plain", 100, 35, u"B"}}},
        // An empty line draws nothing but takes its place.
        {0, 0, "A##B", 10, {{"plain", 100, 50, u"A"}, {"plain", 100, 70, u"B"}}},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.text);
        g_font.drawn.clear();
        GR_Text_SetHAlign(c.halign);
        GR_Text_SetVAlign(c.valign);
        GR_Text_Draw(100, 50, c.text, c.separation, -1);
        ASSERT_EQ(g_font.drawn.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(g_font.drawn[i].kind, c.lines[i].kind);
            EXPECT_EQ(g_font.drawn[i].x, c.lines[i].x) << i;
            EXPECT_EQ(g_font.drawn[i].y, c.lines[i].y) << i;
            EXPECT_EQ(g_font.drawn[i].text, c.lines[i].text) << i;
        }
    }
}

TEST_F(TextTest, ColouredTextIsPlacedAsPlainText) {
    GR_Text_SetHAlign(2);
    GR_Text_DrawColour(100, 50, "AB#C", -1, -1, 0xFF, 0xFF00, 0xFF0000, 0, 1);
    ASSERT_EQ(g_font.drawn.size(), 2u);
    EXPECT_EQ(g_font.drawn[0].kind, "colour");
    EXPECT_EQ(g_font.drawn[0].x, 80);
    EXPECT_EQ(g_font.drawn[1].x, 90);
    EXPECT_EQ(g_font.drawn[1].y, 62);
}

TEST_F(TextTest, TurnedTextStepsItsLinesAlongTheTurnedVertical) {
    // At 90 degrees the lines step right by yscale x separation.
    GR_Text_DrawTransformed(100, 50, "AB#C", 10, -1, 1, 2, 90);
    ASSERT_EQ(g_font.drawn.size(), 2u);
    EXPECT_EQ(g_font.drawn[0].kind, "turned");
    EXPECT_NEAR(g_font.drawn[0].x, 100, 1e-4);
    EXPECT_NEAR(g_font.drawn[1].x, 120, 1e-4);
    EXPECT_NEAR(g_font.drawn[1].y, 50, 1e-4);

    // Centred, a line starts half its scaled width back along the turned horizontal (upwards).
    g_font.drawn.clear();
    GR_Text_SetHAlign(1);
    GR_Text_SetVAlign(2);
    GR_Text_DrawTransformedColour(100, 50, "AB", 10, -1, 2, 1, 90, 0, 0, 0, 0, 1);
    ASSERT_EQ(g_font.drawn.size(), 1u);
    EXPECT_EQ(g_font.drawn[0].kind, "turned colour");
    EXPECT_NEAR(g_font.drawn[0].x, 90, 1e-4);   // bottom: one line's step back
    EXPECT_NEAR(g_font.drawn[0].y, 70, 1e-4);   // h = -20 along (cos, -sin)
}

TEST_F(TextTest, StateKeepsOnlyKnownAlignmentsAndFallsBackToTheBuiltinFont) {
    GR_Text_SetHAlign(2);
    GR_Text_SetVAlign(7);
    EXPECT_EQ(GR_Text_GetHAlign(), 2);
    EXPECT_EQ(GR_Text_GetVAlign(), 0);
    GR_Text_SetFont(3);
    EXPECT_EQ(GR_Text_GetFont(), -1);
    GR_Draw_SetColour(0xFF);
    GR_Draw_SetAlpha(0.5f);
    GR_Text_ResetState();
    EXPECT_EQ(GR_Text_GetHAlign(), 0);
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFFu, 0u);  // the alpha byte rides above the colour
    EXPECT_EQ(GR_Draw_GetAlpha(), 1.0f);
    EXPECT_EQ(Text_WideLength(reinterpret_cast<const uint16_t*>(u"ab")), 2);
    EXPECT_EQ(Text_WideLength(nullptr), 0);
}

}  // namespace
