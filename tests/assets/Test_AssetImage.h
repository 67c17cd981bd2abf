// Images with backgrounds and fonts, built with the writer and loaded through both passes, and
// the pictures and glyphs they are made of.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assets/Asset_Services.h"
#include "assets/Background_Table.h"
#include "assets/Font_Table.h"
#include "common/Test_DataImageSupport.h"
#include "render/GR_Services.h"
#include "render/GR_Texture.h"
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
    }
    bool Load(const AssetFill& fill) {
        image_ = BuildAssetImage(fill);
        return LoadAndRun(image_);
    }
    std::vector<uint8_t> image_;
};

}  // namespace assettest
