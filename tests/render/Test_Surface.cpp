// Surfaces: ids, resizing and freeing, the render-target stack with its limits and what it saves,
// surfaces freed while in use, display resets, the application surface (recording device); and
// drawing into a surface and drawing it back in each form (OpenGL, read back pixel by pixel).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "Test_DrawnVertices.h"
#include "Test_Picture.h"
#include "Test_RenderSupport.h"
#include "core/Error_Runtime.h"
#include "render/GR_AppSurface.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Primitive.h"
#include "render/GR_Quad.h"
#include "render/GR_RoomHooks.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

namespace {

using rendertest::Lines;
using rendertest::TakeDrawn;

constexpr uint32_t kWhite = 0xFFFFFF;

class Surfaces : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        Runtime_Error_SetCapture(true);
    }
    void TearDown() override {
        Runtime_Error_Reset();
        RecordingTest::TearDown();
    }
};

TEST_F(Surfaces, IdsCountUpAndAreNotReusedAtOnce) {
    StartDevice();
    EXPECT_EQ(GR_Surface_Create(16, 8, -1), 0);
    EXPECT_EQ(GR_Surface_Create(16, 8, -1), 1);
    GR_Surface_Free(0, false);
    EXPECT_FALSE(GR_Surface_Exists(0));
    EXPECT_EQ(GR_Surface_Create(4, 4, -1), 2);
    EXPECT_EQ(GR_Surface_GetWidth(2), 4);
    EXPECT_EQ(GR_Surface_GetHeight(1), 8);
    EXPECT_EQ(GR_Surface_GetWidth(0), -1);
    EXPECT_EQ(GR_Surface_GetTexture(0), -1);
    EXPECT_NE(GR_Texture_GetDevice(GR_Surface_GetTexture(1)), nullptr);
    // A given id that names no surface; one that does gets a new texture in place of its old one.
    EXPECT_EQ(GR_Surface_Create(4, 4, 7), -1);
    const int32_t slots = GR_Texture_Count();
    EXPECT_EQ(GR_Surface_Create(32, 32, 1), 1);
    EXPECT_EQ(GR_Texture_Count(), slots);
    EXPECT_EQ(GR_Surface_GetWidth(1), 32);
    // Freeing twice, or what never was, changes nothing.
    GR_Surface_Free(0, false);
    GR_Surface_Free(99, true);
    EXPECT_TRUE(GR_Surface_Exists(1));
}

TEST_F(Surfaces, ResizingKeepsTheIdAlsoWhenTheDeviceRefusesTheSize) {
    StartDevice();
    const int32_t id = GR_Surface_Create(16, 16, -1);
    ASSERT_TRUE(GR_Surface_Resize(id, 32, 8));
    EXPECT_EQ(GR_Surface_GetWidth(id), 32);
    EXPECT_NE(GR_Texture_GetDevice(GR_Surface_GetTexture(id)), nullptr);
    EXPECT_TRUE(GR_Surface_SetTarget(0, id));
    EXPECT_TRUE(GR_Surface_ResetTarget());

    // Larger than the device takes: the surface stays, without a texture, and cannot be a target.
    EXPECT_TRUE(GR_Surface_Resize(id, 100000, 8));
    EXPECT_TRUE(GR_Surface_Exists(id));
    EXPECT_EQ(GR_Texture_GetDevice(GR_Surface_GetTexture(id)), nullptr);
    EXPECT_FALSE(GR_Surface_SetTarget(0, id));
    EXPECT_FALSE(Runtime_Error_Flag());
    EXPECT_FALSE(GR_Surface_Resize(id + 1, 8, 8));

    // The special formats ask for kinds the device does not make.
    const int32_t special = GR_Surface_CreateSpecial(8, 8, -1, 1);
    EXPECT_TRUE(GR_Surface_Exists(special));
    EXPECT_FALSE(GR_Surface_SetTarget(0, special));
}

