/*
 * Builds 32-bit images from solid colours, gradients, parts of other images and TBitmap pixels,
 * edits them and hands them back as TBitmaps for PNG writing. The static makers check the size or
 * the source before allocating pixels and answer an invalid bitmap when they refuse. Those that
 * read a TBitmap can then run RemoveBackground, which clears the key colour, bleeds visible
 * colours into the cleared pixels and, if asked, softens the edges. For gradients, GradientAt
 * turns a position into a fraction and the colour merge blends the two script colours by it.
 */
#include "render/GR_Bitmap32.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "render/GR_Bitmap.h"
#include "render/GR_Colour.h"
#include "render/GR_Image.h"

namespace {

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }
constexpr uint32_t kColourMask = 0x00FFFFFFu;
constexpr uint32_t kSmoothStep = 32;

// A script colour 0xBBGGRR as an opaque pixel.
uint32_t OpaquePixel(uint32_t colour) { return 0xFF000000u | (GR_ColourWithAlpha(colour, 0) & kColourMask); }

// The product is taken in 64 bits, since 65536 x 65536 does not fit in an int32_t. A width or
// height of 0 passes, so callers that need at least one pixel see to that themselves.
bool SizeAllowed(int32_t width, int32_t height) {
    return width >= 0 && height >= 0 && int64_t(width) * height <= GR_IMAGE_MAX_PIXELS;
}

// t of a gradient: d / divisor, 0 for a divisor of 0.
double Fraction(int32_t d, int32_t divisor) { return divisor > 0 ? double(d) / double(divisor) : 0.0; }

// Inside the i-th ellipse of an ellipse gradient (and its box).
bool InRing(int32_t x, int32_t y, int32_t w, int32_t h, int32_t i) {
    if (x < i || x >= w - i || y < i || y >= h - i) return false;
    const double dx = double(x) - double(w) / 2.0, dy = double(y) - double(h) / 2.0;
    // LastRing asks only for rings below min(w, h) / 2, so w - 2 * i and h - 2 * i are at least 2
    // and neither division meets a zero.
    const double a = double(w - 2 * i) / 2.0, b = double(h - 2 * i) / 2.0;
    return dx * dx / (a * a) + dy * dy / (b * b) <= 1.0;
}

// The last ring that paints a pixel, or -1: the rings nest, so the ones holding a pixel are a
// run from 0 and a binary search finds where it ends.
int32_t LastRing(int32_t x, int32_t y, int32_t w, int32_t h, int32_t rings) {
    if (rings <= 0 || !InRing(x, y, w, h, 0)) return -1;
    int32_t inside = 0, outside = rings;
    // The ring at inside holds the pixel, the one at outside does not or is past the last. For
    // pixel (4, 4) of an 8 x 8 image with 4 rings, rings 2 and 3 are tried, both hold it, and 3
    // comes back, giving a t of 3 / 4.
    while (outside - inside > 1) {
        const int32_t middle = inside + (outside - inside) / 2;
        (InRing(x, y, w, h, middle) ? inside : outside) = middle;
    }
    return inside;
}

// The gradient's t at (x, y), or -1 where the colour stays the first one (ellipse outside).
double GradientAt(int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t g = std::min(w, h) / 2;
    switch (kind) {
        // x stops at w - 1, so t stays below 1: a width of 4 gives 0, 0.25, 0.5 and 0.75.
        case 0: return Fraction(x, w);
        case 1: return Fraction(y, h);
        // The distance to the nearest edge over half the shorter side: the centre of a 5 x 5 image
        // reaches 2 / 2, the middle of a 4 x 4 one only 1 / 2.
        case 2: return Fraction(std::min({x, w - 1 - x, y, h - 1 - y}), g);
        case 3: {
            const int32_t ring = LastRing(x, y, w, h, g);
            // A pixel outside the ellipse gets 0 and so the first colour. Only an unknown kind
            // answers -1.
            return ring < 0 ? 0.0 : Fraction(ring, g);
        }
        case 4: return Fraction(std::min(x, w - 1 - x), w / 2);
        case 5: return Fraction(std::min(y, h - 1 - y), h / 2);
        default: return -1.0;
    }
}

}  // namespace

// Nothing is checked here: a negative size would become a huge size_t, so the makers test the
// range first.
CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t fill)
    : m_valid(true), m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), fill) {}

