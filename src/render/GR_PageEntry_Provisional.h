// PROVISIONAL until the texture-page entries land: their record as the data image holds it.
#pragma once
#include <cstdint>

struct TexturePageEntry {
    int16_t x, y, width, height;
    int16_t xOffset, yOffset;
    int16_t cropWidth, cropHeight;
    int16_t untrimmedWidth, untrimmedHeight;
    int16_t page;
};
static_assert(sizeof(TexturePageEntry) == 22);
