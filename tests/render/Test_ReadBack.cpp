// Pixels between the device and memory, on OpenGL: the back buffer, textures and render targets
// read, written and copied, and a picture's way from the screen through a bitmap and a PNG file
// into a texture and back onto the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Test_RenderSupport.h"
#include "common/Test_Support.h"
#include "data/LoadSave_Paths.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Bitmap32.h"
#include "render/GR_Image.h"
#include "render/GR_Primitive.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kRed = 0xFFFF0000,
                   kWhite = 0xFFFFFFFF;

class ReadBack : public rendertest::OpenGLTest {
protected:
    // A render target of width x height cleared to `colour`.
    static DeviceTexture* Target(int32_t width, int32_t height, uint32_t colour) {
        DeviceTexture* target = GR_Texture_GetDevice(GR_Texture_CreateRenderTarget(width, height, true, false, 0));
        EXPECT_NE(target, nullptr);
        EXPECT_TRUE(GR_D3D_PushRenderTargets());
        EXPECT_TRUE(GR_D3D_SetRenderTargetTexture(0, target));
        GR_Device()->Clear(GFX_CLEAR_TARGET, colour, 1.0f, 0);
        EXPECT_TRUE(GR_D3D_PopRenderTargets());
        return target;
    }
    // `inside` in the w x h rectangle at (x, y) of a picture `width` wide, `outside` elsewhere.
    static void ExpectRect(const std::vector<uint32_t>& pixels, int32_t width, int32_t x, int32_t y, int32_t w,
                           int32_t h, uint32_t inside, uint32_t outside) {
        for (size_t i = 0; i < pixels.size(); ++i) {
            const int32_t px = int32_t(i) % width, py = int32_t(i) / width;
            const bool in = px >= x && px < x + w && py >= y && py < y + h;
            EXPECT_EQ(pixels[i], in ? inside : outside) << px << "," << py;
        }
    }
};

TEST_F(ReadBack, ADrawnRectangleReadsBackInItsColours) {
    GR_Device()->Clear(GFX_CLEAR_TARGET, kBlue, 1.0f, 0);
    DrawRect(10, 20, 30, 40, kGreen);
    int32_t w = 24, h = 24;
    const std::vector<uint32_t> part = GR_ReadBackbuffer(kSize, kSize, 8, 18, w, h);
    ASSERT_EQ(part.size(), 24u * 24u);
    ExpectRect(part, 24, 2, 2, 20, 20, kGreen, kBlue);

    // x = -5 is taken as 0 and keeps the width asked for, which the screen's edge then clips.
    w = 100;
    h = 1;
    const std::vector<uint32_t> row = GR_ReadBackbuffer(kSize, kSize, -5, 25, w, h);
    EXPECT_EQ(w, kSize);
    ExpectRect(row, kSize, 10, 0, 20, 1, kGreen, kBlue);
    w = h = 10;
    EXPECT_TRUE(GR_ReadBackbuffer(kSize, kSize, kSize, 0, w, h).empty());
}

TEST_F(ReadBack, ReadingPastATexturesEdgeGivesZeros) {
    std::vector<uint32_t> texels(64 * 64);
    for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | i;
    DeviceTexture* texture = GR_Texture_GetDevice(GR_Texture_Create(64, 64, texels.data(), 64 * 64 * 4));
    const std::vector<uint32_t> part = GR_ReadSurface(texture, 60, 60, 10, 10);
    ASSERT_EQ(part.size(), 100u);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(part[size_t(y * 10 + x)], x < 4 && y < 4 ? texels[size_t((60 + y) * 64 + 60 + x)] : 0u);
    EXPECT_EQ(GR_ReadSurface(texture, -3, 0, 1, 1), std::vector<uint32_t>{texels[0]});

    // A render target likewise, and while it is bound it is what the screen reads see.
    DeviceTexture* target = Target(64, 64, kRed);
    ASSERT_TRUE(GR_D3D_PushRenderTargets());
    ASSERT_TRUE(GR_D3D_SetRenderTargetTexture(0, target));
    int32_t w = 2, h = 2;
    EXPECT_EQ(GR_ReadBackbuffer(kSize, kSize, 0, 0, w, h), std::vector<uint32_t>(4, kRed));
    ASSERT_TRUE(GR_D3D_PopRenderTargets());
    ExpectRect(GR_ReadSurface(target, 60, 60, 10, 10), 10, 0, 0, 4, 4, kRed, 0);
    EXPECT_TRUE(GR_ReadSurface(target, 0, 0, 0, 5).empty());
}