TEST_F(Surfaces, NineNestedSetsOverflowAndEightResetsEmptyTheStack) {
    StartDevice();
    const int32_t id = GR_Surface_Create(16, 16, -1);
    for (int32_t i = 0; i < GR_RENDER_TARGET_LEVELS; ++i) ASSERT_TRUE(GR_Surface_SetTarget(0, id)) << i;
    EXPECT_FALSE(Runtime_Error_Flag());
    EXPECT_FALSE(GR_Surface_SetTarget(0, id));
    EXPECT_EQ(Runtime_Error_Text(),
              "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    EXPECT_FALSE(Runtime_Error_CapturedFatal());
    EXPECT_EQ(GR_Surface_StackDepth(), GR_RENDER_TARGET_LEVELS);
    for (int32_t i = 0; i < GR_RENDER_TARGET_LEVELS; ++i) EXPECT_TRUE(GR_Surface_ResetTarget()) << i;
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_EQ(GR_D3D_RenderTargetDepth(), 0);
    // Underflow: nothing to restore, target 0 is the back buffer.
    EXPECT_FALSE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_CurrentTarget(0), -1);
}

TEST_F(Surfaces, ASetSavesTheViewInWholeNumbersAndTheAngleExactly) {
    StartDevice();
    const int32_t id = GR_Surface_Create(64, 32, -1);
    GR_SetViewport(3, 4, 300, 200);
    GR_View_Set(10.75f, 20.5f, 300.9f, 200.2f, 33.3f);
    GR_SkipViewCulling = true;
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    EXPECT_EQ(GR_Surface_CurrentTarget(0), id);
    EXPECT_EQ(g_GRView.viewportWidth, 64);
    EXPECT_EQ(g_GRView.viewWidth, 64.0f);
    EXPECT_EQ(g_GRView.viewAngle, 0.0f);
    GR_SkipViewCulling = false;
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(g_GRView.viewX, 10.0f);
    EXPECT_EQ(g_GRView.viewY, 20.0f);
    EXPECT_EQ(g_GRView.viewWidth, 300.0f);
    EXPECT_EQ(g_GRView.viewHeight, 200.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(g_GRView.viewAngle), std::bit_cast<uint32_t>(33.3f));
    EXPECT_EQ(g_GRView.viewportX, 3);
    EXPECT_EQ(g_GRView.viewportHeight, 200);
    EXPECT_TRUE(GR_SkipViewCulling);
    EXPECT_EQ(GR_Surface_CurrentTarget(0), -1);
}

TEST_F(Surfaces, ExtraTargetsOnlyWhereTheDeviceHasThem) {
    OS_GfxRecord_Settings().adapters[0].caps.numSimultaneousRTs = 2;
    StartDevice();
    const int32_t id = GR_Surface_Create(16, 16, -1);
    OS_GfxRecord_TakeLog();
    EXPECT_FALSE(GR_Surface_SetTarget(4, id));
    EXPECT_FALSE(GR_Surface_SetTarget(-1, id));
    EXPECT_TRUE(OS_GfxRecord_TakeLog().empty());
    EXPECT_FALSE(GR_Surface_SetTarget(2, id));
    EXPECT_EQ(GR_Surface_CurrentTarget(2), -1);
    const int32_t other = GR_Surface_Create(16, 16, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, other));
    ASSERT_TRUE(GR_Surface_SetTarget(1, id));
    EXPECT_EQ(GR_Surface_CurrentTarget(1), id);
    // The reset of the enclosing set undoes the extra target too.
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_CurrentTarget(1), -1);
    EXPECT_EQ(GR_D3D_GetRenderTargetTexture(1), nullptr);
    // Missing surfaces fail without a message.
    EXPECT_FALSE(GR_Surface_SetTarget(0, 42));
    EXPECT_FALSE(Runtime_Error_Flag());
    // An extra target freed while bound is let go.
    ASSERT_TRUE(GR_Surface_SetTarget(1, id));
    GR_Surface_Free(id, false);
    EXPECT_EQ(GR_Surface_CurrentTarget(1), -1);
    EXPECT_EQ(GR_D3D_GetRenderTargetTexture(1), nullptr);
}

