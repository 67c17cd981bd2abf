/*
 * Converts script colours to and from HSV bytes, blends two colours channel by channel, and
 * repacks colours between byte orders. The three public merges share one template and differ only
 * in the precision of their weights and products. Results of the HSV and merge arithmetic pass
 * through HeldByte, so a value out of range is held at 0 or 255 instead of disturbing another
 * channel.
 */
#include "render/GR_Colour.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t Channel(uint32_t colour, int32_t shift) { return uint8_t(colour >> shift); }

// A whole number held to a byte; NaN counts as 0.
uint8_t HeldByte(double x) {
    // Written as a negated comparison because NaN fails every comparison and so lands here too.
    if (!(x >= 0.0)) return 0;
    return x > 255.0 ? 255 : uint8_t(x);
}

// trunc(scaled + 0.5) held to a byte.
uint8_t RoundedByte(float scaled) { return HeldByte(double(scaled + 0.5f)); }

// The caller passes rest ready-made, so it decides in which precision 1 - amount is taken.
template <class Real>
uint32_t Merge(uint32_t c1, uint32_t c2, Real rest, Real amount) {
    uint32_t merged = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const Real mixed = Real(Channel(c1, shift)) * rest + Real(Channel(c2, shift)) * amount;
        // Halves go to the even number: 255 and 0 at 0.5 give 127.5, stored as 128.
        merged |= uint32_t(HeldByte(std::nearbyint(double(mixed)))) << shift;
    }
    return merged;
}

}  // namespace

GR_HSV GR_ColourGetHSV(uint32_t colour) {
    const float r = float(Channel(colour, 0)) / 255.0f;
    const float g = float(Channel(colour, 8)) / 255.0f;
    const float b = float(Channel(colour, 16)) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float s = max != 0.0f ? (max - min) / max : 0.0f;
    float h = 0.0f;
    // Greys skip this, as max - min is 0 there and would be the divisor; their hue is 0.
    if (s != 0.0f) {
        const float d = max - min;
        if (r == max)
            h = 60.0f * (g - b) / d;
        else if (g != max)
            h = 60.0f * (r - g) / d + 240.0f;
        else
            h = 60.0f * (b - r) / d + 120.0f;
        // Magenta gives 60 x (0 - 1) = -60, which becomes 300 degrees and is stored as 213.
        if (h < 0.0f) h += 360.0f;
    }
    return {RoundedByte(h * 255.0f / 360.0f), RoundedByte(s * 255.0f), RoundedByte(max * 255.0f)};
}

// No conversion to a colour happens; values wrap rather than clamp, so 256 becomes 0.
GR_HSV GR_HSVToColour(int32_t h, int32_t s, int32_t v) { return {uint8_t(h), uint8_t(s), uint8_t(v)}; }

uint32_t GR_MakeColourHSV(GR_HSV hsv) {
    const float s = float(hsv.s) / 255.0f;
    const float v = float(hsv.v) / 255.0f;
    float r = v, g = v, b = v;
    if (s != 0.0f) {
        float h = float(hsv.h) * 360.0f / 255.0f;
        // 360 degrees is the same red as 0 and would otherwise fall in a seventh sector.
        if (h == 360.0f) h = 0.0f;
        h /= 60.0f;
        // A hue byte of 170 is 240 degrees, sector 4 with f = 0; at full s and v that row gives 0,
        // 0, 1, the colour 0xFF0000.
        const int32_t sector = int32_t(h);
        const float f = h - float(sector);
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - f * s);
        const float t = v * (1.0f - (1.0f - f) * s);
        const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
        const float* rgb = table[std::clamp(sector, 0, 5)];
        r = rgb[0];
        g = rgb[1];
        b = rgb[2];
    }
    return uint32_t(RoundedByte(b * 255.0f)) << 16 | uint32_t(RoundedByte(g * 255.0f)) << 8 | RoundedByte(r * 255.0f);
}

uint32_t GR_MergeColour(uint32_t c1, uint32_t c2, float amount) {
    return Merge<double>(c1, c2, double(1.0f - amount), double(amount));
}
uint32_t GR_LerpColour(uint32_t c1, uint32_t c2, float amount) { return Merge<float>(c1, c2, 1.0f - amount, amount); }
uint32_t GR_MergeColourReal(uint32_t c1, uint32_t c2, double amount) {
    return Merge<double>(c1, c2, 1.0 - amount, amount);
}

uint8_t GR_ColourToByte(float x) {
    if (x > 1.0f) return 255;
    if (x < 0.0f) return 0;
    // Truncates, so 0.5 gives 127 where RoundedByte would give 128.
    return uint8_t(x * 255.0f);
}

// Red and blue change places: 0x0000FF with alpha 0x80 becomes 0x80FF0000.
uint32_t GR_ColourWithAlpha(uint32_t colour, uint8_t alpha) {
    return uint32_t(alpha) << 24 | uint32_t(Channel(colour, 0)) << 16 | uint32_t(Channel(colour, 8)) << 8 |
           Channel(colour, 16);
}

uint32_t GR_ColourSetAlphaByte(uint32_t packed, uint8_t alpha) { return uint32_t(alpha) << 24 | (packed & 0xFFFFFFu); }

GR_ByteTriple GR_PackBytesReversed(int32_t a, int32_t b, int32_t c) { return {uint8_t(c), uint8_t(b), uint8_t(a)}; }

// After GR_PackBytesReversed, the values 0x11, 0x22, 0x33 come out as 0x332211.
uint32_t GR_BytesToColour(GR_ByteTriple bytes) {
    return uint32_t(bytes.b0) << 16 | uint32_t(bytes.b1) << 8 | bytes.b2;
}

void GR_Vec3_NormaliseInPlace(float v[3]) {
    const float sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A zero vector has no direction; it stays as it is rather than turning into NaNs.
    if (sum == 0.0f) return;
    // For {3, 0, 4} the sum is 25 and the scale 0.2, giving {0.6, 0, 0.8}.
    const float scale = 1.0f / std::sqrt(sum);
    for (int32_t i = 0; i < 3; ++i) v[i] *= scale;
}
