// The overlay's timing markers, frame rates, taps and drawing: markers past the frame's room or
// the stack's depth are ignored, a text draw shows as a "Text" marker, the rates count from the
// 102nd frame and leave out what came before the frame began, the tap sequences open the banner
// and menu, CLOSE shuts both and may be the menu sequence's first tap, and the bars land on the
// window's pixels, read back from OpenGL. The markers read the test's own clock.
#include <gtest/gtest.h>

#include <string>

#include "core/Options_Runner.h"
#include "net/DebugOverlay_Frame.h"
#include "net/DebugOverlay_Input.h"
#include "net/DebugOverlay_Markers.h"
#include "net/DebugOverlay_Primitives.h"
#include "net/Debug_Link.h"
#include "net/Net_Services.h"
#include "net/Test_OverlayClock.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_Text.h"
#include "render/GR_Window.h"
#include "render/Test_RenderSupport.h"

namespace {

class DebugOverlay : public rendertest::OpenGLTest {
protected:
    void SetUp() override {
        OpenGLTest::SetUp();
        Debug_ResetLink();
    }
    void TearDown() override {
        GR_Text_SetMarkerHook(nullptr);
        Debug_ResetLink();
        OpenGLTest::TearDown();
    }
    static std::string Names() {
        const DebugOverlayFrame frame = DebugOverlay_CurrentFrame();
        std::string names;
        for (int32_t i = 0; i < frame.count; ++i) names += std::string(frame.markers[i].name) + ",";
        return names;
    }
    // A tap at the centre of a cell of the 10 x 10 grid over the 64 x 64 window.
    static void TapCell(int32_t x, int32_t y) { DebugOverlay_HandleTap(x * 64 / 10 + 3, y * 64 / 10 + 3); }
};

TEST_F(DebugOverlay, MarkersPastTheFramesRoomOrTheStacksDepthAreIgnored) {
    DebugOverlay_PopMarker();  // nothing open: nothing happens
    DebugOverlay_PushMarker(0xFF0000FF, "A");
    EXPECT_EQ(Names(), "Total,A,");
    DebugOverlay_PopMarker();
    DebugOverlay_PopMarker();  // closes "Total"
    DebugOverlay_PopMarker();  // unmatched
    for (int32_t i = 0; i < 2000; ++i) {
        DebugOverlay_PushMarker(0xFF00FF00, "B");
        DebugOverlay_PopMarker();
    }
    EXPECT_EQ(DebugOverlay_CurrentFrame().count, DEBUG_OVERLAY_MAX_MARKERS);
    DebugOverlay_EndFrame();

    // Nested past the stack's 58 places: the extra pushes and their pops leave the rest paired.
    DebugOverlay_BeginFrame();
    for (int32_t i = 0; i < 70; ++i) DebugOverlay_PushMarker(0xFF00FF00, "N");
    EXPECT_EQ(DebugOverlay_CurrentFrame().count, DEBUG_OVERLAY_MAX_DEPTH);
    for (int32_t i = 0; i < 70; ++i) DebugOverlay_PopMarker();
    const DebugOverlayFrame frame = DebugOverlay_CurrentFrame();
    for (int32_t i = 1; i < frame.count; ++i) EXPECT_GE(frame.markers[i].end, frame.markers[i].start) << i;
    DebugOverlay_PushMarker(0xFF00FF00, "After");
    DebugOverlay_PopMarker();
    EXPECT_EQ(DebugOverlay_CurrentFrame().count, DEBUG_OVERLAY_MAX_DEPTH + 1);
    DebugOverlay_EndFrame();
}

TEST_F(DebugOverlay, ATextDrawShowsAsATextMarker) {
    DebugOverlay_Init();
    DebugOverlay_BeginFrame();
    GR_Text_Draw(0, 0, "hello", -1, -1);
    GR_Text_DrawTransformed(0, 0, "turned", -1, -1, 2, 2, 45);
    EXPECT_EQ(Names(), "Total,Text,Text,");
    // Each closed again: the next marker is not nested in them.
    DebugOverlay_PushMarker(0xFF00FF00, "Next");
    DebugOverlay_PopMarker();
    DebugOverlay_PopMarker();  // "Total"
    DebugOverlay_PopMarker();  // nothing more is open
    EXPECT_EQ(Names(), "Total,Text,Text,Next,");
    DebugOverlay_EndFrame();
}

TEST_F(DebugOverlay, RatesCountFromTheHundredAndSecondFrame) {
    overlaytest::UseTestClock();
    g_GRDevice.lastPresentDuration = 5000;
    for (int32_t i = 0; i < 101; ++i) {
        DebugOverlay_BeginFrame();
        overlaytest::Advance(1000);
        DebugOverlay_Draw();
    }
    DebugOverlayRates r = DebugOverlay_Rates();
    EXPECT_EQ(r.frames, 101);
    EXPECT_EQ(r.minimum, 2147483647);
    EXPECT_EQ(r.maximum, -2147483647 - 1);
    EXPECT_EQ(r.average, 30);
    EXPECT_FLOAT_EQ(DebugOverlay_FrameRate(), 1e6f / 6000) << "the present's time and the frame's";

    // 15 ms of frame and 5 of presenting: 50 fps, the first counted.
    DebugOverlay_BeginFrame();
    overlaytest::Advance(15000);
    DebugOverlay_Draw();
    r = DebugOverlay_Rates();
    EXPECT_EQ(DebugOverlay_WholeFrameRate(), 50);
    EXPECT_EQ(r.minimum, 50);
    EXPECT_EQ(r.maximum, 50);
    EXPECT_EQ(r.average, (30 + 50) / 2);
    // 35 ms: 25 fps.
    DebugOverlay_BeginFrame();
    overlaytest::Advance(35000);
    DebugOverlay_Draw();
    r = DebugOverlay_Rates();
    EXPECT_EQ(r.minimum, 25);
    EXPECT_EQ(r.maximum, 50);
    EXPECT_EQ(r.average, (40 + 25) / 2);
}

TEST_F(DebugOverlay, AWaitBeforeTheFrameBeginsIsNotPartOfItsRate) {
    overlaytest::UseTestClock();
    // The pacing wait opens a frame of its own with its marker; the scene's start begins it again.
    DebugOverlay_PushMarker(0xFF804040, "TimingWait");
    overlaytest::Advance(500000);
    DebugOverlay_PopMarker();
    DebugOverlay_BeginFrame();
    overlaytest::Advance(10000);
    DebugOverlay_Draw();
    EXPECT_FLOAT_EQ(DebugOverlay_FrameRate(), 100.0f);
    EXPECT_EQ(Names(), "Total,");
}

TEST_F(DebugOverlay, TapSequencesOpenTheBannerAndTheMenu) {
    int32_t& flags = g_Options.debugOverlayFlags;
    flags = 0;
    const int32_t banner[7][2] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}, {9, 9}, {0, 0}};
    for (int32_t i = 0; i < 6; ++i) TapCell(banner[i][0], banner[i][1]);
    DebugOverlay_HandleTap(-200, 5);  // off the grid: the progress is kept
    DebugOverlay_HandleTap(5, 640);
    EXPECT_EQ(flags, 0);
    TapCell(0, 0);
    EXPECT_EQ(flags, DEBUG_OVERLAY_BANNER);

    // A wrong cell starts the sequence again.
    flags = 0;
    for (int32_t i = 0; i < 6; ++i) TapCell(banner[i][0], banner[i][1]);
    TapCell(5, 5);
    TapCell(0, 0);  // the first step again
    EXPECT_EQ(flags, 0);
    for (int32_t i = 1; i < 7; ++i) TapCell(banner[i][0], banner[i][1]);
    EXPECT_EQ(flags, DEBUG_OVERLAY_BANNER);

    const int32_t menu[8][2] = {{5, 1}, {5, 8}, {1, 5}, {8, 5}, {5, 5}, {5, 1}, {5, 8}, {5, 5}};
    for (const auto& cell : menu) TapCell(cell[0], cell[1]);
    EXPECT_EQ(flags, DEBUG_OVERLAY_BANNER | DEBUG_OVERLAY_MENU);
    DebugOverlay_HandleTap(20, 20);  // "FPS"
    EXPECT_EQ(flags, DEBUG_OVERLAY_BANNER | DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_TIMING);
    DebugOverlay_HandleTap(20, 35);  // "AUDIO"
    EXPECT_EQ(flags & DEBUG_OVERLAY_AUDIO, DEBUG_OVERLAY_AUDIO);
    DebugOverlay_HandleTap(20, 35);
    EXPECT_EQ(flags & DEBUG_OVERLAY_AUDIO, 0);
    // CLOSE shuts the banner and the menu.
    DebugOverlay_HandleTap(64 - 40, 88);
    EXPECT_EQ(flags, DEBUG_OVERLAY_TIMING);
    flags = 0;
}