TEST_F(Surfaces, FreeingASurfaceInUseLeavesDrawingOnTheBackBuffer) {
    StartDevice();
    const int32_t a = GR_Surface_Create(16, 16, -1), b = GR_Surface_Create(16, 16, -1);

    // The current target: the previous target comes back first.
    ASSERT_TRUE(GR_Surface_SetTarget(0, a));
    OS_GfxRecord_TakeLog();
    GR_Surface_Free(a, false);
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "SetRenderTarget 0"), std::vector<std::string>{"SetRenderTarget 0 backbuffer"});
    EXPECT_EQ(GR_Surface_CurrentTarget(0), -1);
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    GR_Surface_Free(a, false);

    // A surface a saved level would bring back: the level brings back the back buffer instead.
    const int32_t c = GR_Surface_Create(16, 16, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, c));
    ASSERT_TRUE(GR_Surface_SetTarget(0, b));
    GR_Surface_Free(c, false);
    EXPECT_EQ(GR_Surface_CurrentTarget(0), b);
    OS_GfxRecord_TakeLog();
    EXPECT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "SetRenderTarget 0"), std::vector<std::string>{"SetRenderTarget 0 backbuffer"});
    EXPECT_EQ(GR_Surface_CurrentTarget(0), -1);
    EXPECT_EQ(GR_D3D_GetRenderTargetTexture(0), nullptr);
    EXPECT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_FALSE(GR_Surface_ResetTarget());
}

TEST_F(Surfaces, NoSurfaceSurvivesADisplayReset) {
    StartDevice();
    const int32_t id = GR_Surface_Create(16, 16, -1);
    GR_AppSurface_SetSize(320, 240);
    GR_AppSurface_Prepare(640, 480);
    const int32_t app = GR_ApplicationSurfaceId();
    ASSERT_TRUE(GR_Surface_Exists(app));
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    ASSERT_TRUE(GR_Display_Reset());
    EXPECT_FALSE(GR_Surface_Exists(id));
    EXPECT_FALSE(GR_Surface_Exists(app));
    EXPECT_EQ(GR_Surface_GetWidth(id), -1);
    EXPECT_EQ(GR_ApplicationSurfaceId(), GR_NO_APPLICATION_SURFACE);
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_EQ(GR_D3D_RenderTargetDepth(), 0);
    // New ones get new ids.
    EXPECT_GT(GR_Surface_Create(8, 8, -1), id);
}

TEST_F(Surfaces, DrawingAMissingSurface) {
    StartDevice();
    TakeDrawn();
    GR_Surface_Draw(3, 0, 0);
    GR_Surface_DrawExt(3, 0, 0, 1, 1, 0, kWhite, 1);
    EXPECT_FALSE(Runtime_Error_Flag());
    EXPECT_FALSE(GR_Surface_DrawPart(3, 0, 0, 1, 1, 0, 0, 1, 1, kWhite, 1));
    EXPECT_EQ(Runtime_Error_Text(), "Trying to use non-existing surface.");
    EXPECT_FALSE(Runtime_Error_CapturedFatal());
    EXPECT_TRUE(TakeDrawn().empty());
    EXPECT_EQ(GR_Surface_ToBitmap(3, 0, 0, 1, 1), nullptr);
}

std::vector<std::string> g_hookCalls;
bool g_inGUIPass = false;