// The size asked for is the script's: one that no texture could have is refused before anything
// is allocated, while one that only reaches past the surface still answers zeros there.
TEST_F(ReadBack, ARectangleNoTextureCouldHoldIsRefusedBeforeAnythingIsAllocated) {
    const int32_t id = GR_Surface_Create(16, 16, -1);
    DeviceTexture* texture = GR_Texture_GetDevice(GR_Surface_GetTexture(id));
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    GR_Draw_Clear(0xFF0000FF);  // opaque red, in script order
    ASSERT_TRUE(GR_Surface_ResetTarget());
    const int32_t side = GR_D3D_MaxTextureSize();
    struct Case {
        int32_t width, height;
        bool answered;
    };
    for (const Case& c : {Case{INT32_MAX, INT32_MAX, false}, Case{50000, 50000, false}, Case{side + 1, 1, false},
                          Case{1, side + 1, false}, Case{side, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<uint32_t> pixels = GR_ReadSurface(texture, 0, 0, c.width, c.height);
        EXPECT_EQ(GR_Surface_ToBitmap(id, 0, 0, c.width, c.height) != nullptr, c.answered);
        if (!c.answered) {
            EXPECT_TRUE(pixels.empty());
            continue;
        }
        ASSERT_EQ(pixels.size(), size_t(c.width) * size_t(c.height));
        ExpectRect(pixels, c.width, 0, 0, 16, 2, kRed, 0);
    }
}

TEST_F(ReadBack, WritingChangesExactlyItsRectangle) {
    const std::vector<uint32_t> white(16, kWhite);
    DeviceTexture* target = Target(32, 32, kBlack);
    GR_WriteSurface(white.data(), target, 8, 8, 4, 4);
    ExpectRect(GR_ReadSurface(target, 0, 0, 32, 32), 32, 8, 8, 4, 4, kWhite, kBlack);
    // Sampling the target shows it too.
    GR_Device()->Clear(GFX_CLEAR_TARGET, kBlue, 1.0f, 0);
    GR_D3D_SetTexture(0, target);
    DrawRect(0, 0, 32, 32, kWhite);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(screen[9 * kSize + 9], kWhite);
    EXPECT_EQ(screen[7 * kSize + 7], kBlack);

    // An ordinary texture, clipped at its edge.
    const std::vector<uint32_t> zeros(16 * 16, 0);
    DeviceTexture* texture = GR_Texture_GetDevice(GR_Texture_Create(16, 16, zeros.data(), 16 * 16 * 4));
    GR_WriteSurface(white.data(), texture, 14, 14, 4, 4);
    ExpectRect(GR_ReadSurface(texture, 0, 0, 16, 16), 16, 14, 14, 2, 2, kWhite, 0);
}

TEST_F(ReadBack, CopyingDropsWhatWouldFallOutside) {
    std::vector<uint32_t> columns(8);
    for (uint32_t i = 0; i < 8; ++i) columns[i] = 0xFF000000u | (i + 1) * 0x10;
    DeviceTexture* source = Target(8, 1, kBlack);
    GR_WriteSurface(columns.data(), source, 0, 0, 8, 1);
    DeviceTexture* destination = Target(8, 1, kBlack);
    GR_Surface_Copy(destination, -2, 0, source, 0, 0, 8, 1);
    EXPECT_EQ(GR_ReadSurface(destination, 0, 0, 8, 1),
              (std::vector<uint32_t>{columns[2], columns[3], columns[4], columns[5], columns[6], columns[7], kBlack,
                                     kBlack}));
    GR_Surface_Copy(destination, 0, 0, source, -3, 0, 8, 1);
    EXPECT_EQ(GR_ReadSurface(destination, 0, 0, 8, 1),
              (std::vector<uint32_t>{columns[2], columns[3], columns[4], columns[0], columns[1], columns[2],
                                     columns[3], columns[4]}));
}

TEST_F(ReadBack, ABitmapRoundTripKeepsOrientationAndColours) {
    GR_Device()->Clear(GFX_CLEAR_TARGET, kBlue, 1.0f, 0);
    DrawRect(0, 0, 8, 4, kRed);
    DrawRect(8, 12, 16, 16, kGreen);
    DrawRect(4, 6, 6, 10, 0xFF123456);
    int32_t w = 16, h = 16;
    const std::vector<uint32_t> grabbed = GR_ReadBackbuffer(kSize, kSize, 0, 0, w, h);
    ASSERT_EQ(grabbed.size(), 256u);
    EXPECT_EQ(grabbed[0], kRed);
    EXPECT_EQ(grabbed[15 * 16 + 15], kGreen);

    const TBitmap capture = *BitmapLoader::Create(grabbed.data(), 16, 16)->GetImage(0);
    const std::unique_ptr<TBitmap> rgba = CBitmap32::CreateFrom32Bit(capture, false, false).ToTBitmap();
    qxtest::TempDir dir;
    LoadSave_Reset();
    LoadSave_SetSavePrePend(dir.Path() + "/");
    ASSERT_TRUE(write_png_file("frame.png", rgba->Row(0), 16, 16));
    LoadSave_Reset();
    const std::string file = qxtest::ReadFile(dir.File("frame.png"));
    const GR_DecodedImage decoded = GR_PNG_Load(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size()));
    EXPECT_EQ(decoded.pixels, grabbed);

    const int32_t slot = GR_Texture_Create(16, 16, decoded.pixels.data(), 16 * 16 * 4);
    GR_D3D_SetTexture(0, GR_Texture_GetDevice(slot));
    DrawRect(32, 32, 48, 48, kWhite);
    w = h = 16;
    EXPECT_EQ(GR_ReadBackbuffer(kSize, kSize, 32, 32, w, h), grabbed);
}

}  // namespace