CBitmap32 CBitmap32::CreateSubRect(const CBitmap32& other, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The sums are taken in 64 bits so that a large x plus width cannot overflow and pass the
    // test.
    if (!other.m_valid || x < 0 || y < 0 || width < 0 || height < 0 || int64_t(x) + width > other.m_width ||
        int64_t(y) + height > other.m_height)
        return {};
    CBitmap32 part(width, height, 0);
    for (int32_t row = 0; row < height; ++row)
        std::copy_n(&other.m_pixels[size_t(y + row) * size_t(other.m_width) + size_t(x)], width,
                    &part.m_pixels[size_t(row) * size_t(width)]);
    return part;
}

CBitmap32 CBitmap32::CreateFilled(int32_t width, int32_t height, uint32_t colour) {
    // Raised before the size check, so 0 x 5 gives a 1 x 5 image rather than an invalid one.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!SizeAllowed(width, height)) return {};
    return CBitmap32(width, height, OpaquePixel(colour));
}

CBitmap32 CBitmap32::CreateOpaque(const TBitmap& bitmap, bool removeBack, bool smooth) {
    const int32_t type = bitmap.GetPixelType();
    if ((type != BITMAP_24BIT && type != BITMAP_32BIT) || bitmap.GetBlock().empty() ||
        !SizeAllowed(bitmap.GetWidth(), bitmap.GetHeight()))
        return {};
    const int32_t bytes = type == BITMAP_24BIT ? 3 : 4;
    CBitmap32 result(bitmap.GetWidth(), bitmap.GetHeight(), 0);
    for (int32_t y = 0; y < result.m_height; ++y) {
        const uint8_t* row = bitmap.Row(y);
        // One missing row gives up the whole image, so a half-filled bitmap is not returned.
        if (!row) return {};
        for (int32_t x = 0; x < result.m_width; ++x) {
            const uint8_t* p = row + size_t(x) * size_t(bytes);
            // Bytes 33 22 11 (hex) become 0xFF112233; the fourth byte of a 32-bit pixel is
            // ignored.
            result.At(x, y) = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    if (removeBack) result.RemoveBackground(smooth);
    return result;
}

CBitmap32 CBitmap32::CreateFrom32Bit(const TBitmap& bitmap, bool removeBack, bool smooth) {
    if (bitmap.GetPixelType() != BITMAP_32BIT || bitmap.GetBlock().empty() ||
        !SizeAllowed(bitmap.GetWidth(), bitmap.GetHeight()))
        return {};
    CBitmap32 result(bitmap.GetWidth(), bitmap.GetHeight(), 0);
    for (int32_t y = 0; y < result.m_height; ++y) {
        const uint8_t* row = bitmap.Row(y);
        if (!row) return {};
        // A raw copy is enough because the bytes blue, green, red, alpha form the word 0xAARRGGBB
        // on a little-endian machine.
        std::memcpy(&result.m_pixels[size_t(y) * size_t(result.m_width)], row, size_t(result.m_width) * 4);
    }
    if (removeBack) result.RemoveBackground(smooth);
    return result;
}

// Other pixel types have no conversion, so they come out invalid from CreateOpaque as well.
CBitmap32 CBitmap32::CreateFromTBitmap(const TBitmap& bitmap, bool removeBack, bool smooth) {
    return CreateOpaque(bitmap, removeBack, smooth);
}

CBitmap32 CBitmap32::CreateFromTBitmapAlpha(const TBitmap& bitmap, bool removeBack, bool smooth, bool keepAlpha) {
    // With keepAlpha a 24-bit bitmap comes out invalid, as CreateFrom32Bit takes 32-bit ones only.
    return keepAlpha ? CreateFrom32Bit(bitmap, removeBack, smooth) : CreateFromTBitmap(bitmap, removeBack, smooth);
}

CBitmap32 CBitmap32::CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind) {
    if (width < 1 || height < 1) return CBitmap32(1, 1, 0xFF000000u);
    if (!SizeAllowed(width, height)) return {};
    CBitmap32 result(width, height, 0xFF000000u);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double t = GradientAt(kind, x, y, width, height);
            // A negative t leaves the opaque black the image was filled with.
            if (t >= 0.0) result.At(x, y) = OpaquePixel(GR_MergeColourReal(colour1, colour2, t));
        }
    return result;
}

