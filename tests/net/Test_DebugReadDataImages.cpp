// The debugger's copies of surface and texture pixels, read back from OpenGL: bytes red, green,
// blue, alpha with the top row first, and -1 for whatever is missing.
#include <gtest/gtest.h>

#include "net/Test_DebugReadDataSupport.h"
#include "render/GR_Batch.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"
#include "render/Test_RenderSupport.h"

namespace {

using debugtest::ReplyReader;
using debugtest::Serve;
using nettest::Words;

using DebugImages = rendertest::OpenGLTest;

std::string Pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return std::string{char(r), char(g), char(b), char(a)}; }

TEST_F(DebugImages, TexturesAndSurfacesComeAsRgbaRowsFromTheTop) {
    // 4 x 2 texels: the first row red, the second green with alpha 0x80.
    const uint32_t texels[8] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000,
                                0x8000FF00, 0x8000FF00, 0x8000FF00, 0x8000FF00};
    const int32_t slot = GR_Texture_Create(4, 2, texels, sizeof texels);
    ASSERT_GE(slot, 0);

    // An 8 x 4 surface, blue below a red top half.
    const int32_t surface = GR_Surface_Create(8, 4, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_Device()->Clear(GFX_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    DrawRect(0, 0, 8, 2, 0xFFFF0000);
    ASSERT_TRUE(GR_Surface_ResetTarget());

    ReplyReader r(Serve(18, Words({4, uint32_t(slot), 1, uint32_t(surface), 0, 999, 1, 999, 0})));
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.S32(), slot);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 2u);
    ASSERT_EQ(r.U32(), 32u);
    std::string texture;
    for (int i = 0; i < 4; ++i) texture += Pixel(0xFF, 0, 0, 0xFF);
    for (int i = 0; i < 4; ++i) texture += Pixel(0, 0xFF, 0, 0x80);
    EXPECT_EQ(r.Bytes(32), texture);

    EXPECT_EQ(r.S32(), GR_Surface_Get(surface)->slot);
    EXPECT_EQ(r.S32(), surface);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.U32(), 4u);
    ASSERT_EQ(r.U32(), 128u);
    const std::string pixels = r.Bytes(128);
    EXPECT_EQ(pixels.substr(0, 4), Pixel(0xFF, 0, 0, 0xFF));
    EXPECT_EQ(pixels.substr(1 * 32 + 28, 4), Pixel(0xFF, 0, 0, 0xFF));
    EXPECT_EQ(pixels.substr(2 * 32, 4), Pixel(0, 0, 0xFF, 0xFF));
    EXPECT_EQ(pixels.substr(3 * 32 + 28, 4), Pixel(0, 0, 0xFF, 0xFF));

    // No such slot, no such surface.
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.Left(), 0u);
}

}  // namespace
