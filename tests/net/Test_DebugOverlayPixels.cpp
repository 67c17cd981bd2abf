// The overlay's drawing on OpenGL: it draws in the window's pixels whatever view the game had
// set, and leaves that view as it found it.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/DebugOverlay_Primitives.h"
#include "render/GR_Batch.h"
#include "render/GR_View.h"
#include "render/Test_RenderSupport.h"

namespace {

using OverlayPixels = rendertest::OpenGLTest;

constexpr uint32_t kRed = 0xFFFF0000;

}  // namespace

TEST_F(OverlayPixels, ARectangleLandsOnTheWindowsPixelsAndTheGamesViewComesBack) {
    GR_View_Set(100, 100, 32, 32, 0);  // a room view of another place and scale
    GR_Matrix before[3];
    for (int32_t i = 0; i < 3; ++i) GR_D3D_GetMatrix(i, before[i]);

    DebugOverlay_BeginDraw();
    DebugOverlay_DrawRect(8, 8, 16, 16, kRed);
    DebugOverlay_EndDraw();
    GR_Batch_Flush();
    const std::vector<uint32_t> screen = Screen();
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kSize + x)]; };
    EXPECT_EQ(at(8, 8), kRed);
    EXPECT_EQ(at(23, 23), kRed);
    EXPECT_NE(at(24, 24), kRed);
    EXPECT_NE(at(7, 8), kRed);
    EXPECT_NE(at(8, 7), kRed);

    for (int32_t i = 0; i < 3; ++i) {
        GR_Matrix after;
        GR_D3D_GetMatrix(i, after);
        EXPECT_TRUE(std::equal(std::begin(before[i].m), std::end(before[i].m), std::begin(after.m))) << i;
    }
}
