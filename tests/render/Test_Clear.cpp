// Clearing: when nothing happens, the colour's byte order, the manual clear's fixed state and what
// it restores, and, on OpenGL, that a clear keeps to the view it is made for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Test_RenderSupport.h"
#include "render/GR_Clear.h"
#include "render/GR_View.h"

namespace {

using rendertest::ExpectInOrder;
using rendertest::Lines;
using rendertest::RecordingTest;

constexpr uint32_t kAll = GR_CLEAR_COLOUR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL;

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class Clear : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
    }
};

TEST_F(Clear, OnlyInsideASceneWithSomethingToClear) {
    GR_Clear(0xFF0000FF, 1.0f, 0, kAll);  // before the scene: start-up and resets
    ASSERT_TRUE(GR_D3D_BeginFrame());
    GR_Clear(0xFF0000FF, 1.0f, 0, 0);
    EXPECT_TRUE(Lines(OS_GfxRecord_TakeLog(), "Clear").empty());
    GR_Clear(0x000000FF, 1.0f, 0, kAll);  // draw_clear(c_red): red, alpha 0
    GR_Clear(0x80FF8040, 1.0f, 0, GR_CLEAR_DEPTH | GR_CLEAR_STENCIL);
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "Clear"),
              (std::vector<std::string>{"Clear 7 0xFF0000 1 0", "Clear 6 0x804080FF 1 0"}));
}

TEST_F(Clear, TheManualClearDrawsAQuadWithAFixedStateAndPutsEverythingBack) {
    g_GRDevice.manualClears = true;
    ASSERT_TRUE(GR_D3D_BeginFrame());
    GR_View_Set(0, 0, 640, 480, 0);
    GR_State_SetBlendMode(1);
    g_GPUState.SetRenderState(GPU_RS_CULLMODE, 2);
    g_GPUState.Flush();
    const GR_ViewState before = g_GRView;
    const int32_t blend = g_GPUState.GetRenderState(GPU_RS_SRCBLEND);
    OS_GfxRecord_TakeLog();

    GR_Clear(0x000000FF, 1.0f, 0, GR_CLEAR_DEPTH | GR_CLEAR_STENCIL);
    const std::vector<std::string> log = OS_GfxRecord_TakeLog();
    EXPECT_TRUE(Lines(log, "Clear").empty());
    const std::string identity = " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    ExpectInOrder(Joined(log), {"SetRenderState 7 1\n", "SetRenderState 22 1\n", "SetRenderState 23 8\n",
                                "SetRenderState 27 0\n", "SetRenderState 168 0\n", "SetTransform 256" + identity,
                                "SetTransform 2" + identity, "SetTransform 3" + identity, "SetFVF 0x42\n",
                                "DrawPrimitive 5 0 2\n", "SetRenderState 7 0\n", "SetRenderState 22 3\n",
                                "SetRenderState 23 4\n", "SetRenderState 27 1\n", "SetRenderState 168 15\n",
                                "SetTransform 3"});
    // Depth is written as it is anyway; the stencil is left alone on this path.
    EXPECT_TRUE(Lines(log, "SetRenderState 14").empty());
    EXPECT_TRUE(Lines(log, "SetRenderState 52").empty());

    // Render states, matrices with their one half-pixel offset, and the viewport are as before.
    EXPECT_FALSE(g_GPUState.Dirty());
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_SRCBLEND), blend);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_CULLMODE), 2);
    EXPECT_TRUE(g_GRView.halfPixel);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(g_GRView.deviceProjection.m[i], before.deviceProjection.m[i]) << i;
        EXPECT_EQ(g_GRView.matrices[GR_MATRIX_VIEW].m[i], before.matrices[GR_MATRIX_VIEW].m[i]) << i;
    }
}

// ---- on pixels ----

using ClearGL = rendertest::OpenGLTest;

TEST_F(ClearGL, ClearingOneViewLeavesTheOtherViewsPixels) {
    constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000;  // 0xAABBGGRR
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual" : "device");
        g_GRDevice.manualClears = manual;
        const uint32_t left = manual ? kBlue : kRed, right = manual ? kRed : kBlue;
        // A room of two views side by side, each cleared as its drawing starts.
        GR_SetViewport(0, 0, kSize / 2, kSize);
        GR_View_Set(0, 0, kSize / 2, kSize, 0);
        GR_Clear(left, 1.0f, 0, kAll);
        GR_SetViewport(kSize / 2, 0, kSize / 2, kSize);
        GR_View_Set(100, 0, kSize / 2, kSize, 0);
        GR_Clear(right, 1.0f, 0, kAll);
        // A depth-only clear keeps the colour.
        GR_Clear(0xFF00FF00, 1.0f, 0, GR_CLEAR_DEPTH);
        int32_t width = 0;
        const std::vector<uint32_t> pixels = rendertest::ReadBackBuffer(GR_Device(), width);
        auto argb = [](uint32_t c) { return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu); };
        for (int32_t y : {0, kSize / 2, kSize - 1})
            for (int32_t x : {0, kSize / 2 - 1, kSize / 2, kSize - 1})
                EXPECT_EQ(pixels[size_t(y * width + x)], argb(x < kSize / 2 ? left : right)) << x << "," << y;
    }
}

}  // namespace
