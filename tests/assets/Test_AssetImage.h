// Images with backgrounds and fonts, built with the writer and loaded through both passes, and
// the pictures and glyphs they are made of.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "assets/Asset_Services.h"
#include "assets/Background_Table.h"
#include "assets/Font_Table.h"
#include "common/Test_DataImageSupport.h"
#include "core/Options_Runner.h"
#include "os/OS_Gfx.h"
#include "render/GR_Clear.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Services.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Pages.h"

namespace assettest {

// width x height pixels of one straight RGBA colour (bytes red, green, blue, alpha).
inline qxwriter::Picture Solid(uint32_t width, uint32_t height, uint32_t rgba) {
    qxwriter::Picture p;
    p.width = width;
    p.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        for (int b = 3; b >= 0; --b) p.rgba.push_back(uint8_t(rgba >> (8 * b)));
    return p;
}

// A glyph whose image is `width` x `height` at (x, y) of the font's page, advancing `shift`.
inline qxwriter::GlyphInfo Glyph(uint16_t character, int16_t x, int16_t width, int16_t shift, int16_t height = 10,
                                 int16_t offset = 0, int16_t y = 0) {
    qxwriter::GlyphInfo g;
    g.character = character;
    g.x = x;
    g.y = y;
    g.width = width;
    g.height = height;
    g.shift = shift;
    g.offset = offset;
    return g;
}

// Fills the picture chunks: pictures go onto pages through the packer, whose labels the
// background and font records point at.
using AssetFill = std::function<void(qxwriter::ImageWriter&, qxwriter::TexturePacker&)>;

inline std::vector<uint8_t> BuildAssetImage(const AssetFill& fill) {
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, qxtest::GameLikeHeader());
    qxwriter::TexturePacker packer(w, 1024);
    fill(w, packer);
    packer.AddPageEntryChunk();
    w.AddStringChunk();
    packer.AddTextureChunk();
    return w.Build();
}

// Every asset table empty before and after each test, the readers registered and page textures
// made on whatever device is running.
class AssetImageTest : public qxtest::DataImageTest {
protected:
    void SetUp() override {
        DataImageTest::SetUp();
        Reset();
        Background_RegisterChunkReader();
        Font_RegisterServices();
        RunnerImageServices services;
        services.createTexture = GR_Texture_CreateFromPNG;
        Runner_SetImageServices(services);
    }
    void TearDown() override {
        Reset();
        DataImageTest::TearDown();
    }
    static void Reset() {
        GR_Text_Shutdown();
        GR_Text_SetFontSource({});
        Font_ResetState();
        Background_ResetState();
        Sprite_FreeAll();
        GR_TPE_ResetState();
    }
    bool Load(const AssetFill& fill) {
        image_ = BuildAssetImage(fill);
        return LoadAndRun(image_);
    }
    std::vector<uint8_t> image_;
};

inline constexpr int32_t kWidth = 640, kHeight = 240;
inline constexpr uint32_t kBlack = 0xFF000000;

// Pixels' bounding box: left, top, right, bottom (exclusive); all 0 when nothing was drawn.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}

// An asset image test on a kWidth x kHeight window drawn by OpenGL, cleared to black, with a view
// over the whole window and a white draw colour; what was drawn is read back.
class AssetDrawGL : public AssetImageTest {
protected:
    void SetUp() override {
        AssetImageTest::SetUp();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        Runner_ResetOptions();
        GR_ResetState();
        ASSERT_TRUE(GR_Window_Create(kWidth, kHeight));
        ASSERT_TRUE(GR_D3D_Init(kWidth, kHeight, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
        GR_View_Set(0, 0, kWidth, kHeight, 0);
        GR_Draw_SetColour(0xFFFFFF);
        Clear();
    }
    void TearDown() override {
        Reset();
        GR_ResetState();
        Runner_ResetOptions();
        AssetImageTest::TearDown();
    }
    static void Clear() { GR_Clear(kBlack, 1.0f, 0, 7); }
    static std::vector<uint32_t> Screen() {
        GR_Batch_Flush();
        int32_t w = kWidth, h = kHeight;
        return GR_ReadBackbuffer(kWidth, kHeight, 0, 0, w, h);
    }
    static uint32_t At(const std::vector<uint32_t>& screen, int32_t x, int32_t y) {
        return screen[size_t(y * kWidth + x)];
    }
    // The box of every pixel that is not black.
    static Box Ink(const std::vector<uint32_t>& screen) {
        Box box{kWidth, kHeight, 0, 0};
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (At(screen, x, y) != kBlack) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box.right ? box : Box{};
    }
};

}  // namespace assettest
