// The OpenGL device, headless (SDL's offscreen driver on Mesa's software renderer): what is drawn
// through it is read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Test_RenderSupport.h"
#include "os/OS_Gfx.h"
#include "os/OS_Window.h"

namespace {

constexpr int32_t kSize = 64;
constexpr uint32_t kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF;

struct Vertex {  // position, colour, texture coordinates
    float x, y, z;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kVertexFormat = GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

struct Pixel {
    int32_t x, y;
    uint32_t colour;
};

class GfxGL : public ::testing::Test {
protected:
    void SetUp() override {
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        ASSERT_TRUE(OS_Window_Create(kSize, kSize, 0));
        system_ = OS_Gfx_CreateSystem(true);
        ASSERT_NE(system_, nullptr);
        GfxPresentParams params;
        params.backBufferWidth = params.backBufferHeight = kSize;
        ASSERT_EQ(system_->CreateDevice(0, GFX_DEVTYPE_HAL, GFX_CREATE_HARDWARE_VERTEXPROCESSING, params, &device_),
                  GFX_OK);
        device_->SetRenderState(GFX_RS_LIGHTING, 0);
        device_->SetFVF(kVertexFormat);
        UseRoomView(kSize, kSize);
        ModulateTexture();
    }
    void TearDown() override {
        delete device_;
        delete system_;
        OS_Window_Destroy();
    }

    // The 2D view the runner sets for a room of w x h: the camera 16000 in front of the room's
    // centre, an orthographic projection with y growing downwards, and the half-pixel correction.
    void UseRoomView(int32_t w, int32_t h) {
        const float cx = float(w) / 2, cy = float(h) / 2;
        const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -cx, -cy, 16000, 1};
        float projection[16] = {2.0f / float(w), 0, 0, 0, 0, -2.0f / float(h), 0, 0, 0, 0, 1.0f / 31999.0f, 0,
                                0, 0, 1.0f / (1.0f - 32000.0f), 1};
        projection[12] -= 1.0f / float(w);
        projection[13] += 1.0f / float(h);
        device_->SetTransform(GFX_TS_VIEW, view);
        device_->SetTransform(GFX_TS_PROJECTION, projection);
    }

    void ModulateTexture() {
        const int32_t states[][2] = {{GFX_TSS_COLOROP, GFX_TOP_MODULATE}, {GFX_TSS_COLORARG1, GFX_TA_TEXTURE},
                                     {GFX_TSS_COLORARG2, GFX_TA_DIFFUSE}, {GFX_TSS_ALPHAOP, GFX_TOP_MODULATE},
                                     {GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE}, {GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE}};
        for (const auto& s : states) device_->SetTextureStageState(0, s[0], uint32_t(s[1]));
    }

    void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour) {
        const Vertex v[3] = {{x1, y1, 0, colour, 0, 0}, {x2, y2, 0, colour, 0, 0}, {x3, y3, 0, colour, 0, 0}};
        ASSERT_EQ(device_->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, v, sizeof(Vertex)), GFX_OK);
    }

    void Quad(float x1, float y1, float x2, float y2, uint32_t colour) {
        const Vertex v[4] = {{x1, y1, 0, colour, 0, 0}, {x2, y1, 0, colour, 1, 0}, {x1, y2, 0, colour, 0, 1},
                             {x2, y2, 0, colour, 1, 1}};
        ASSERT_EQ(device_->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), GFX_OK);
    }

    // A rectangle in window pixels at depth z, untextured.
    void ScreenRectangle(float x1, float y1, float x2, float y2, float z, uint32_t colour) {
        struct Screen {
            float x, y, z, rhw;
            uint32_t colour;
        };
        device_->SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE);
        const Screen v[4] = {{x1, y1, z, 1, colour}, {x2, y1, z, 1, colour}, {x1, y2, z, 1, colour},
                             {x2, y2, z, 1, colour}};
        ASSERT_EQ(device_->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Screen)), GFX_OK);
    }

    // A managed texture of w x h pixels (rows top first, 0xAARRGGBB).
    GfxTexture* MakeTexture(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
        GfxTexture* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
        GfxLockedRect locked;
        EXPECT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
        for (int32_t row = 0; row < h; ++row)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + row * locked.pitch, &pixels[size_t(row * w)], size_t(w) * 4);
        EXPECT_EQ(texture->UnlockRect(0), GFX_OK);
        return texture;
    }

    std::vector<uint32_t> ReadBack() { return rendertest::ReadBackBuffer(device_, width_); }

    // Each channel within `tolerance` of the expected one, for results that involve rounding.
    static void ExpectNear(uint32_t pixel, uint32_t expected, int32_t tolerance) {
        for (int32_t shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(double(pixel >> shift & 0xFF), double(expected >> shift & 0xFF), tolerance)
                << std::hex << pixel << " against " << expected;
    }

    void ExpectPixels(const std::vector<Pixel>& expected) {
        const std::vector<uint32_t> pixels = ReadBack();
        for (const Pixel& p : expected)
            EXPECT_EQ(pixels[size_t(p.y * width_ + p.x)], p.colour) << "at " << p.x << "," << p.y;
    }

    IGfxSystem* system_ = nullptr;
    IGfxDevice* device_ = nullptr;
    int32_t width_ = 0;
};