// In the layer format views go through the camera layer; a reset inside the GUI pass gives the GUI
// its own viewport and projection back instead of the saved ones.
TEST_F(Surfaces, ViewsThroughTheCameraLayerAndTheGUIPass) {
    StartDevice();
    g_hookCalls.clear();
    g_inGUIPass = false;
    GR_RoomHooks hooks;
    hooks.applyViewRect = [](float x, float y, float width, float height, float angle) {
        g_hookCalls.push_back("view " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                              std::to_string(int(width)) + " " + std::to_string(int(height)) + " " +
                              std::to_string(int(angle)));
    };
    hooks.inGUIPass = [] { return g_inGUIPass; };
    hooks.restoreGUIProjection = [] { g_hookCalls.push_back("gui"); };
    const rendertest::LayerFormat layers(hooks);
    GR_View_Set(5, 6, 70, 80, 0);
    const int32_t id = GR_Surface_Create(32, 16, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    ASSERT_TRUE(GR_Surface_ResetTarget());
    g_inGUIPass = true;
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(g_hookCalls,
              (std::vector<std::string>{"view 0 0 32 16 0", "view 5 6 70 80 0", "view 0 0 32 16 0", "gui"}));
}

// ---- the application surface ----

TEST_F(Surfaces, TheApplicationSurfaceFollowsTheWindowThroughResetsResizesAndSwitches) {
    StartDevice();
    GR_AppSurface_SetSize(320, 240);
    GR_AppSurface_Prepare(640, 480);
    int32_t app = GR_ApplicationSurfaceId();
    ASSERT_TRUE(GR_Surface_Exists(app));
    EXPECT_EQ(GR_Surface_GetWidth(app), 320);
    EXPECT_EQ(g_GRWindow.baseWidth, 320);
    EXPECT_TRUE(g_GRAppSurfaceLayout.enabled);
    EXPECT_EQ(g_GRAppSurfaceLayout.height, 240);
    ASSERT_TRUE(GR_Surface_SetTarget(0, app));
    ASSERT_TRUE(GR_Surface_ResetTarget());

    // A script cannot free it; a resize waits for the next frame.
    GR_Surface_Free(app, false);
    EXPECT_TRUE(GR_Surface_Exists(app));
    GR_AppSurface_RequestResize(100, 50);
    EXPECT_EQ(GR_Surface_GetWidth(app), 320);
    GR_AppSurface_Prepare(640, 480);
    EXPECT_EQ(GR_ApplicationSurfaceId(), app);
    EXPECT_EQ(GR_Surface_GetWidth(app), 100);
    EXPECT_EQ(GR_Surface_Get(app)->height, 50);

    // The window's size changed: the display reset frees it, the next frame makes it again.
    g_GRDevice.requestedWidth = 800;
    g_GRDevice.requestedHeight = 600;
    ASSERT_TRUE(GR_Display_Reset());
    EXPECT_FALSE(GR_Surface_Exists(app));
    GR_AppSurface_Prepare(800, 600);
    app = GR_ApplicationSurfaceId();
    ASSERT_TRUE(GR_Surface_Exists(app));
    EXPECT_EQ(GR_Surface_GetWidth(app), 100);
    EXPECT_NE(GR_Texture_GetDevice(GR_Surface_GetTexture(app)), nullptr);

    // Switched off it is freed and takes the window's size; switched on it gets its size back.
    GR_AppSurface_Enable(false);
    GR_AppSurface_Prepare(800, 600);
    EXPECT_FALSE(GR_Surface_Exists(app));
    EXPECT_EQ(GR_ApplicationSurfaceId(), GR_NO_APPLICATION_SURFACE);
    EXPECT_EQ(GR_AppSurface().width, 800);
    EXPECT_FALSE(g_GRAppSurfaceLayout.enabled);
    GR_AppSurface_Prepare(1024, 768);
    EXPECT_EQ(GR_AppSurface().height, 768);
    GR_AppSurface_Enable(true);
    GR_AppSurface_Prepare(1024, 768);
    EXPECT_EQ(GR_Surface_GetWidth(GR_ApplicationSurfaceId()), 100);
    EXPECT_EQ(GR_Surface_GetHeight(GR_ApplicationSurfaceId()), 50);

    GR_ResetApplicationSurface();
    EXPECT_EQ(GR_ApplicationSurfaceId(), GR_NO_APPLICATION_SURFACE);
    EXPECT_EQ(GR_AppSurface().width, -1);
}

TEST_F(Surfaces, TheApplicationSurfaceIsCopiedOntoTheWindowAtItsAspectRatio) {
    StartDevice();
    GR_AppSurface_SetSize(640, 480);
    GR_AppSurface_Prepare(1280, 720);
    const int32_t app = GR_ApplicationSurfaceId();
    TakeDrawn();
    DrawRoom_AppSurfaceToScreen(app, 0, 0, 1280, 720, true, false);
    std::vector<rendertest::Drawn> drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    rendertest::ExpectPositions(drawn[0].vertices, {{160, 0}, {1120, 0}, {1120, 720}, {1120, 720}, {160, 720}, {160, 0}});
    EXPECT_EQ(drawn[0].vertices[0].colour, 0xFFFFFFFFu);

    // A tall window: centred vertically. Without keeping the aspect ratio it fills the window.
    DrawRoom_AppSurfaceToScreen(app, 0, 0, 640, 960, true, false);
    drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].y, 240);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].y, 720);
    DrawRoom_AppSurfaceToScreen(app, 0, 0, 1280, 720, false, false);
    drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    rendertest::ExpectPositions(drawn[0].vertices, {{0, 0}, {1280, 0}, {1280, 720}, {1280, 720}, {0, 720}, {0, 0}});

    // Reset states: blending is off for the copy and back on after it.
    g_GPUState.SetRenderState(GPU_RS_ALPHABLENDENABLE, 1);
    GR_Batch_Flush();
    OS_GfxRecord_TakeLog();
    DrawRoom_AppSurfaceToScreen(app, 0, 0, 1280, 720, true, true);
    const std::vector<std::string> log = OS_GfxRecord_TakeLog();
    size_t off = log.size(), draw = log.size(), on = log.size();
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] == "SetRenderState 27 0" && off == log.size()) off = i;
        if (log[i].rfind("DrawPrimitive", 0) == 0) draw = i;
        if (log[i] == "SetRenderState 27 1" && draw != log.size()) on = i;
    }
    EXPECT_LT(off, draw);
    EXPECT_LT(draw, on);
    EXPECT_LT(on, log.size());

    // Onto a window of its own size its pixels are copied, unless drawing would change them.
    GR_SetViewport(0, 0, 640, 480);
    GR_View_Set(0, 0, 640, 480, 0);
    OS_GfxRecord_TakeLog();
    TakeDrawn();
    DrawRoom_AppSurfaceToScreen(app, 0, 0, 640, 480, true, true);
    EXPECT_TRUE(TakeDrawn().empty());
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "StretchRect").size(), 1u);
    g_GPUState.SetRenderState(GPU_RS_COLORWRITEENABLE, 7);
    DrawRoom_AppSurfaceToScreen(app, 0, 0, 640, 480, true, true);
    EXPECT_EQ(TakeDrawn().size(), 1u);
    EXPECT_TRUE(Lines(OS_GfxRecord_TakeLog(), "StretchRect").empty());
}

