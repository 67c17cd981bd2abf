// The texture table and device textures: pages of the data image, raw blocks, sizes, slots,
// creation on demand, alpha maps and the render-target stack; on the recording device, and on
// OpenGL for what the pages hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Test_ImageFixtures.h"
#include "Test_ImagePages.h"
#include "Test_RenderSupport.h"
#include "common/Test_DataImageSupport.h"
#include "render/GR_Texture.h"

namespace {

using imagefixture::Bytes;
using rendertest::Lines;

using Textures = rendertest::RecordingTest;

// A raw block of width x height pixels whose bytes count up from `first`.
Bytes RawPage(uint32_t width, uint32_t height, uint32_t kind, uint8_t first = 0) {
    Bytes pixels(size_t(width) * height * (kind == 0 ? 4 : 2));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(first + i);
    return qxwriter::RawTexturePage(width, height, kind, pixels);
}

int32_t PageSlot(const Bytes& page) { return GR_Texture_CreateFromPage(page.data(), uint32_t(page.size())); }

uint32_t TexelAt(const DeviceTexture* texture, int32_t x, int32_t y) {
    uint32_t texel = 0;
    std::memcpy(&texel, &texture->systemCopy[(size_t(y) * size_t(texture->Width()) + size_t(x)) * 4], 4);
    return texel;
}

TEST_F(Textures, RawPagesAreRoundedUpAndConvertedInTheirOwnCopy) {
    StartDevice();
    const Bytes page = RawPage(100, 60, 0);
    const Bytes before = page;
    const int32_t slot = PageSlot(page);
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "CreateTexture"),
              std::vector<std::string>{"CreateTexture 128x64 1 0x0 21 1 tex2"});
    const TextureEntry* entry = GR_Texture_Get(slot);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 100);
    EXPECT_EQ(entry->height, 60);
    EXPECT_FLOAT_EQ(entry->invWidth, 1.0f / 128);
    EXPECT_FLOAT_EQ(entry->invHeight, 1.0f / 64);
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(slot), 100.0f / 128);
    const DeviceTexture* texture = GR_Texture_GetDevice(slot);
    // Bytes R, G, B, A = 0, 1, 2, 3 become 0xAARRGGBB = 0x03000102; the page itself is untouched,
    // so a second load of the same bytes converts the same way.
    EXPECT_EQ(TexelAt(texture, 0, 0), 0x03000102u);
    EXPECT_EQ(TexelAt(texture, 1, 0), 0x07040506u);
    EXPECT_EQ(TexelAt(texture, 0, 1), 0x93909192u);  // pixel 100: bytes 400..403
    EXPECT_EQ(TexelAt(texture, 100, 0), 0u);  // beyond the image
    EXPECT_EQ(page, before);
    EXPECT_EQ(TexelAt(GR_Texture_GetDevice(PageSlot(page)), 0, 0), 0x03000102u);

    // 16-bit pixels keep their four fields, in the other order.
    const DeviceTexture* small = GR_Texture_GetDevice(PageSlot(qxwriter::RawTexturePage(1, 1, 1, {0x34, 0x12})));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->kind, GR_TEXKIND_A4R4G4B4);
    EXPECT_EQ(small->systemCopy[0] | small->systemCopy[1] << 8, 0x4321);
}

TEST_F(Textures, DamagedRawPagesGiveNoTexture) {
    StartDevice();
    Bytes longer = RawPage(4, 4, 0);
    imagefixture::PutLE(longer, 8, 5, 4);  // a fifth row that the block does not hold
    Bytes cut = RawPage(2, 2, 0);
    cut.pop_back();
    const Bytes cases[] = {RawPage(2, 2, 2), longer, cut, qxwriter::RawTexturePage(0, 2, 0, {}),
                           Bytes{'R', 'A', 'W', ' ', 1}};
    for (const Bytes& page : cases) {
        const int32_t slot = PageSlot(page);
        EXPECT_TRUE(GR_Texture_Exists(slot));
        EXPECT_EQ(GR_Texture_GetDevice(slot), nullptr);
        EXPECT_FLOAT_EQ(GR_Texture_Get(slot)->invWidth, 1.0f);
    }
    EXPECT_TRUE(Lines(OS_GfxRecord_TakeLog(), "CreateTexture").empty());
}