TEST_F(GfxGL, ClearTriangleAndTexturedQuadLandOnExactPixels) {
    ASSERT_EQ(device_->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlue, 1.0f, 0), GFX_OK);
    Triangle(0, 0, 32, 0, 0, 32, kGreen);
    GfxTexture* texture = MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
    device_->SetTexture(0, texture);
    Quad(32, 32, 64, 64, kWhite);
    ExpectPixels({
        {0, 0, kGreen},    {30, 0, kGreen},  {0, 30, kGreen},  {15, 15, kGreen},   // inside the triangle
        {31, 0, kBlue},    {0, 31, kBlue},   {16, 16, kBlue},  {63, 0, kBlue},     // outside: the clear
        {31, 32, kBlue},   {32, 31, kBlue},                                        // next to the quad
        {32, 32, kRed},    {47, 47, kRed},                                         // texel (0, 0)
        {48, 32, kGreen},  {63, 47, kGreen},                                       // texel (1, 0)
        {32, 48, kBlue},   {47, 63, kBlue},                                        // texel (0, 1)
        {48, 48, kWhite},  {63, 63, kWhite},                                       // texel (1, 1)
    });
    texture->Release();
}

// Sprites as a room draws them: pairs of triangles in one list, longer than the runs a draw is cut
// into, each pair a rectangle of its own texel, blended with no depth test (the software renderer's
// rectangle path). Two lists in turn, each read back.
TEST_F(GfxGL, LongListsOfRectanglesLandOnExactPixels) {
    ASSERT_EQ(device_->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kRed, 1.0f, 0), GFX_OK);
    device_->SetRenderState(GFX_RS_ZENABLE, 0);
    device_->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    device_->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    device_->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GfxTexture* texture = MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
    device_->SetTexture(0, texture);
    constexpr int32_t kRectangles = 200;  // more than one run
    // Odd ones the blue texel in white, even ones the white texel in green; then swapped.
    for (int32_t pass = 0; pass < 2; ++pass) {
        std::vector<Vertex> v;
        for (int32_t i = 0; i < kRectangles; ++i) {
            const bool blue = (i + pass) % 2 != 0;
            const float x = float(i % 16 * 4), y = float(i / 16 * 4), u = blue ? 0.25f : 0.75f, t = 0.75f;
            const uint32_t colour = blue ? kWhite : kGreen;
            const Vertex a{x, y, 0, colour, u, t}, b{x + 4, y, 0, colour, u, t}, c{x + 4, y + 4, 0, colour, u, t},
                d{x, y + 4, 0, colour, u, t};
            v.insert(v.end(), {a, b, c, c, d, a});
        }
        ASSERT_EQ(device_->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, kRectangles * 2, v.data(), sizeof(Vertex)), GFX_OK);
        const std::vector<uint32_t> pixels = ReadBack();
        for (int32_t i = 0; i < kRectangles; ++i) {
            const int32_t x = i % 16 * 4, y = i / 16 * 4;
            const uint32_t expected = (i + pass) % 2 ? kBlue : kGreen;
            EXPECT_EQ(pixels[size_t(y * kSize + x)], expected) << pass << " " << i;
            EXPECT_EQ(pixels[size_t((y + 3) * kSize + x + 3)], expected) << pass << " " << i;
        }
        EXPECT_EQ(pixels[size_t(63 * kSize + 63)], kRed);  // not reached: the clear
    }
    texture->Release();
}

