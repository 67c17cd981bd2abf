// Backgrounds on pixels: plain, scaled, stretched, a part, corner colours and tiled, both from a
// texture page and from a texture of their own.
#include <gtest/gtest.h>

#include <vector>

#include "Test_AssetImage.h"
#include "render/GR_Surface.h"

namespace {

using assettest::Box;
using assettest::kWidth;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// 4 x 4 pixels in four 2 x 2 quarters: red, green above; blue, white below.
qxwriter::Picture Quarters() {
    qxwriter::Picture p;
    p.width = p.height = 4;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t rgba = y < 2 ? (x < 2 ? 0xFF0000FF : 0x00FF00FF) : (x < 2 ? 0x0000FFFF : 0xFFFFFFFF);
            for (int b = 3; b >= 0; --b) p.rgba.push_back(uint8_t(rgba >> (8 * b)));
        }
    return p;
}

// Background 0 lies on a texture page; background 1, its duplicate, has a texture of its own.
// Scaled copies sample without filtering, so that each pixel shows one texel.
class BackgroundDrawGL : public assettest::AssetDrawGL {
protected:
    void SetUp() override {
        AssetDrawGL::SetUp();
        GR_State_SetInterpolation(false);
        ASSERT_TRUE(Load([](qxwriter::ImageWriter& w, qxwriter::TexturePacker& packer) {
            qxwriter::BackgroundInfo b;
            b.name = "quarters";
            b.page = packer.Add(Quarters());
            qxwriter::AddBackgroundChunk(w, {b});
        }));
        ASSERT_EQ(Background_Duplicate(0), 1);
        ASSERT_NE(Background_Get(0)->GetPageEntry(), nullptr);
        ASSERT_EQ(Background_Get(1)->GetPageEntry(), nullptr);
        ASSERT_NE(Background_Get(1)->GetTextureSlot(), -1);
    }
    // The four quarters of a copy whose top-left is (x, y) and whose quarters are q pixels wide
    // and high.
    static void ExpectQuarters(const std::vector<uint32_t>& screen, int32_t x, int32_t y, int32_t qx, int32_t qy) {
        EXPECT_EQ(At(screen, x, y), kRed);
        EXPECT_EQ(At(screen, x + qx, y), kGreen);
        EXPECT_EQ(At(screen, x + qx - 1, y + qy), kBlue);
        EXPECT_EQ(At(screen, x + 2 * qx - 1, y + 2 * qy - 1), kWhite);
    }
};

TEST_F(BackgroundDrawGL, PlainScaledAndStretchedCoverTheirPixels) {
    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        const CBackground& b = *Background_Get(index);
        Clear();
        b.Draw(10, 20);
        std::vector<uint32_t> screen = Screen();
        ExpectQuarters(screen, 10, 20, 2, 2);
        EXPECT_EQ(Ink(screen), (Box{10, 20, 14, 24}));

        Clear();
        b.DrawStretched(30, 40, 8, 12, 0xFFFFFF, 1);
        screen = Screen();
        ExpectQuarters(screen, 30, 40, 4, 6);
        EXPECT_EQ(Ink(screen), (Box{30, 40, 38, 52}));
        // Nothing for a size that is not above 0.
        Clear();
        b.DrawStretched(30, 40, 0, 12, 0xFFFFFF, 1);
        EXPECT_EQ(Ink(Screen()), Box{});

        // Scaled by 3 and 2, tinted: white keeps the tint, red loses what the tint lacks.
        Clear();
        b.DrawExt(50, 60, 3, 2, 0, 0x00FFFF, 1);
        screen = Screen();
        EXPECT_EQ(At(screen, 50, 60), kRed);
        EXPECT_EQ(At(screen, 61, 67), 0xFFFFFF00u);
        EXPECT_EQ(Ink(screen), (Box{50, 60, 62, 68}));
        // Turned a quarter the image lies above its anchor.
        Clear();
        b.DrawExt(100, 100, 1, 1, 90, 0xFFFFFF, 1);
        EXPECT_EQ(Ink(Screen()), (Box{100, 96, 104, 100}));
    }
}

TEST_F(BackgroundDrawGL, APartAndCornerColoursTakeTheirRectangle) {
    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        const CBackground& b = *Background_Get(index);
        Clear();
        b.DrawPart(2, 0, 2, 4, 10, 10, 2, 1, 0xFFFFFF, 1);
        std::vector<uint32_t> screen = Screen();
        EXPECT_EQ(At(screen, 10, 10), kGreen);
        EXPECT_EQ(At(screen, 13, 13), kWhite);
        EXPECT_EQ(Ink(screen), (Box{10, 10, 14, 14}));

        Clear();
        b.DrawGeneral(2, 2, 2, 2, 20, 20, 4, 4, 0, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 1);
        screen = Screen();
        EXPECT_EQ(At(screen, 20, 20), kBlue);  // the white quarter in blue
        EXPECT_EQ(Ink(screen), (Box{20, 20, 28, 28}));
    }
}

