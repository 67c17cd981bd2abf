// Sprite frames told apart by where they lie: one white page of 8 x 8 frames side by side, frame i
// the i-th part of it, so the texture coordinates a draw sends name the frame it drew.
#pragma once
#include <cstdint>
#include <vector>

#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace assettest {

// The page entries of `frames` frames on a new page (32 x 8 for four).
inline std::vector<int32_t> FramePageEntries(int32_t frames) {
    const std::vector<uint32_t> pixels(size_t(8 * frames) * 8, 0xFFFFFFFF);
    const int32_t page = GR_Texture_Create(8 * frames, 8, pixels.data(), uint32_t(pixels.size() * 4));
    std::vector<int32_t> entries;
    for (int32_t i = 0; i < frames; ++i) {
        TexturePageEntry e;
        e.x = int16_t(8 * i), e.width = e.height = e.cropWidth = e.cropHeight = 8;
        e.untrimmedWidth = e.untrimmedHeight = 8;
        e.page = int16_t(page);
        entries.push_back(GR_TPE_Add(e));
    }
    return entries;
}

}  // namespace assettest