TEST_F(GfxGL, CullingDropsTheWindingItNames) {
    struct Case {
        uint32_t mode;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    for (const Case& c : {Case{GFX_CULL_NONE, true, true}, Case{GFX_CULL_CW, false, true},
                          Case{GFX_CULL_CCW, true, false}}) {
        device_->SetRenderState(GFX_RS_CULLMODE, c.mode);
        device_->Clear(GFX_CLEAR_TARGET, kBlue, 1.0f, 0);
        Triangle(0, 0, 32, 0, 0, 32, kGreen);     // clockwise on the screen
        Triangle(64, 64, 32, 64, 64, 32, kRed);   // clockwise too
        Triangle(32, 0, 64, 32, 64, 0, kWhite);   // counter-clockwise on the screen
        ExpectPixels({{4, 4, c.clockwiseDrawn ? kGreen : kBlue},
                      {60, 60, c.clockwiseDrawn ? kRed : kBlue},
                      {60, 4, c.counterClockwiseDrawn ? kWhite : kBlue}});
    }
}

TEST_F(GfxGL, ClearCoversTheViewportWithEveryWriteMaskOn) {
    device_->Clear(GFX_CLEAR_TARGET, kBlue, 1.0f, 0);
    device_->SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    device_->SetViewport(GfxViewport{8, 16, 8, 4, 0.0f, 1.0f});
    device_->Clear(GFX_CLEAR_TARGET, kRed, 1.0f, 0);
    ExpectPixels({{8, 16, kRed}, {15, 19, kRed}, {7, 16, kBlue}, {16, 16, kBlue}, {8, 15, kBlue}, {8, 20, kBlue}});
    // The mask is back for drawing: nothing is written.
    device_->SetViewport(GfxViewport{0, 0, kSize, kSize, 0.0f, 1.0f});
    Triangle(0, 0, 64, 0, 0, 64, kGreen);
    ExpectPixels({{1, 1, kBlue}, {8, 16, kRed}});
}

TEST_F(GfxGL, PictureSurvivesPresentAndResetResizesTheBackBuffer) {
    device_->Clear(GFX_CLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device_->Present(), GFX_OK);
    ExpectPixels({{0, 0, kRed}, {63, 63, kRed}});
    GfxPresentParams params;
    params.backBufferWidth = 32;
    params.backBufferHeight = 48;
    ASSERT_EQ(device_->Reset(params), GFX_OK);
    GfxSurface* back = nullptr;
    device_->GetBackBuffer(&back);
    GfxSurfaceDesc desc;
    back->GetDesc(desc);
    back->Release();
    EXPECT_EQ(desc.width, 32);
    EXPECT_EQ(desc.height, 48);
    ExpectPixels({{0, 0, 0}, {31, 47, 0}});  // a new back buffer starts cleared
}

TEST_F(GfxGL, PretransformedVerticesLandOnTheirWindowPixels) {
    device_->Clear(GFX_CLEAR_TARGET, kBlue, 1.0f, 0);
    ScreenRectangle(10, 20, 30, 40, 0, kGreen);
    ExpectPixels({{10, 20, kGreen}, {29, 39, kGreen}, {9, 20, kBlue}, {30, 20, kBlue}, {10, 19, kBlue}, {10, 40, kBlue}});
}

// The depth-stencil buffer is left out of the target while nothing tests against it: what was
// cleared or written before is what the next test finds.
TEST_F(GfxGL, DepthAndStencilKeepTheirValuesWhileNothingTestsThem) {
    device_->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL);
    device_->SetRenderState(GFX_RS_ZENABLE, 0);
    device_->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, kBlue, 0.5f, 1);
    ScreenRectangle(0, 0, 32, 64, 0.9f, kGreen);  // untested: drawn, depth kept
    device_->SetRenderState(GFX_RS_ZENABLE, 1);
    ScreenRectangle(0, 0, 64, 64, 0.7f, kRed);    // behind the cleared depth everywhere
    ScreenRectangle(0, 0, 16, 16, 0.3f, kWhite);  // in front: writes its depth
    ExpectPixels({{4, 4, kWhite}, {20, 4, kGreen}, {4, 40, kGreen}, {40, 40, kBlue}});
    device_->SetRenderState(GFX_RS_ZENABLE, 0);
    ScreenRectangle(0, 0, 64, 64, 0.9f, kRed);
    device_->SetRenderState(GFX_RS_ZENABLE, 1);
    ScreenRectangle(0, 0, 64, 64, 0.4f, kGreen);  // only where the depth is still the clear's
    ExpectPixels({{4, 4, kRed}, {20, 4, kGreen}, {40, 40, kGreen}});

    // A clear of part of the depth, then the stencil cleared to 1 reaches a stencil test.
    device_->SetViewport(GfxViewport{32, 32, 32, 32, 0.0f, 1.0f});
    device_->Clear(GFX_CLEAR_ZBUFFER, 0, 0.0f, 0);
    device_->SetViewport(GfxViewport{0, 0, kSize, kSize, 0.0f, 1.0f});
    ScreenRectangle(0, 0, 64, 64, 0.2f, kWhite);
    ExpectPixels({{20, 4, kWhite}, {40, 40, kGreen}});
    device_->SetRenderState(GFX_RS_ZENABLE, 0);
    device_->SetRenderState(GFX_RS_STENCILENABLE, 1);
    device_->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_EQUAL);
    device_->SetRenderState(GFX_RS_STENCILREF, 2);
    ScreenRectangle(0, 0, 64, 64, 0, kRed);  // the stencil is 1: dropped
    device_->SetRenderState(GFX_RS_STENCILREF, 1);
    ScreenRectangle(0, 0, 32, 32, 0, kBlue);
    ExpectPixels({{4, 4, kBlue}, {40, 40, kGreen}});
}