TEST_F(DebugOverlay, ClosingTheBannerClosesTheMenuAndTheSameTapCanBeTheMenuSequencesFirst) {
    // A tall window, where CLOSE lies within reach of the menu sequence's first cell (5, 1).
    g_GRWindow.baseWidth = 200;
    g_GRWindow.baseHeight = 480;
    const auto tapCell = [](int32_t x, int32_t y) { DebugOverlay_HandleTap(x * 20 + 10, y * 48 + 24); };
    int32_t& flags = g_Options.debugOverlayFlags;
    flags = DEBUG_OVERLAY_BANNER | DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_TIMING;
    DebugOverlay_HandleTap(130, 88);  // CLOSE, in cell (6, 1)
    EXPECT_EQ(flags, DEBUG_OVERLAY_TIMING);
    // With the banner shown again, the other seven steps open the menu.
    flags |= DEBUG_OVERLAY_BANNER;
    const int32_t menu[8][2] = {{5, 1}, {5, 8}, {1, 5}, {8, 5}, {5, 5}, {5, 1}, {5, 8}, {5, 5}};
    for (int32_t i = 1; i < 7; ++i) tapCell(menu[i][0], menu[i][1]);
    EXPECT_EQ(flags, DEBUG_OVERLAY_BANNER | DEBUG_OVERLAY_TIMING);
    tapCell(menu[7][0], menu[7][1]);
    EXPECT_EQ(flags, DEBUG_OVERLAY_BANNER | DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_TIMING);

    // A CLOSE that is no step of the sequence starts it again.
    g_GRWindow.baseWidth = 640;
    flags = DEBUG_OVERLAY_BANNER;
    for (int32_t i = 0; i < 3; ++i) DebugOverlay_HandleTap(menu[i][0] * 64 + 32, menu[i][1] * 48 + 24);
    DebugOverlay_HandleTap(600, 88);  // CLOSE, in cell (9, 1)
    EXPECT_EQ(flags, 0);
    flags = DEBUG_OVERLAY_BANNER;
    for (int32_t i = 3; i < 8; ++i) DebugOverlay_HandleTap(menu[i][0] * 64 + 32, menu[i][1] * 48 + 24);
    EXPECT_EQ(flags, DEBUG_OVERLAY_BANNER);
    flags = 0;
}

