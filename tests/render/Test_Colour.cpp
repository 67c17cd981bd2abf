// The colour helpers: HSV both ways, merging, and the byte orders.
#include <gtest/gtest.h>

#include <cmath>

#include "render/GR_Colour.h"

namespace {

TEST(Colour, HsvBothWays) {
    struct Case {
        uint32_t colour;
        GR_HSV hsv;
    };
    // Hue, like the other two channels, is a byte over the full circle, so degrees are scaled by
    // 255 / 360: green at 120 gives 85 and blue at 240 gives 170. Red sits in the low byte of a
    // colour.
    const Case cases[] = {
        {0x0000FF, {0, 255, 255}},    // red
        {0x00FF00, {85, 255, 255}},   // green
        {0xFF0000, {170, 255, 255}},  // blue
        {0x808080, {0, 0, 128}},      // a gray has no hue and no saturation
        {0x000000, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const GR_HSV hsv = GR_ColourGetHSV(c.colour);
        EXPECT_EQ(hsv.h, c.hsv.h) << std::hex << c.colour;
        EXPECT_EQ(hsv.s, c.hsv.s) << std::hex << c.colour;
        EXPECT_EQ(hsv.v, c.hsv.v) << std::hex << c.colour;
        EXPECT_EQ(GR_MakeColourHSV(c.hsv), c.colour) << std::hex << c.colour;
    }
    EXPECT_EQ(GR_ColourGetHSV(0xFF00FF).h, 213);  // magenta: -60 degrees is 300, 212.5 rounds up
    EXPECT_EQ(GR_MakeColourHSV({255, 255, 255}), 0x0000FFu);  // 360 degrees is red again
    // Out-of-range arguments are cut to their low byte, not clamped: 0x155 becomes 0x55, and -1
    // becomes 0xFF where a clamp would give 0.
    const GR_HSV low = GR_HSVToColour(0x155, -1, 0x1FF);
    EXPECT_EQ(low.h, 0x55);
    EXPECT_EQ(low.s, 0xFF);
    EXPECT_EQ(low.v, 0xFF);
}

TEST(Colour, MergingRoundsToEvenAndKeepsChannelsApart) {
    EXPECT_EQ(GR_MergeColour(0x000000, 0xFFFFFF, 0.5f), 0x808080u);  // 127.5 to 128
    // Red goes from 255 to 0 by a quarter, 191.25, kept as 0xBF; blue rises to 63.75, rounded to
    // 0x40.
    EXPECT_EQ(GR_MergeColour(0x0000FF, 0xFF0000, 0.25f), 0x4000BFu);
    EXPECT_EQ(GR_LerpColour(0x0000FF, 0xFF0000, 0.25f), 0x4000BFu);
    EXPECT_EQ(GR_MergeColour(0x102030, 0x405060, 0.0f), 0x102030u);
    EXPECT_EQ(GR_MergeColour(0x102030, 0x405060, 1.0f), 0x405060u);
    // Amounts outside 0..1 hold each channel to its byte.
    EXPECT_EQ(GR_MergeColour(0x000000, 0xFFFFFF, 2.0f), 0xFFFFFFu);
    EXPECT_EQ(GR_MergeColour(0xFFFFFF, 0x000000, 2.0f), 0x000000u);
    EXPECT_EQ(GR_MergeColour(0xFFFFFF, 0x000000, std::nanf("")), 0x000000u);
}

TEST(Colour, BytesAndPackings) {
    EXPECT_EQ(GR_ColourToByte(1.5f), 255);
    EXPECT_EQ(GR_ColourToByte(-0.1f), 0);
    // This conversion truncates 127.5, whereas merging rounds it to 128.
    EXPECT_EQ(GR_ColourToByte(0.5f), 127);
    // Adding an alpha also swaps red and blue; setting the alpha byte keeps the order of the other
    // three.
    EXPECT_EQ(GR_ColourWithAlpha(0x112233, 0x80), 0x80332211u);
    EXPECT_EQ(GR_ColourSetAlphaByte(0x12345678, 0xAB), 0xAB345678u);
    const GR_ByteTriple reversed = GR_PackBytesReversed(1, 2, 3);
    EXPECT_EQ(reversed.b0, 3);
    EXPECT_EQ(reversed.b2, 1);
    EXPECT_EQ(GR_BytesToColour({1, 2, 3}), 0x010203u);

    float v[3] = {3, 4, 0};
    GR_Vec3_NormaliseInPlace(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[1], 0.8f);
    // A zero vector has no length to divide by and must stay zero, not turn into NaN.
    float zero[3] = {0, 0, 0};
    GR_Vec3_NormaliseInPlace(zero);
    EXPECT_EQ(zero[0], 0.0f);
}

}  // namespace