TEST_F(GfxGL, BlendingAndTheAlphaTestCombineWithTheTarget) {
    device_->Clear(GFX_CLEAR_TARGET, kBlue, 1.0f, 0);
    device_->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    device_->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    device_->SetRenderState(GFX_RS_ALPHATESTENABLE, 1);
    device_->SetRenderState(GFX_RS_ALPHAFUNC, GFX_CMP_GREATER);
    device_->SetRenderState(GFX_RS_ALPHAREF, 0x40);
    Quad(0, 0, 32, 64, 0x80FF0000);   // half red over blue; alpha blends the same way
    Quad(32, 0, 64, 64, 0x40FF0000);  // alpha 0x40 is not above the reference: dropped
    const std::vector<uint32_t> pixels = ReadBack();
    ExpectNear(pixels[8 * kSize + 8], 0xBF80007F, 1);
    EXPECT_EQ(pixels[8 * kSize + 40], kBlue);
}

TEST_F(GfxGL, LightingAndFogShadeThroughTheFixedStages) {
    struct Lit {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
    };
    device_->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->SetRenderState(GFX_RS_LIGHTING, 1);
    device_->SetRenderState(GFX_RS_AMBIENT, 0xFF202020);
    GfxMaterial material;
    material.ambient = {1, 1, 1, 1};
    device_->SetMaterial(material);
    GfxLight light;
    light.type = GFX_LIGHT_DIRECTIONAL;
    light.diffuse = {0.5f, 0.5f, 0.5f, 0};
    light.direction[0] = light.direction[1] = 0;
    light.direction[2] = 1;  // into the screen, onto faces that look at the viewer
    device_->SetLight(0, light);
    device_->LightEnable(0, true);
    device_->SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE);
    const Lit v[4] = {{0, 0, 0, 0, 0, -1, kWhite}, {32, 0, 0, 0, 0, -1, kWhite}, {0, 64, 0, 0, 0, -1, kWhite},
                      {32, 64, 0, 0, 0, -1, kWhite}};
    ASSERT_EQ(device_->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Lit)), GFX_OK);
    // Half the light plus the ambient 0x20.
    ExpectNear(ReadBack()[8 * kSize + 8], 0xFFA0A0A0, 1);

    // Linear table fog over the whole depth range turns the background red at depth 0.5.
    device_->SetRenderState(GFX_RS_LIGHTING, 0);
    device_->SetRenderState(GFX_RS_FOGENABLE, 1);
    device_->SetRenderState(GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR);
    device_->SetRenderState(GFX_RS_FOGCOLOR, kRed);
    const float start = 0.0f, end = 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &start, 4);
    device_->SetRenderState(GFX_RS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    device_->SetRenderState(GFX_RS_FOGEND, bits);
    device_->SetFVF(kVertexFormat);
    Quad(32, 0, 64, 64, kWhite);
    const std::vector<uint32_t> pixels = ReadBack();
    const uint32_t fogged = pixels[8 * kSize + 40];
    EXPECT_EQ(fogged >> 16 & 0xFF, 0xFFu);               // red stays
    EXPECT_NEAR(double(fogged >> 8 & 0xFF), 0x80, 2.0);  // the rest half way to the fog
}

