// The colour helpers the drawing code shares: HSV conversion, merging, and the packings between
// script colours (0xBBGGRR) and vertex colours (0xAARRGGBB). HSV triples are bytes 0..255 each;
// a hue of 255 stands for 360 degrees.
#pragma once
#include <cstdint>

struct GR_HSV {
    uint8_t h = 0, s = 0, v = 0;
};

struct GR_ByteTriple {
    uint8_t b0 = 0, b1 = 0, b2 = 0;
};

GR_HSV GR_ColourGetHSV(uint32_t colour);
// The low byte of each.
GR_HSV GR_HSVToColour(int32_t h, int32_t s, int32_t v);
// A 0xBBGGRR colour.
uint32_t GR_MakeColourHSV(GR_HSV hsv);
// Per channel c1 x (1 - amount) + c2 x amount rounded to nearest even; merge_colour takes the
// products in double, the health bar (GR_LerpColour) in float. Channels are held to 0..255, so an
// amount outside 0..1 never spills into the neighbouring channel.
uint32_t GR_MergeColour(uint32_t c1, uint32_t c2, float amount);
uint32_t GR_LerpColour(uint32_t c1, uint32_t c2, float amount);
// The same wholly in double (gradients).
uint32_t GR_MergeColourReal(uint32_t c1, uint32_t c2, double amount);
// 0..1 to a byte: above 1 is 255, below 0 is 0, else truncated x x 255.
uint8_t GR_ColourToByte(float x);
// A 0xBBGGRR colour and an alpha byte as a vertex colour 0xAARRGGBB.
uint32_t GR_ColourWithAlpha(uint32_t colour, uint8_t alpha);
// The alpha byte over the low 24 bits, in whatever order they are.
uint32_t GR_ColourSetAlphaByte(uint32_t packed, uint8_t alpha);
// {c, b, a} from (a, b, c): a colour's bytes in the other order.
GR_ByteTriple GR_PackBytesReversed(int32_t a, int32_t b, int32_t c);
uint32_t GR_BytesToColour(GR_ByteTriple bytes);
// Scaled to length 1 in float arithmetic.
void GR_Vec3_NormaliseInPlace(float v[3]);