// ---- drawing into surfaces and drawing them, on OpenGL ----

class SurfacePixels : public rendertest::OpenGLTest {
protected:
    static constexpr uint32_t kClear = 0xFF202020;
    void SetUp() override {
        OpenGLTest::SetUp();
        const std::vector<uint32_t> picture = rendertest::Picture();
        picture_ = GR_Texture_Create(8, 8, picture.data(), uint32_t(picture.size() * 4));
    }
    // A surface of width x height showing the picture at (x, y) over black.
    int32_t SurfaceWithPicture(int32_t width, int32_t height, float x, float y) {
        const int32_t id = GR_Surface_Create(width, height, -1);
        EXPECT_TRUE(GR_Surface_SetTarget(0, id));
        GR_Draw_Clear(0xFF000000);
        EXPECT_TRUE(GR_Texture_Draw(picture_, x, y));
        EXPECT_TRUE(GR_Surface_ResetTarget());
        return id;
    }
    void ClearScreen() {
        GR_Batch_Flush();
        GR_Device()->Clear(GFX_CLEAR_TARGET, kClear, 1.0f, 0);
    }
    // A green 6 x 6 rectangle drawn now shows at (4, 4) on the cleared screen.
    void ExpectRectangleOnTheScreen() {
        GR_Draw_SetColour(0x00FF00);
        GR_Draw_Rectangle(4, 4, 9, 9, false);
        GR_Batch_Flush();
        rendertest::ExpectScreen(
            Screen(), kSize,
            [](int32_t x, int32_t y) -> std::optional<uint32_t> {
                if (x < 4 || y < 4 || x >= 10 || y >= 10) return std::nullopt;
                return 0xFF00FF00u;
            },
            kClear);
    }
    int32_t picture_ = -1;
};