TEST_F(DebugOverlay, TheBarsLandOnTheWindowsPixels) {
    overlaytest::UseTestClock();
    DebugOverlay_BeginFrame();
    DebugOverlay_PushMarker(0xFF0000FF, "Red");  // 0xAABBGGRR
    overlaytest::Advance(25000);                 // 24 of the window's 64 pixels
    DebugOverlay_PopMarker();
    DebugOverlay_EndFrame();
    DebugOverlay_BeginDraw();
    DebugOverlay_DrawBars();
    DebugOverlay_EndDraw();
    GR_Batch_Flush();
    const std::vector<uint32_t> screen = Screen();
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kSize + x)]; };
    EXPECT_EQ(at(4, 15), 0xFFFF0000u);   // inside the red bar
    EXPECT_EQ(at(22, 15), 0xFFFF0000u);  // ... to its end
    EXPECT_NE(at(26, 15), 0xFFFF0000u);
    EXPECT_NE(at(4, 25), 0xFFFF0000u);   // below the bars
    EXPECT_EQ(at(16, 15), 0xFFFFFFFFu);  // the first quarter line
    EXPECT_EQ(at(16, 9), 0xFFFFFFFFu);

    // While the debugger holds the game no bars are drawn.
    Debug_SetPaused(true);
    DebugOverlay_BeginDraw();
    DebugOverlay_DrawRect(0, 0, 64, 64, 0xFF000000);
    DebugOverlay_DrawBars();
    DebugOverlay_EndDraw();
    GR_Batch_Flush();
    EXPECT_EQ(Screen()[size_t(15 * kSize + 4)], 0xFF000000u);
    Debug_SetPaused(false);
}

TEST_F(DebugOverlay, TheBannerDarkensTheTopOfTheWindow) {
    DebugOverlay_BeginDraw();
    DebugOverlay_DrawRect(0, 0, 64, 64, 0xFFFFFFFF);
    DebugOverlay_EndDraw();
    g_Options.debugOverlayFlags = DEBUG_OVERLAY_BANNER;
    DebugOverlay_Draw();
    GR_Batch_Flush();
    const uint32_t pixel = Screen()[size_t(2 * kSize + 2)];
    EXPECT_LT(pixel & 0xFF, 0x80u) << std::hex << pixel;
    g_Options.debugOverlayFlags = 0;
}

}  // namespace
