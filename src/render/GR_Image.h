// Image decoding and encoding: PNG (libpng), JPEG (libjpeg) and GIF (giflib) bytes in memory
// become plain 32-bit pixels, and 32-bit images are written out as PNG files.
//
// Decoded pixels are 0xAARRGGBB words (bytes blue, green, red, alpha), rows top to bottom without
// padding: the layout of an A8R8G8B8 texture and of CBitmap32. Every decode owns its result, so
// one decode never hands back another's picture. Whatever the bytes hold, a decode either
// succeeds or answers an empty result: library errors end that decode only. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct GR_DecodedImage {
    std::vector<uint32_t> pixels;
    int32_t width = -1, height = -1;  // -1 x -1 when the decode failed
    explicit operator bool() const { return !pixels.empty(); }
};

// No decoder makes a picture of more pixels than the largest texture holds (8192 x 8192); bigger
// ones are refused before anything is allocated for them.
inline constexpr int64_t GR_IMAGE_MAX_PIXELS = int64_t(8192) * 8192;

// Gray, palette, low-bit and 16-bit images are all brought to 8-bit BGRA; images without alpha
// are opaque, and a palette's transparency chunk becomes alpha. A failure logs "Not a PNG" (bad
// signature) and "ReadPNG :: a PNG error occured".
GR_DecodedImage GR_PNG_Load(const uint8_t* bytes, uint32_t size);
// The size from the header alone, divided by the texture global scale when `scaled`; false with
// -1 x -1 (and the same console lines) when the header cannot be read.
bool GR_PNG_GetSize(const uint8_t* bytes, uint32_t size, bool scaled, int32_t& width, int32_t& height);
// How many of the `bound` bytes the PNG takes, up to and including its IEND chunk; 0 when no
// complete PNG starts there.
uint32_t GR_PNG_DataLength(const uint8_t* bytes, uint32_t bound);

// 1 component v gives 0xFFvvvvvv, 3 give opaque red, green, blue, 4 give c0..c2 as red, green,
// blue and c3 as alpha. Data that ends before the end marker fails.
GR_DecodedImage ImageDecode_JPEG(const uint8_t* bytes, uint32_t size);
// The first image on the logical screen: placed at its own position, clipped to the screen, and
// the rest of the screen transparent black. Colours come from the image's own colour map, else
// the global one (none at all fails); the graphic-control block's transparent index, and any
// index past the map, give alpha 0.
GR_DecodedImage ImageDecode_GIF(const uint8_t* bytes, uint32_t size);

// Receives the encoded bytes in order; false stops the encoding.
using GR_PNG_Sink = bool (*)(void* context, const uint8_t* bytes, size_t size);
// An 8-bit RGBA PNG of `rgba` (bytes red, green, blue, alpha per pixel, rows top to bottom).
// Failures log "[write_png_file] ..." lines naming the step.
bool GR_PNG_Encode(const uint8_t* rgba, int32_t width, int32_t height, GR_PNG_Sink sink, void* context);
// The same into the save area under a script-level name, through the file layer; false without a
// message when the file cannot be opened.
bool write_png_file(const char* name, const uint8_t* rgba, int32_t width, int32_t height);