TEST_F(GfxGL, MultisampledBackBufferIsResolvedForCopiesAndPresent) {
    if (system_->CheckDeviceMultiSampleType(0, GFX_DEVTYPE_HAL, GFX_FMT_A8R8G8B8, true, 4) != GFX_OK)
        GTEST_SKIP() << "no 4-sample support";
    GfxPresentParams params;
    params.backBufferWidth = params.backBufferHeight = kSize;
    params.multiSampleType = 4;
    ASSERT_EQ(device_->Reset(params), GFX_OK);
    device_->SetRenderState(GFX_RS_LIGHTING, 0);
    device_->SetFVF(kVertexFormat);
    UseRoomView(kSize, kSize);
    ModulateTexture();
    device_->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, kBlue, 1.0f, 0);
    Quad(16, 16, 48, 48, kGreen);
    EXPECT_EQ(device_->Present(), GFX_OK);
    ExpectPixels({{20, 20, kGreen}, {4, 4, kBlue}});
}

TEST_F(GfxGL, LocksRefuseWhatCannotBeLocked) {
    GfxTexture* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &target),
              GFX_OK);
    GfxLockedRect locked;
    EXPECT_EQ(target->LockRect(0, locked, nullptr, 0), GFXERR_INVALIDCALL);
    GfxTexture* managed = MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
    const GfxRect outside{1, 1, 3, 2};
    EXPECT_EQ(managed->LockRect(0, locked, &outside, 0), GFXERR_INVALIDCALL);
    GfxTexture* compressed = nullptr;
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, 0x35545844 /* DXT5 */, GFX_POOL_MANAGED, &compressed),
              GFXERR_NOTAVAILABLE);
    target->Release();
    managed->Release();
}

}  // namespace

namespace {

TEST(GfxGLLife, ResourcesAndDeviceOutliveTheirWindow) {
    ASSERT_TRUE(OS_Window_Create(16, 16, 0));
    IGfxSystem* system = OS_Gfx_CreateSystem(true);
    GfxPresentParams params;
    IGfxDevice* device = nullptr;
    ASSERT_EQ(system->CreateDevice(0, GFX_DEVTYPE_HAL, GFX_CREATE_HARDWARE_VERTEXPROCESSING, params, &device), GFX_OK);
    EXPECT_EQ(params.backBufferWidth, 16);  // zero sizes are the window's
    GfxTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    EXPECT_EQ(texture->GetLevelCount(), 3);
    OS_Window_Destroy();
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(2, locked, nullptr, 0), GFX_OK);  // memory only
    EXPECT_EQ(texture->UnlockRect(2), GFX_OK);
    texture->Release();
    delete device;
    delete system;
}

}  // namespace
