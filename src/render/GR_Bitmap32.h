// CBitmap32: a plain 32-bit image (0xAARRGGBB words, rows top to bottom, no padding) that sprites
// and backgrounds made at run time own and make their textures from. Refused constructions give
// an invalid bitmap (no pixels, 0 x 0), on which every operation does nothing. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TBitmap;

class CBitmap32 {
public:
    struct Pixels {
        int32_t byteSize;
        const uint32_t* pixels;
    };

    CBitmap32() = default;  // invalid

    static CBitmap32 CreateCopy(const CBitmap32& other) { return other; }
    // Valid when the other is and the rectangle lies inside it.
    static CBitmap32 CreateSubRect(const CBitmap32& other, int32_t x, int32_t y, int32_t width, int32_t height);
    // Sizes below 1 become 1; every pixel the opaque colour (0xBBGGRR).
    static CBitmap32 CreateFilled(int32_t width, int32_t height, uint32_t colour);
    // From a 24- or 32-bit bitmap (bytes blue, green, red), alpha 255; then the background
    // removal and, with it, the smoothing. A bitmap without pixels gives an invalid one.
    static CBitmap32 CreateOpaque(const TBitmap& bitmap, bool removeBack, bool smooth);
    // From a 32-bit bitmap with its alpha; then removal and smoothing.
    static CBitmap32 CreateFrom32Bit(const TBitmap& bitmap, bool removeBack, bool smooth);
    static CBitmap32 CreateFromTBitmap(const TBitmap& bitmap, bool removeBack, bool smooth);
    static CBitmap32 CreateFromTBitmapAlpha(const TBitmap& bitmap, bool removeBack, bool smooth, bool keepAlpha);
    // Kinds 0 horizontal, 1 vertical, 2 rectangle, 3 ellipse, 4 double horizontal, 5 double
    // vertical; any other kind is black. Colours are 0xBBGGRR; the result is opaque.
    static CBitmap32 CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind);

    void Assign(const CBitmap32& other) { *this = other; }
    // Over the common area: alpha = min(own alpha, the other's (red + green + blue) / 3).
    void SetAlphaFromBrightness(const CBitmap32& other);
    // Nearest neighbour.
    void Resize(int32_t width, int32_t height);
    // {left, top, right, bottom} of the pixels with alpha above 0; an image without any answers
    // {width - 1, height - 1, 0, 0}; an invalid or empty one {0, 0, 0, 0}.
    std::array<int32_t, 4> GetOpaqueBounds() const;
    // A 32-bit bitmap of bytes red, green, blue, alpha (for PNG writing); null when invalid.
    std::unique_ptr<TBitmap> ToTBitmap() const;

    bool IsValid() const { return m_valid; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    Pixels GetPixels() const { return {m_width * m_height * 4, m_pixels.data()}; }
    uint32_t* GetPixelData() { return m_pixels.data(); }

private:
    CBitmap32(int32_t width, int32_t height, uint32_t fill);
    uint32_t& At(int32_t x, int32_t y) { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint32_t At(int32_t x, int32_t y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    void RemoveBackground(bool smooth);
    void BleedColours();
    void Smooth();

    bool m_valid = false;
    int32_t m_width = 0, m_height = 0;
    std::vector<uint32_t> m_pixels;
};
