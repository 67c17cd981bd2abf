// draw_highscore's layout on the recording device: names at the left edge, values right-aligned
// at the right edge, rows a tenth of the height apart rounded towards zero.
#include <gtest/gtest.h>

#include <vector>

#include "Test_RecordedFont.h"
#include "input/IO_Highscore.h"
#include "render/GR_Text.h"

namespace {

using assettest::Glyph;
using rendertest::DrawnVertex;

// Font 0: "A", "5" and "0", each 10 wide and advancing 10.
class HighscoreDrawing : public assettest::RecordedFontTest {
protected:
    void SetUp() override {
        RecordedFontTest::SetUp();
        ASSERT_TRUE(LoadFont("digits", 32,
                             {Glyph('A', 0, 10, 10, 12), Glyph('5', 10, 10, 10, 12), Glyph('0', 20, 10, 10, 12)}));
        GR_Text_SetFont(0);
        Score_ResetAll();
        Score_Settings().emptyName = "";
        Score_Clear();
    }
    void TearDown() override {
        Score_ResetAll();
        RecordedFontTest::TearDown();
    }
};

TEST_F(HighscoreDrawing, RowsStepByATenthOfTheHeightAndValuesEndAtTheRightEdge) {
    Score_Insert("A", 50);
    Score_Draw(10, 20, 200, 125);
    const std::vector<DrawnVertex> v = Vertices();
    // Row 1: "A", "5", "0"; rows 2 to 10: "0". Six vertices a glyph, vertex 0 its top-left.
    ASSERT_EQ(v.size(), (3u + 9u) * 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 20);
    EXPECT_FLOAT_EQ(v[6].x, 180);
    EXPECT_FLOAT_EQ(v[12].x, 190);
    for (size_t row = 1; row < 10; ++row) {
        SCOPED_TRACE(row);
        const DrawnVertex& corner = v[(2 + row) * 6];
        EXPECT_FLOAT_EQ(corner.x, 190);
        EXPECT_FLOAT_EQ(corner.y, 20 + 10 * float(row));  // 105 / 10 is 10
    }
}

}  // namespace