TEST_F(SurfacePixels, ARoundTripKeepsThePictureUprightAndInPlace) {
    GR_State_SetInterpolation(true);
    const int32_t id = SurfaceWithPicture(16, 16, 2, 3);
    ClearScreen();
    GR_Surface_Draw(id, 20, 20);
    GR_Batch_Flush();
    const rendertest::Expected inSurface = rendertest::Placed(22, 23, 8, 8);
    rendertest::ExpectScreen(
        Screen(), kSize,
        [&](int32_t x, int32_t y) -> std::optional<uint32_t> {
            if (x < 20 || y < 20 || x >= 36 || y >= 36) return std::nullopt;
            return inSurface(x, y).value_or(0xFF000000);
        },
        kClear);

    // Read back as a bitmap: row 0 is the surface's top.
    const std::unique_ptr<TBitmap> bitmap = GR_Surface_ToBitmap(id, 2, 3, 8, 8);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 8);
    EXPECT_EQ(bitmap->GetPixelType(), BITMAP_32BIT);
    for (int32_t j = 0; j < 8; ++j) {
        uint32_t first = 0;
        std::memcpy(&first, bitmap->Row(j), 4);
        EXPECT_EQ(first, rendertest::Texel(0, j)) << j;
    }
}

TEST_F(SurfacePixels, EachWayOfDrawingASurface) {
    const int32_t id = SurfaceWithPicture(8, 8, 0, 0);
    struct Case {
        const char* name;
        bool linear;
        std::function<void()> draw;
        rendertest::Expected expected;
    };
    const std::vector<Case> cases = {
        {"plain", true, [=] { GR_Surface_Draw(id, 10, 10); }, rendertest::Placed(10, 10, 8, 8)},
        {"scaled", false, [=] { GR_Surface_DrawExt(id, 5, 6, 2, 3, 0, kWhite, 1); }, rendertest::Placed(5, 6, 8, 8, 2, 3)},
        {"turned", false, [=] { GR_Surface_DrawExt(id, 30, 30, 1, 1, 90, kWhite, 1); }, rendertest::QuarterTurned(30, 30)},
        {"stretched", false, [=] { GR_Surface_DrawStretched(id, 5, 6, 16, 24, kWhite, 1); },
         rendertest::Placed(5, 6, 8, 8, 2, 3)},
        {"part", true, [=] { GR_Surface_DrawPart(id, 2, 3, 4, 4, 20, 20, 1, 1, kWhite, 1); },
         rendertest::Placed(20, 20, 4, 4, 1, 1, 2, 3)},
        {"general", true,
         [=] { GR_Surface_DrawGeneral(id, 2, 3, 4, 4, 20, 20, 1, 1, 0, kWhite, kWhite, kWhite, kWhite, 1); },
         rendertest::Placed(20, 20, 4, 4, 1, 1, 2, 3)},
        {"tiled", true, [=] { GR_Surface_DrawTiled(id, 3, 5, 1, 1, true, true, 0, 0, 64, 64, kWhite, 1); },
         rendertest::Tiled(3, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_State_SetInterpolation(c.linear);
        ClearScreen();
        c.draw();
        GR_Batch_Flush();
        rendertest::ExpectScreen(Screen(), kSize, c.expected, kClear);
    }
}

// A surface drawn onto itself shows what it held before that draw, as one drawn from a copy of
// itself would: moved a pixel to the right, each column shows the one left of it.
TEST_F(SurfacePixels, ASurfaceDrawnOntoItselfShowsItsPictureFromBeforeTheDraw) {
    GR_State_SetInterpolation(false);
    const int32_t id = SurfaceWithPicture(8, 8, 0, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    GR_Surface_Draw(id, 1, 0);
    GR_Batch_Flush();
    ASSERT_TRUE(GR_Surface_ResetTarget());
    ClearScreen();
    GR_Surface_Draw(id, 10, 10);
    GR_Batch_Flush();
    rendertest::ExpectScreen(
        Screen(), kSize,
        [](int32_t x, int32_t y) -> std::optional<uint32_t> {
            if (x < 10 || y < 10 || x >= 18 || y >= 18) return std::nullopt;
            return rendertest::Texel(std::max(x - 11, 0), y - 10);
        },
        kClear);
}

// The application surface reaches the window as it is (its pixels copied), scaled to it, or
// centred at its own aspect ratio.
TEST_F(SurfacePixels, TheApplicationSurfaceIsDrawnOntoTheWindow) {
    struct Case {
        const char* name;
        int32_t width, height;
        bool keepAspect;
        int32_t scale, top;  // of the picture of the surface on the screen
    };
    for (const Case& c : {Case{"as it is", kSize, kSize, false, 1, 0}, Case{"scaled", 32, 32, false, 2, 0},
                          Case{"letterboxed", 32, 16, true, 2, 16}}) {
        SCOPED_TRACE(c.name);
        GR_ResetApplicationSurface();
        GR_AppSurface_SetSize(c.width, c.height);
        GR_AppSurface_Prepare(kSize, kSize);
        const int32_t app = GR_ApplicationSurfaceId();
        ASSERT_TRUE(GR_Surface_SetTarget(0, app));
        GR_Draw_Clear(0xFF000000);
        GR_State_SetInterpolation(false);
        EXPECT_TRUE(GR_Texture_Draw(picture_, 2, 3));
        ASSERT_TRUE(GR_Surface_ResetTarget());
        ClearScreen();
        DrawRoom_AppSurfaceToScreen(app, 0, 0, kSize, kSize, c.keepAspect, true);
        const rendertest::Expected picture = rendertest::Placed(2 * c.scale, c.top + 3 * c.scale, 8, 8, c.scale, c.scale);
        rendertest::ExpectScreen(
            Screen(), kSize,
            [&](int32_t x, int32_t y) -> std::optional<uint32_t> {
                if (y < c.top || y >= c.top + c.scale * c.height) return std::nullopt;
                return picture(x, y).value_or(0xFF000000);
            },
            kClear);
        // Drawing goes on on the screen after the copy.
        GR_Draw_SetColour(0x00FF00);
        GR_Draw_Rectangle(40, 40, 45, 45, false);
        GR_Batch_Flush();
        EXPECT_EQ(Screen()[size_t(42 * kSize + 42)], 0xFF00FF00u);
        GR_Surface_Free(app, true);
    }
}

// A frame that ends with surfaces still set lets go of them: the next frame draws on the screen
// with nothing saved. One level is reset as the script should have done, view and all; a deeper
// stack is dropped without restoring anything.
TEST_F(SurfacePixels, AFrameLeftOnASurfaceEndsOnTheScreen) {
    const int32_t id = GR_Surface_Create(16, 16, -1);
    for (int32_t sets : {1, 2, 3}) {
        SCOPED_TRACE(sets);
        GR_View_Set(0, 0, kSize, kSize, 0);
        for (int32_t i = 0; i < sets; ++i) ASSERT_TRUE(GR_Surface_SetTarget(0, id));
        GR_Surface_SetTarget(1, id);  // where the device has a second target
        ASSERT_TRUE(GR_D3D_EndFrame(true));
        EXPECT_EQ(GR_Surface_StackDepth(), 0);
        EXPECT_EQ(GR_D3D_RenderTargetDepth(), 0);
        for (int32_t target = 0; target < GR_RENDER_TARGETS; ++target)
            EXPECT_EQ(GR_Surface_CurrentTarget(target), -1) << target;
        EXPECT_EQ(g_GRView.viewWidth, sets == 1 ? float(kSize) : 16.0f);
        // Room drawing sets its viewport and view every frame.
        ASSERT_TRUE(GR_D3D_BeginFrame());
        ClearScreen();
        GR_SetViewport(0, 0, kSize, kSize);
        GR_View_Set(0, 0, kSize, kSize, 0);
        ExpectRectangleOnTheScreen();
    }
}

TEST_F(SurfacePixels, AfterFreeingTheTargetDrawingShowsOnTheScreen) {
    const int32_t id = GR_Surface_Create(16, 16, -1);
    ClearScreen();
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    GR_Surface_Free(id, false);
    ExpectRectangleOnTheScreen();
}

}  // namespace
