// Glyph quads vertex by vertex on the recording device: the corner colours of coloured text run
// along the line as a gradient, turned coloured text follows its angle, and page-entry glyphs
// carry the corner ids while those are on.
#include <gtest/gtest.h>

#include <vector>

#include "Test_RecordedFont.h"

namespace {

using assettest::Glyph;
using rendertest::DrawnVertex;

constexpr int32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

// Font 0: A and B 10 wide and advancing 10, Z 5 wide advancing nothing; 12 high.
class GlyphVertices : public assettest::RecordedFontTest {
protected:
    void SetUp() override {
        RecordedFontTest::SetUp();
        ASSERT_TRUE(LoadFont("tens", 32,
                             {Glyph('A', 0, 10, 10, 12), Glyph('B', 10, 10, 10, 12), Glyph('Z', 20, 5, 0, 12)}));
        font_ = Font_Get(0);
        ASSERT_NE(font_, nullptr);
    }
    static const uint16_t* Wide(const char16_t* text) { return reinterpret_cast<const uint16_t*>(text); }
    CFontVn* font_ = nullptr;
};

// Vertices 0 top-left, 1 top-right, 2 bottom-right and 4 bottom-left of glyph n.
const DrawnVertex& Corner(const std::vector<DrawnVertex>& v, size_t glyph, size_t vertex) {
    return v.at(glyph * 6 + vertex);
}

TEST_F(GlyphVertices, ColouredTextRunsItsGradientAlongTheLine) {
    font_->DrawTextColour(100, 50, Wide(u"AB"), kRed, kBlue, kWhite, kGreen, 1);
    const std::vector<DrawnVertex> v = Vertices();
    ASSERT_EQ(v.size(), 12u);
    // Halfway along the line (10 of 20) the top is half red, half blue.
    EXPECT_EQ(Corner(v, 0, 0).colour, 0xFFFF0000u);
    EXPECT_EQ(Corner(v, 0, 1).colour, 0xFF800080u);
    EXPECT_EQ(Corner(v, 1, 0).colour, 0xFF800080u);
    EXPECT_EQ(Corner(v, 1, 1).colour, 0xFF0000FFu);
    // The bottom runs from the fourth colour to the third.
    EXPECT_EQ(Corner(v, 0, 4).colour, 0xFF00FF00u);
    EXPECT_EQ(Corner(v, 1, 2).colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(Corner(v, 1, 0).x, 110);
    EXPECT_FLOAT_EQ(Corner(v, 1, 2).y, 62);

    // A line that measures nothing takes the start colours.
    font_->DrawTextColour(100, 50, Wide(u"Z"), kRed, kBlue, kWhite, kGreen, 0.5f);
    const std::vector<DrawnVertex> zero = Vertices();
    ASSERT_EQ(zero.size(), 6u);
    EXPECT_EQ(Corner(zero, 0, 1).colour, 0x80FF0000u);
    EXPECT_EQ(Corner(zero, 0, 2).colour, 0x8000FF00u);
}

TEST_F(GlyphVertices, TurnedColouredTextFollowsItsAngle) {
    font_->DrawTextTransformedColour(100, 50, Wide(u"AB"), 1, 2, 90, kRed, kRed, kRed, kRed, 1);
    const std::vector<DrawnVertex> v = Vertices();
    ASSERT_EQ(v.size(), 12u);
    // The glyphs go upwards, their tops to the left and their heights (scaled by 2) to the right.
    rendertest::ExpectPositions({Corner(v, 0, 0), Corner(v, 0, 1), Corner(v, 0, 2), Corner(v, 1, 0)},
                                {{100, 50}, {100, 40}, {124, 40}, {100, 40}});
}

TEST_F(GlyphVertices, GlyphsCarryTheCornerIdsWhileTheyAreOn) {
    GR_Quad_SetCornerIds(true);
    font_->DrawText(0, 0, Wide(u"A"), kWhite, 1);
    font_->DrawTextColour(0, 0, Wide(u"A"), kWhite, kWhite, kWhite, kWhite, 1);
    std::vector<DrawnVertex> v = Vertices();
    ASSERT_EQ(v.size(), 12u);
    for (size_t glyph : {0, 1}) {
        SCOPED_TRACE(glyph);
        EXPECT_EQ(Corner(v, glyph, 0).colour, 0xFFFEFFFEu);
        EXPECT_EQ(Corner(v, glyph, 1).colour, 0xFFFEFFFFu);
        EXPECT_EQ(Corner(v, glyph, 2).colour, 0xFFFFFFFEu);
        EXPECT_EQ(Corner(v, glyph, 3).colour, 0xFFFFFFFEu);
        EXPECT_EQ(Corner(v, glyph, 4).colour, 0xFFFFFFFFu);
    }
    GR_Quad_SetCornerIds(false);
    font_->DrawText(0, 0, Wide(u"A"), kWhite, 1);
    v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(Corner(v, 0, 0).colour, 0xFFFFFFFFu);
}

}  // namespace
