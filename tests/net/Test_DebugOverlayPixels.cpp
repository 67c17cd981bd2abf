// The overlay's drawing on OpenGL: it draws in the window's pixels whatever view, depth test,
// culling, lighting, fog and blending the game had set, and leaves them as it found them; text
// continues after a tab at the next multiple of 64 pixels; the whole overlay (bars, rate line,
// banner and menu) is kept as a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "assets/Font_Table.h"
#include "common/Test_Screenshot.h"
#include "core/Options_Runner.h"
#include "net/DebugOverlay_Frame.h"
#include "net/DebugOverlay_Input.h"
#include "net/DebugOverlay_Markers.h"
#include "net/DebugOverlay_Primitives.h"
#include "net/Debug_Link.h"
#include "net/Net_Services.h"
#include "net/Test_OverlayClock.h"
#include "render/GR_Batch.h"
#include "render/GR_State.h"
#include "render/GR_View.h"
#include "render/GR_Window.h"
#include "render/Test_RenderSupport.h"

namespace {

using OverlayPixels = rendertest::OpenGLTest;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBackground = 0xFF336699;

// A window wide enough for the banner and the menu.
class OverlayScreen : public rendertest::OpenGLTest {
protected:
    static constexpr int32_t kWidth = 320, kHeight = 128;
    void SetUp() override {
        OpenGLTest::SetUp();
        GR_ResetState();
        ASSERT_TRUE(GR_Window_Create(kWidth, kHeight));
        ASSERT_TRUE(GR_D3D_Init(kWidth, kHeight, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
        Font_ResetState();  // the built-in font's texture went with the device before
        Debug_ResetLink();
        DebugOverlay_BeginDraw();
        DebugOverlay_DrawRect(0, 0, kWidth, kHeight, kBackground);
        DebugOverlay_EndDraw();
    }
    void TearDown() override {
        g_Options.debugOverlayFlags = 0;
        Debug_ResetLink();
        OpenGLTest::TearDown();
    }
    void Read() {
        GR_Batch_Flush();
        int32_t w = kWidth, h = kHeight;
        screen_ = GR_ReadBackbuffer(kWidth, kHeight, 0, 0, w, h);
    }
    uint32_t At(int32_t x, int32_t y) const { return screen_[size_t(y * kWidth + x)]; }
    // Text is white: every channel high.
    bool White(int32_t x, int32_t y) const {
        const uint32_t p = At(x, y);
        return (p & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0 && (p >> 16 & 0xFF) > 0xC0;
    }
    int32_t WhiteIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += White(x, y);
        return n;
    }
    // The first column from x0 with white in rows y0..y1; -1 when none.
    int32_t FirstWhiteColumn(int32_t x0, int32_t y0, int32_t y1) const {
        for (int32_t x = x0; x < kWidth; ++x)
            if (WhiteIn(x, y0, x + 1, y1) > 0) return x;
        return -1;
    }

    std::vector<uint32_t> screen_;
};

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

// Render states a game may leave set when its frame ends, each of which would hide, cut or tint
// the overlay; the overlay draws through them and the game finds them as it left them.
namespace {
struct LeftState {
    const char* what;
    void (*leave)();
};
void PrintTo(const LeftState& c, std::ostream* os) { *os << c.what; }

class OverlayStates : public rendertest::OpenGLTest, public ::testing::WithParamInterface<LeftState> {
public:
    // A room's view, as a frame has one by its end.
    void SetUp() override {
        OpenGLTest::SetUp();
        GR_View_Set(0, 0, kSize, kSize, 0);
    }
    // The whole window drawn nearest, writing depth where the state allows.
    static void DrawNearest() { DrawRect(0, 0, kSize, kSize, kBackground); }
};
}  // namespace

TEST_P(OverlayStates, TheOverlayDrawsThroughWhatTheGameLeftAndLeavesItSo) {
    GetParam().leave();
    int32_t before[GPU_RENDER_STATES];
    for (int32_t id = 0; id < GPU_RENDER_STATES; ++id) before[id] = g_GPUState.GetRenderState(id);

    DebugOverlay_BeginDraw();
    DebugOverlay_DrawRect(8, 8, 16, 16, kRed);
    DebugOverlay_DrawRect(32, 32, 16, 16, 0x80FF0000);  // half of it over what is there
    DebugOverlay_EndDraw();
    GR_Batch_Flush();
    const std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(screen[size_t(8 * kSize + 8)], kRed);
    EXPECT_EQ(screen[size_t(23 * kSize + 23)], kRed);
    const uint32_t blended = screen[size_t(40 * kSize + 40)];
    EXPECT_GT(blended >> 16 & 0xFF, 0x60u) << std::hex << blended;
    EXPECT_LT(blended >> 16 & 0xFF, 0xA0u) << std::hex << blended;
    for (int32_t id = 0; id < GPU_RENDER_STATES; ++id) EXPECT_EQ(g_GPUState.GetRenderState(id), before[id]) << id;
}

INSTANTIATE_TEST_SUITE_P(
    GameStates, OverlayStates,
    ::testing::Values(
        LeftState{"DepthTestOverANearerPicture",
                  [] {
                      // Nothing farther than the picture passes.
                      g_GPUState.SetRenderState(GPU_RS_ZENABLE, 1);
                      g_GPUState.SetRenderState(GPU_RS_ZWRITEENABLE, 1);
                      g_GPUState.Flush();
                      OverlayStates::DrawNearest();
                  }},
        LeftState{"CullingClockwise", [] { g_GPUState.SetRenderState(GPU_RS_CULLMODE, 1); }},
        LeftState{"CullingAnticlockwise", [] { g_GPUState.SetRenderState(GPU_RS_CULLMODE, 2); }},
        LeftState{"LightingWithoutLights", [] { GR_State_SetLighting(true); }},
        LeftState{"FogFromTheNearPlane", [] { GR_State_SetFog(true, 0xFF0000, 0, 1); }},
        LeftState{"BlendingOff", [] { g_GPUState.SetRenderState(GPU_RS_ALPHABLENDENABLE, 0); }}),
    [](const ::testing::TestParamInfo<LeftState>& info) { return std::string(info.param.what); });

TEST_F(OverlayScreen, AfterATabTextContinuesAtTheNextMultipleOf64Pixels) {
    struct Case {
        const char* text;
        int32_t lead;  // characters before the first tab
        int32_t stop;
    } cases[] = {{"A\tB", 1, 64}, {"\tB", 0, 0}, {"A\t\tB", 1, 64}, {"AAAAAAAA\tB", 8, 128}};
    DebugOverlay_BeginDraw();
    for (int32_t i = 0; i < 4; ++i)
        DebugOverlay_PrintfOutlined(0, float(4 + i * 30), 0xFF000000, 0xFFFFFFFF, "%s", cases[i].text);
    DebugOverlay_EndDraw();
    Read();
    for (int32_t i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        const int32_t lead = DebugOverlay_TextWidth(c.text, c.lead);
        ASSERT_TRUE(c.stop == 0 || (lead > c.stop - 64 && lead < c.stop)) << c.text << " " << lead;
        // From just past the lead, the next white is B, on the stop.
        const int32_t b = FirstWhiteColumn(lead == 0 ? 0 : lead + 1, 4 + i * 30, 18 + i * 30);
        EXPECT_GE(b, c.stop) << c.text;
        EXPECT_LE(b, c.stop + 2) << c.text;
    }
}

TEST_F(OverlayScreen, TheBarsTheRateLineTheBannerAndTheMenuAreKeptAsAScreenshot) {
    g_Options.debugOverlayFlags = DEBUG_OVERLAY_TIMING | DEBUG_OVERLAY_BANNER | DEBUG_OVERLAY_MENU;
    overlaytest::UseTestClock();
    DebugOverlay_BeginFrame();
    DebugOverlay_PushMarker(0xFF0000FF, "Red");  // 0xAABBGGRR
    overlaytest::Advance(30000);                 // 144 of the window's 320 pixels
    DebugOverlay_PopMarker();
    DebugOverlay_Draw();
    Read();
    qxtest::KeepScreenshot("debug_overlay", screen_, kWidth, kHeight);

    // The banner, drawn last, shades the bars a quarter as bright.
    const auto channel = [&](int32_t x, int32_t y, int32_t shift) { return At(x, y) >> shift & 0xFF; };
    EXPECT_GE(channel(4, 18, 16), 0x38u) << "the red marker's bar";
    EXPECT_LT(channel(4, 18, 8) + channel(4, 18, 0), 0x10u) << "the red marker's bar";
    EXPECT_GE(channel(140, 18, 16), 0x38u) << "the red marker's bar to its end";
    EXPECT_LT(channel(148, 18, 16), 0x38u) << "past the red marker's bar";
    EXPECT_GE(channel(80, 19, 0), 0x38u) << "the first quarter line";
    EXPECT_EQ(channel(80, 19, 0), channel(80, 19, 16)) << "the first quarter line";
    int32_t rateLine = 0;  // shaded white: a quarter bright, grey
    for (int32_t x = 64; x < 120; ++x)
        for (int32_t y = 0; y < 9; ++y) rateLine += channel(x, y, 0) >= 0x38 && channel(x, y, 8) >= 0x38;
    EXPECT_GT(rateLine, 10) << "the rate line's figures after the tabs";
    EXPECT_GT(WhiteIn(10, 30, 90, 39), 20) << "the menu's audio line";
    EXPECT_GT(WhiteIn(20, 40, 300, 54), 100) << "the banner's title";
    EXPECT_GT(WhiteIn(240, 80, 300, 95), 20) << "CLOSE";
    const uint32_t shaded = At(300, 98);
    EXPECT_LT(shaded & 0xFF, 0x40u) << std::hex << shaded << ": the banner darkens what is below it";
    EXPECT_EQ(At(300, 110), kBackground) << "below the banner";
}