TEST_F(Textures, SizesAreRoundedWithinTheDevicesLargest) {
    OS_GfxRecord_Settings().adapters[0].caps.maxTextureWidth = 2048;
    StartDevice();
    EXPECT_EQ(GR_D3D_MaxTextureSize(), 2048);
    DeviceTexture* texture = GR_D3D_CreateTexture(3000, 10, 0, GR_TEXKIND_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 2048);
    EXPECT_EQ(texture->Height(), 16);
    // A render target keeps its size; a kind the device does not offer gives nothing.
    DeviceTexture* target = GR_D3D_CreateTexture(30, 10, GR_TEXOPT_RENDERTARGET, GR_TEXKIND_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Width(), 30);
    qxtest::ConsoleCapture console;
    EXPECT_EQ(GR_D3D_CreateTexture(8, 8, 0, 5), nullptr);  // DXT5
    EXPECT_NE(console.Text().find("CreateTexture failed - "), std::string::npos);
    GR_D3D_FreeTexture(texture);
    GR_D3D_FreeTexture(target);
}

TEST_F(Textures, SlotsAreReusedAndTheDefaultTextureHasOne) {
    StartDevice();
    const int32_t white = g_GRDevice.defaultTextureSlot;
    ASSERT_TRUE(GR_Texture_Exists(white));
    EXPECT_EQ(GR_Texture_GetDevice(white)->texture, g_GRDevice.defaultTexture);
    EXPECT_EQ(GR_ReadSurface(GR_Texture_GetDevice(white), 0, 0, 1, 1), std::vector<uint32_t>{0xFFFFFFFF});

    const uint32_t pixels[4] = {1, 2, 3, 4};
    const int32_t a = GR_Texture_Create(2, 2, pixels, 16);
    const int32_t b = GR_Texture_Create(2, 2, pixels, 16);
    GR_Texture_Free(a);
    EXPECT_FALSE(GR_Texture_Exists(a));
    EXPECT_EQ(GR_Texture_GetDevice(a), nullptr);
    EXPECT_FLOAT_EQ(GR_Texture_GetHeightFraction(a), 1.0f);
    EXPECT_EQ(GR_Texture_Create(2, 2, pixels, 16), a);
    EXPECT_EQ(GR_Texture_Count(), 3);
    EXPECT_FALSE(GR_Texture_Exists(-1));
    EXPECT_FALSE(GR_Texture_Exists(3));
    EXPECT_EQ(GR_Texture_CreateFromBitmap(nullptr), -1);

    const uint8_t alpha[2] = {0x00, 0x80};
    const DeviceTexture* map = GR_Texture_GetDevice(GR_Texture_CreateFromAlpha(2, 1, alpha));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(TexelAt(map, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(TexelAt(map, 1, 0), 0x80FFFFFFu);
    GR_Texture_Free(b);

    GR_D3D_Shutdown();
    EXPECT_FALSE(GR_Texture_Exists(white));
}

TEST_F(Textures, OnDemandTexturesAreMadeAtFirstUseAndAgainAfterAFlush) {
    g_Options.createTexturesOnDemand = true;
    StartDevice();
    const Bytes png = imagefixture::EncodeRgbaPng(3, 2, {1, 2, 3, 4, 5, 6});
    Bytes rest = png;
    rest.insert(rest.end(), 40, 0xEE);  // the image goes on after the page
    const int32_t slot = PageSlot(rest);
    DeviceTexture* texture = GR_Texture_GetDevice(slot);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->source.size(), png.size());  // only the PNG is kept
    EXPECT_EQ(texture->texture, nullptr);
    EXPECT_EQ(GR_Texture_Get(slot)->width, 3);
    EXPECT_TRUE(Lines(OS_GfxRecord_TakeLog(), "CreateTexture").empty());
    for (int round = 0; round < 2; ++round) {
        GR_D3D_SetTexture(0, texture);
        const std::vector<std::string> log = OS_GfxRecord_TakeLog();
        EXPECT_EQ(Lines(log, "CreateTexture"), std::vector<std::string>{"CreateTexture 3x2 1 0x0 21 1 tex" +
                                                                        std::to_string(2 + round)});
        EXPECT_EQ(TexelAt(texture, 2, 1), 6u);
        GR_D3D_FlushTexture(texture);
        EXPECT_EQ(texture->texture, nullptr);
    }
    // Raw pages keep their size on demand.
    EXPECT_EQ(GR_Texture_GetDevice(PageSlot(RawPage(100, 60, 0)))->Width(), 100);
}

TEST_F(Textures, RenderTargetsAndTheirStack) {
    OS_GfxRecord_Settings().adapters[0].caps.numSimultaneousRTs = 1;
    StartDevice();
    const int32_t slot = GR_Texture_CreateRenderTarget(16, 8, true, false, 0);
    DeviceTexture* target = GR_Texture_GetDevice(slot);
    ASSERT_NE(target, nullptr);
    EXPECT_FLOAT_EQ(GR_Texture_Get(slot)->invWidth, 1.0f / 16);
    EXPECT_FALSE(GR_D3D_SetRenderTargetTexture(3, target));
    ASSERT_TRUE(GR_D3D_PushRenderTargets());
    ASSERT_TRUE(GR_D3D_SetRenderTargetTexture(0, target));
    EXPECT_EQ(GR_D3D_GetRenderTargetTexture(0), target);
    EXPECT_TRUE(target->flags & GR_TEXFLAG_RENDERED);
    for (int32_t i = 1; i < GR_RENDER_TARGET_LEVELS; ++i) EXPECT_TRUE(GR_D3D_PushRenderTargets());
    EXPECT_FALSE(GR_D3D_PushRenderTargets());
    for (int32_t i = 0; i < GR_RENDER_TARGET_LEVELS; ++i) EXPECT_TRUE(GR_D3D_PopRenderTargets());
    EXPECT_FALSE(GR_D3D_PopRenderTargets());
    EXPECT_EQ(GR_D3D_GetRenderTargetTexture(0), nullptr);
    // Freeing a target that a saved level holds leaves nothing behind that points at it.
    GR_D3D_PushRenderTargets();
    GR_D3D_SetRenderTargetTexture(0, target);
    GR_D3D_PushRenderTargets();
    GR_Texture_Free(slot);
    EXPECT_EQ(GR_D3D_GetRenderTargetTexture(0), nullptr);
    GR_D3D_PopAllRenderTargets();
    EXPECT_EQ(GR_D3D_RenderTargetDepth(), 0);

    // The special formats ask for kinds the device does not know: no texture, reciprocals of 1.
    const int32_t special = GR_Texture_CreateRenderTarget(16, 8, true, false, 1);
    EXPECT_EQ(GR_Texture_GetDevice(special), nullptr);
    EXPECT_FLOAT_EQ(GR_Texture_Get(special)->invWidth, 1.0f);
}

// ---- pages of a data image, on OpenGL ----

using rendertest::ImagePages;

TEST_F(ImagePages, PagesOfAWriterBuiltImageBecomeTexturesWithTheirTexels) {
    const std::vector<uint32_t> picture = {0xFF102030, 0x80405060, 0xFF708090, 0xFFA0B0C0,
                                           0xFF000000, 0xFFFFFFFF, 0x00000000, 0xFF123456};
    const Bytes raw = qxwriter::RawTexturePage(2, 2, 0, {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF,  // red, green
                                                         0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF});  // blue, yellow
    qxwriter::ImageWriter w;
    std::vector<qxwriter::TexturePageInfo> entries(2);
    entries[1].page = 1;
    qxwriter::AddTexturePageChunk(w, entries);
    qxwriter::AddTextureChunk(w, {{0, imagefixture::EncodeRgbaPng(4, 2, picture)}, {0, raw}});
    const Bytes image = w.Build();
    ASSERT_TRUE(Load(image));

    const std::vector<int32_t>& ids = Runner_Image().textureIds;
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(GR_ReadSurface(GR_Texture_GetDevice(ids[0]), 0, 0, 4, 2), picture);
    EXPECT_EQ(GR_ReadSurface(GR_Texture_GetDevice(ids[1]), 0, 0, 2, 2),
              (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00}));
    // The page entries name the slots.
    const Bytes& copy = Runner_Image().bytes;
    const uint32_t table = qxtest::ChunkBodyAt(copy, "TPAG");
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t entry = qxtest::U32At(copy, table + 4 + 4 * i);
        EXPECT_EQ(copy[entry + 20] | copy[entry + 21] << 8, ids[i]);
    }
    // The raw page in the runner's copy is as it was written.
    const auto at = std::search(copy.begin(), copy.end(), raw.begin(), raw.end());
    EXPECT_NE(at, copy.end());

    // What the device samples: the raw page drawn 4 times as large, point-sampled.
    GR_Device()->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    GR_D3D_SetTexture(0, GR_Texture_GetDevice(ids[1]));
    DrawRect(0, 0, 8, 8, 0xFFFFFFFF);
    const std::vector<uint32_t> screen = Screen();
    ASSERT_EQ(screen.size(), size_t(kSize * kSize));
    EXPECT_EQ(screen[1 * kSize + 1], 0xFFFF0000u);
    EXPECT_EQ(screen[1 * kSize + 6], 0xFF00FF00u);
    EXPECT_EQ(screen[6 * kSize + 1], 0xFF0000FFu);
    EXPECT_EQ(screen[6 * kSize + 6], 0xFFFFFF00u);
}

}  // namespace