void CBitmap32::SetAlphaFromBrightness(const CBitmap32& other) {
    if (!m_valid || !other.m_valid) return;
    const int32_t w = std::min(m_width, other.m_width), h = std::min(m_height, other.m_height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t source = other.At(x, y);
            // The source's own alpha plays no part. A source of 0xFF8000 gives (255 + 128 + 0) / 3
            // = 127, so an alpha of 255 drops to 127 while one of 100 stays.
            const uint32_t brightness = ((source >> 16 & 0xFF) + (source >> 8 & 0xFF) + (source & 0xFF)) / 3;
            uint32_t& p = At(x, y);
            p = std::min(Alpha(p), brightness) << 24 | (p & kColourMask);
        }
}

void CBitmap32::Resize(int32_t width, int32_t height) {
    if (!m_valid || width < 1 || height < 1 || (width == m_width && height == m_height) ||
        !SizeAllowed(width, height))
        return;
    // A separate image, because the old grid is still being read. Going from 4 columns to 2 picks
    // columns 0 and 2; from 2 to 4 it picks 0, 0, 1, 1.
    CBitmap32 resized(width, height, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            resized.At(x, y) = At(int32_t(int64_t(x) * m_width / width), int32_t(int64_t(y) * m_height / height));
    *this = std::move(resized);
}

std::array<int32_t, 4> CBitmap32::GetOpaqueBounds() const {
    if (!m_valid || m_width == 0 || m_height == 0) return {0, 0, 0, 0};
    // The box starts inside out, so the first visible pixel sets all four sides. Right and bottom
    // are inclusive: a lone pixel at (2, 3) gives {2, 3, 2, 3}.
    std::array<int32_t, 4> box = {m_width - 1, m_height - 1, 0, 0};
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
            if (Alpha(At(x, y)) > 0) {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
    return box;
}

std::unique_ptr<TBitmap> CBitmap32::ToTBitmap() const {
    if (!m_valid) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelType(BITMAP_32BIT);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    uint8_t* base = bitmap->Lock(0, row, stride);
    // Without a base nothing is written. The index runs straight through the rows, which relies on
    // a stride of exactly width x 4.
    for (size_t i = 0; base && i < m_pixels.size(); ++i) {
        const uint32_t p = m_pixels[i];
        // 0xFF112233 is stored as 11 22 33 FF; reading that back through CreateFrom32Bit would
        // swap red and blue.
        const uint8_t rgba[4] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
        std::memcpy(base + i * 4, rgba, 4);
    }
    bitmap->Unlock();
    return bitmap;
}

// The bottom-left pixel's colour is the background: every pixel of that colour turns transparent.
void CBitmap32::RemoveBackground(bool smooth) {
    if (m_width == 0 || m_height == 0) return;
    // Alpha is left out of the key, and matching pixels are cleared wherever they lie, not just
    // where they join the corner.
    const uint32_t key = At(0, m_height - 1) & kColourMask;
    for (uint32_t& p : m_pixels)
        if ((p & kColourMask) == key) p &= kColourMask;
    BleedColours();
    if (smooth) Smooth();
}

// A transparent pixel takes the colour of its first visible neighbour (left, right, above,
// below), so filtering at the edges does not pull in the background colour.
void CBitmap32::BleedColours() {
    const int32_t dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            if (Alpha(At(x, y)) != 0) continue;
            for (int32_t n = 0; n < 4; ++n) {
                const int32_t nx = x + dx[n], ny = y + dy[n];
                if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height || Alpha(At(nx, ny)) == 0) continue;
                // Alpha stays 0, so a filled pixel does not count as visible for the next one:
                // colour spreads by one pixel only.
                At(x, y) = At(nx, ny) & kColourMask;
                break;
            }
        }
}

// Every transparent pixel takes 32 of alpha from each neighbour that has that much.
void CBitmap32::Smooth() {
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            if (Alpha(At(x, y)) != 0) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, m_height - 1); ++ny)
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, m_width - 1); ++nx) {
                    uint32_t& p = At(nx, ny);
                    // The test keeps the subtraction from wrapping the word. An opaque pixel on a
                    // straight edge has three transparent neighbours and ends at 255 - 96 = 159.
                    if (Alpha(p) >= kSmoothStep) p -= kSmoothStep << 24;
                }
        }
}
