// Shared by the sprite tests: images with a sprite chunk made by the writer and loaded through
// the runner's loader, and sprites made in memory with masks of a given shape.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/Sprite_Table.h"
#include "common/Test_DataImageSupport.h"
#include "render/GR_TPage.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Chunks.h"

namespace assetstest {

// A data image of a header (newer format when asked), the sprites, `pages` page entries that
// the sprites' frames name by their labels, the texture pages when there are any, and strings.
struct SpriteImage {
    bool newerFormat = false;
    std::vector<std::optional<qxwriter::SpriteInfo>> sprites;
    std::vector<qxwriter::TexturePageInfo> pages;
    std::vector<qxwriter::TextureInfo> textures;
};

// The labels of `count` page entries for the sprites' frames, made before the sprites are.
inline std::vector<qxwriter::Label> PageLabels(qxwriter::ImageWriter& w, SpriteImage& image, size_t count) {
    std::vector<qxwriter::Label> labels;
    for (size_t i = 0; i < count; ++i) {
        labels.push_back(w.NewLabel());
        qxwriter::TexturePageInfo page;
        page.sourceX = int16_t(i * 10);
        page.sourceWidth = page.sourceHeight = 8;
        page.targetX = 1;
        page.targetY = 2;
        page.label = labels.back();
        image.pages.push_back(page);
    }
    return labels;
}

inline std::vector<uint8_t> BuildSpriteImage(qxwriter::ImageWriter& w, const SpriteImage& image) {
    qxwriter::HeaderInfo header = qxtest::GameLikeHeader();
    header.majorVersion = image.newerFormat ? 2 : 1;
    qxwriter::AddHeaderChunk(w, header);
    qxwriter::AddSpriteChunk(w, image.sprites, image.newerFormat);
    qxwriter::AddTexturePageChunk(w, image.pages);
    if (!image.textures.empty()) qxwriter::AddTextureChunk(w, image.textures);
    w.AddStringChunk();
    return w.Build();
}

// A loader with only the sprite reader among the owners; the table and the page entries that its
// sprites registered are emptied around each test.
class SpriteImageTest : public qxtest::DataImageTest {
protected:
    void SetUp() override {
        DataImageTest::SetUp();
        Sprite_UnloadAll();
        GR_TPE_ResetState();
        Sprite_RegisterChunkReader();
    }
    void TearDown() override {
        Sprite_UnloadAll();
        GR_TPE_ResetState();
        DataImageTest::TearDown();
    }
};

// A sprite of `width` x `height` frames whose masks are `masks` (one byte a pixel), from run-length
// data as vector sprites get theirs.
inline std::unique_ptr<CSprite> MaskedSprite(int32_t width, int32_t height, int32_t frames,
                                             const std::vector<std::vector<uint8_t>>& masks) {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_width = width;
    sprite->m_height = height;
    sprite->m_numb = frames;
    sprite->m_bboxRight = width - 1;
    sprite->m_bboxBottom = height - 1;
    std::vector<std::vector<uint8_t>> runs;
    for (const std::vector<uint8_t>& mask : masks) {
        runs.emplace_back();
        for (uint8_t pixel : mask) runs.back().push_back(pixel ? 0x80 : 0x00);
    }
    sprite->SetVectorMasks(runs);
    return sprite;
}

// A mask from rows of '#' (solid) and '.'.
inline std::vector<uint8_t> MaskOf(const std::vector<std::string>& rows) {
    std::vector<uint8_t> mask;
    for (const std::string& row : rows)
        for (char c : row) mask.push_back(c == '#');
    return mask;
}

}  // namespace assetstest