TEST_F(BackgroundDrawGL, TiledCopiesCoverTheViewInTheDirectionsAsked) {
    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        const CBackground& b = *Background_Get(index);
        Clear();
        b.DrawTiled(2, 50, 1, 1, true, false, 0, 0, kWidth, assettest::kHeight, 0xFFFFFF, 1);
        std::vector<uint32_t> screen = Screen();
        EXPECT_EQ(Ink(screen), (Box{0, 50, kWidth, 54}));
        // The copies lie on the grid through x = 2.
        EXPECT_EQ(At(screen, 0, 50), kGreen);
        for (int32_t x : {2, 6, 634}) ExpectQuarters(screen, x, 50, 2, 2);

        Clear();
        b.DrawTiled(5, 7, 2, 2, true, true, 0, 0, kWidth, assettest::kHeight, 0xFFFFFF, 1);
        screen = Screen();
        EXPECT_EQ(Ink(screen), (Box{0, 0, kWidth, assettest::kHeight}));
        for (int32_t x : {5, 13, 629}) ExpectQuarters(screen, x, 7, 4, 4);
        ExpectQuarters(screen, 13, 231, 4, 4);

        // Neither way: one copy.
        Clear();
        b.DrawTiled(5, 7, 1, 1, false, false, 0, 0, kWidth, assettest::kHeight, 0xFFFFFF, 1);
        EXPECT_EQ(Ink(Screen()), (Box{5, 7, 9, 11}));
    }
}

TEST_F(BackgroundDrawGL, ARectangleOfASurfaceBecomesABackground) {
    const int32_t surface = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_Clear(0xFF00FF00, 1.0f, 0, 7);
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Rectangle(2, 2, 3, 3, false);
    GR_Batch_Flush();
    ASSERT_TRUE(GR_Surface_ResetTarget());

    const int32_t index = Background_CreateFromSurface(surface, 2, 2, 4, 4, false, false);
    const CBackground& b = *Background_Get(index);
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_TRUE(b.IsPreload());
    EXPECT_FALSE(b.IsTransparent());
    b.Draw(10, 10);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(At(screen, 10, 10), kRed);
    EXPECT_EQ(At(screen, 11, 11), kRed);
    EXPECT_EQ(At(screen, 12, 12), kGreen);
    EXPECT_EQ(Ink(screen), (Box{10, 10, 14, 14}));

    // Without a surface the background still takes its index, empty.
    const int32_t empty = Background_CreateFromSurface(surface + 100, 0, 0, 4, 4, false, false);
    EXPECT_EQ(empty, index + 1);
    EXPECT_EQ(Background_Get(empty)->GetWidth(), 0);
}

// A capture of the screen is cut to the view rectangle, as a sprite's is: a 12 x 8 view leaves
// 10 x 6 pixels of a rectangle that starts at (2, 2).
TEST_F(BackgroundDrawGL, AScreenCaptureIsClippedToTheViewRectangle) {
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Rectangle(0, 0, 9, 9, false);
    GR_Draw_SetColour(0x00FF00);
    GR_Draw_Rectangle(10, 0, 19, 9, false);
    GR_Batch_Flush();
    GR_View_Set(0, 0, 12, 8, 0);
    const int32_t index = Background_CreateFromScreen(2, 2, 40, 40, false, false);
    // A rectangle that starts beyond the view captures nothing; the background is made all the same.
    const int32_t outside = Background_CreateFromScreen(12, 0, 4, 4, false, false);
    EXPECT_EQ(outside, index + 1);
    EXPECT_EQ(Background_Get(outside)->GetWidth(), 0);
    const CBackground& b = *Background_Get(index);
    EXPECT_EQ(b.GetWidth(), 10);
    EXPECT_EQ(b.GetHeight(), 6);
    EXPECT_FALSE(b.IsPreload());
    GR_View_Set(0, 0, kWidth, assettest::kHeight, 0);
    Clear();
    b.Draw(100, 100);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(At(screen, 100, 100), kRed);
    EXPECT_EQ(At(screen, 107, 105), kRed);
    EXPECT_EQ(At(screen, 108, 100), kGreen);
    EXPECT_EQ(Ink(screen), (Box{100, 100, 110, 106}));
}

}  // namespace
