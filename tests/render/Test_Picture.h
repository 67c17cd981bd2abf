// A picture whose texels all differ, and the check of where its texels land on the screen: a
// texel taken from a neighbour, or (with linear filtering) a blend of neighbours, shows.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rendertest {

// Texel (i, j) of the 8 x 8 picture.
inline uint32_t Texel(int32_t i, int32_t j) {
    return 0xFF000080u | uint32_t(0x10 + 0x20 * i) << 16 | uint32_t(0x10 + 0x20 * j) << 8;
}

inline std::vector<uint32_t> Picture() {
    std::vector<uint32_t> p;
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i) p.push_back(Texel(i, j));
    return p;
}

// What a pixel should show; nullopt where the background should remain.
using Expected = std::function<std::optional<uint32_t>(int32_t x, int32_t y)>;

// The picture placed at (x0, y0) with each texel w x h pixels: `columns` x `rows` texels of it
// from texel (i0, j0).
inline Expected Placed(int32_t x0, int32_t y0, int32_t columns, int32_t rows, int32_t w = 1, int32_t h = 1,
                       int32_t i0 = 0, int32_t j0 = 0) {
    return [=](int32_t x, int32_t y) -> std::optional<uint32_t> {
        if (x < x0 || y < y0 || x >= x0 + columns * w || y >= y0 + rows * h) return std::nullopt;
        return Texel(i0 + (x - x0) / w, j0 + (y - y0) / h);
    };
}

// The picture turned a quarter counter-clockwise about (x0, y0): texel (i, j) on pixel
// (x0 + j, y0 - 1 - i).
inline Expected QuarterTurned(int32_t x0, int32_t y0) {
    return [=](int32_t x, int32_t y) -> std::optional<uint32_t> {
        if (x < x0 || x >= x0 + 8 || y < y0 - 8 || y >= y0) return std::nullopt;
        return Texel(y0 - 1 - y, x - x0);
    };
}

// The picture repeated over the whole screen from (x0, y0).
inline Expected Tiled(int32_t x0, int32_t y0) {
    return [=](int32_t x, int32_t y) -> std::optional<uint32_t> {
        return Texel(((x - x0) % 8 + 8) % 8, ((y - y0) % 8 + 8) % 8);
    };
}

// Every pixel of a size x size screen as expected, `background` elsewhere; the first few
// differences are reported.
inline void ExpectScreen(const std::vector<uint32_t>& screen, int32_t size, const Expected& expected,
                         uint32_t background) {
    ASSERT_EQ(screen.size(), size_t(size * size));
    int32_t wrong = 0;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const uint32_t want = expected(x, y).value_or(background), got = screen[size_t(y * size + x)];
            if (got != want && ++wrong <= 4)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of " << want;
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace rendertest
