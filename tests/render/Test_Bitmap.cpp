// 32-bit bitmaps: bitmap files and their damage, the CBitmap32 constructions, background removal,
// gradients, and the loader over decoded pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Test_ImageFixtures.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Bitmap32.h"

namespace {

using imagefixture::Bytes;

// Tests pass temporary files and read the bitmap afterwards, so the result has to hold its own
// pixels and not point into `file`.
TBitmap LoadBmp(const Bytes& file) { return Bitmap_LoadFile(file.data(), uint32_t(file.size())); }

// Copies the pixels out row after row, so the result outlives a temporary bitmap. byteSize counts
// bytes, hence the division by 4.
std::vector<uint32_t> PixelsOf(const CBitmap32& bitmap) {
    const CBitmap32::Pixels p = bitmap.GetPixels();
    return std::vector<uint32_t>(p.pixels, p.pixels + p.byteSize / 4);
}

// The loader and its image are temporaries that die with the first statement, so the TBitmap is
// copied out of them. Both flags are false, so neither background removal nor smoothing touches
// the pixels, and alpha values come through as given.
CBitmap32 FromPixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    const TBitmap bitmap = *BitmapLoader::Create(pixels.data(), width, height)->GetImage(0);
    return CBitmap32::CreateFrom32Bit(bitmap, false, false);
}

// ---- bitmap files ----

TEST(BitmapFile, RowsComeTopFirstWithoutTheirPadding) {
    // 3 x 2, 24 bits: rows of 9 bytes padded to 12, the bottom row stored first.
    const Bytes rows = {7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0x10, 0x20, 0x30, 0, 0, 0};
    // The loader turns the rows over and drops the three padding bytes, so the stride is 3 * 3 = 9
    // and not 12. Bytes are blue first: 1, 2, 3 become 0xFF030201, the first pixel of the row
    // stored last.
    TBitmap bitmap = LoadBmp(imagefixture::EncodeBmp(3, 2, 24, {}, rows));
    EXPECT_EQ(bitmap.GetPixelType(), BITMAP_24BIT);
    EXPECT_EQ(bitmap.GetStride(), 9);
    const CBitmap32 top = CBitmap32::CreateOpaque(bitmap, false, false);
    EXPECT_EQ(PixelsOf(top), (std::vector<uint32_t>{0xFF030201, 0xFF060504, 0xFF302010, 0xFF090807, 0xFF0C0B0A,
                                                   0xFF0F0E0D}));
    // A negative height says the rows are stored top first.
    bitmap = LoadBmp(imagefixture::EncodeBmp(3, -2, 24, {}, rows));
    EXPECT_EQ(PixelsOf(CBitmap32::CreateOpaque(bitmap, false, false))[0], 0xFF090807u);
}

// Entry i has blue i and red 255 - i, so a result names its index: 200 gives red 0x37 and blue
// 0xC8. The fourth byte of every entry is 0, yet the pixels come out opaque.
TEST(BitmapFile, PaletteImagesBecome32BitAndIndicesPastThePaletteAreBlack) {
    Bytes palette(256 * 4, 0);
    for (int i = 0; i < 256; ++i) {
        palette[size_t(i) * 4] = uint8_t(i);        // blue
        palette[size_t(i) * 4 + 2] = uint8_t(255 - i);  // red
    }
    const Bytes rows = {200, 3, 0, 0};  // one row of two pixels, padded
    TBitmap bitmap = LoadBmp(imagefixture::EncodeBmp(2, 1, 8, palette, rows));
    EXPECT_EQ(bitmap.GetPixelType(), BITMAP_32BIT);
    EXPECT_EQ(PixelsOf(CBitmap32::CreateFrom32Bit(bitmap, false, false)),
              (std::vector<uint32_t>{0xFF3700C8, 0xFFFC0003}));
    // Four colours declared: index 3 is the last one, 200 lies past them.
    palette.resize(16);
    // The pixel bytes are the same as before; only the palette shrinks to 16 bytes, or four
    // entries. The index past it must give opaque black and not read the row data that follows.
    bitmap = LoadBmp(imagefixture::EncodeBmp(2, 1, 8, palette, rows, 4));
    EXPECT_EQ(PixelsOf(CBitmap32::CreateFrom32Bit(bitmap, false, false)),
              (std::vector<uint32_t>{0xFF000000, 0xFFFC0003}));
}

// Each case spoils one header field of a file known to load, so a refusal can come only from that
// field. A refused file yields a bitmap without rows, and the conversion of such a bitmap must be
// invalid too.
TEST(BitmapFile, DamagedFilesLeaveNoPixels) {
    const Bytes rows = {1, 2, 3, 0};
    const Bytes good = imagefixture::EncodeBmp(1, 1, 24, {}, rows);
    ASSERT_NE(LoadBmp(good).Row(0), nullptr);
    // Overwrites `size` bytes at offset `at` with `value`, low byte first.
    struct Damage {
        const char* name;
        size_t at;
        uint32_t value;
        int size;
    };
    const Damage cases[] = {
        {"pixels past the end", 10, 200, 4},   {"pixels inside the header", 10, 20, 4},
        {"no width", 18, 0, 4},                 {"no height", 22, 0, 4},
        {"rows past the end", 22, 50, 4},       {"width past the rows", 18, 5, 4},
        {"a core header", 14, 12, 4},           {"a header past the end", 14, 0x7FFFFFF0, 4},
        {"compressed", 30, 1, 4},               {"seven bits", 28, 7, 2},
        {"far too wide", 18, 0x7FFFFFFF, 4},
    };
    for (const Damage& d : cases) {
        Bytes file = good;
        imagefixture::PutLE(file, d.at, d.value, d.size);
        const TBitmap bitmap = LoadBmp(file);
        EXPECT_EQ(bitmap.Row(0), nullptr) << d.name;
        EXPECT_FALSE(CBitmap32::CreateOpaque(bitmap, false, false).IsValid()) << d.name;
    }
    // Tries every shorter length, from the empty file to one that lacks only its last byte; none
    // may give pixels.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(LoadBmp(Bytes(good.begin(), good.begin() + long(cut))).Row(0), nullptr) << cut;
    Bytes notBmp = good;
    notBmp[0] = 'X';
    EXPECT_EQ(LoadBmp(notBmp).Row(0), nullptr);
}

// ---- CBitmap32 ----

TEST(Bitmap32, FilledSubRectAndResize) {
    // Sizes of 0 are raised to 1, so the result still has one pixel. The colour is 0xBBGGRR, which
    // turns 0x0000FF into opaque red.
    const CBitmap32 filled = CBitmap32::CreateFilled(0, 0, 0x0000FF);
    EXPECT_EQ(filled.GetWidth(), 1);
    EXPECT_EQ(PixelsOf(filled), std::vector<uint32_t>{0xFFFF0000});

    std::vector<uint32_t> counted(16);
    // Each pixel holds its own index, y * 4 + x, so the expected values show where they came from:
    // (1, 2) is 9.
    for (uint32_t i = 0; i < 16; ++i) counted[i] = 0xFF000000u | i;
    CBitmap32 grid = FromPixels(4, 4, counted);
    EXPECT_EQ(PixelsOf(CBitmap32::CreateSubRect(grid, 1, 2, 2, 2)), (std::vector<uint32_t>{0xFF000009, 0xFF00000A,
                                                                                           0xFF00000D, 0xFF00000E}));
    // Column 3 plus width 2 reaches 5 in a grid of 4. A rectangle that does not fit is refused,
    // not cut, as are a negative size and an empty source.
    EXPECT_FALSE(CBitmap32::CreateSubRect(grid, 3, 0, 2, 1).IsValid());
    EXPECT_FALSE(CBitmap32::CreateSubRect(grid, 0, 0, -1, 1).IsValid());
    EXPECT_FALSE(CBitmap32::CreateSubRect(CBitmap32(), 0, 0, 0, 0).IsValid());
    grid.Resize(2, 2);
    // Halving takes pixels 0, 2, 8 and 10 unchanged, every second one of every second row, with no
    // blending.
    EXPECT_EQ(PixelsOf(grid), (std::vector<uint32_t>{0xFF000000, 0xFF000002, 0xFF000008, 0xFF00000A}));
}

TEST(Bitmap32, BackgroundRemovalBleedsColoursAndSmoothsEdges) {
    constexpr uint32_t M = 0xFFFF00FF, G = 0xFF00FF00, W = 0xFFFFFFFF;
    const TBitmap magenta = *BitmapLoader::Create(std::vector<uint32_t>{M, G, M, M, M, G}.data(), 3, 2)->GetImage(0);
    // Removed pixels get alpha 0 and take the colour of a kept neighbour beside, above or below
    // them. The first pixel of the second row touches green only diagonally, so it keeps its
    // magenta; a neighbour that merely received green does not pass it on.
    EXPECT_EQ(PixelsOf(CBitmap32::CreateOpaque(magenta, true, false)),
              (std::vector<uint32_t>{0x0000FF00, G, 0x0000FF00, 0x00FF00FF, 0x0000FF00, G}));
    const TBitmap edge = *BitmapLoader::Create(std::vector<uint32_t>{M, W, W}.data(), 3, 1)->GetImage(0);
    // The white pixel beside the removed one loses 0x20 of its alpha, 0xFF to 0xDF, while the one
    // further away stays opaque.
    EXPECT_EQ(PixelsOf(CBitmap32::CreateOpaque(edge, true, true)),
              (std::vector<uint32_t>{0x00FFFFFF, 0xDFFFFFFF, W}));
    // Smoothing comes only with the removal.
    EXPECT_EQ(PixelsOf(CBitmap32::CreateOpaque(edge, false, true)), (std::vector<uint32_t>{M, W, W}));
}

TEST(Bitmap32, OpaqueBoundsAndAlphaFromBrightness) {
    CBitmap32 clear = FromPixels(10, 10, std::vector<uint32_t>(100, 0x00FFFFFF));
    // The order is left, top, right, bottom. With no opaque pixel the bounds come back inverted,
    // left 9 and right 0, so callers can tell this from a real rectangle; a bitmap without pixels
    // gives zeros instead.
    EXPECT_EQ(clear.GetOpaqueBounds(), (std::array<int32_t, 4>{9, 9, 0, 0}));
    EXPECT_EQ(CBitmap32().GetOpaqueBounds(), (std::array<int32_t, 4>{0, 0, 0, 0}));
    std::vector<uint32_t> dots(100, 0);
    // An alpha of 1 already counts as opaque here. The dots at (2, 3) and (5, 7) are themselves
    // the corners, so right and bottom are inclusive.
    dots[3 * 10 + 2] = dots[7 * 10 + 5] = 0x01000000;
    EXPECT_EQ(FromPixels(10, 10, dots).GetOpaqueBounds(), (std::array<int32_t, 4>{2, 3, 5, 7}));

    CBitmap32 own = FromPixels(2, 1, {0xFF112233, 0x40112233});
    // The source covers only the first pixel, whose alpha becomes 0x60 while its colour stays. The
    // second lies outside the source and keeps 0x40.
    own.SetAlphaFromBrightness(FromPixels(1, 1, {0xFF306090}));
    EXPECT_EQ(PixelsOf(own), (std::vector<uint32_t>{0x60112233, 0x40112233}));
}

TEST(Bitmap32, GradientsOfEveryKind) {
    // The steps of a four-pixel ramp: i * 255 / 4 gives 0, 63.75, 127.5 and 191.25, rounded to
    // 0x00, 0x40, 0x80 and 0xBF. The divisor is the size, not the size less one, so the end colour
    // is not reached.
    constexpr uint32_t B = 0xFF000000, D = 0xFF404040, H = 0xFF808080, L = 0xFFBFBFBF;
    struct Case {
        int32_t width, height, kind;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {4, 1, 0, {B, D, H, L}},  // 63.75 rounds to 64, 127.5 to 128 (even)
        {1, 4, 1, {B, D, H, L}},
        {4, 4, 2, {B, B, B, B, B, H, H, B, B, H, H, B, B, B, B, B}},
        {4, 4, 3, {B, B, B, B, B, B, H, B, B, H, H, B, B, B, B, B}},  // centred on (2, 2)
        {4, 1, 4, {B, H, H, B}},
        {1, 4, 5, {B, H, H, B}},
        {2, 1, 9, {B, B}},
        {0, 5, 0, {B}},
    };
    // Unknown kinds such as 9 fill with the first colour, and a width of 0 gives a single pixel
    // even though the height is 5.
    for (const Case& c : cases) {
        const CBitmap32 g = CBitmap32::CreateGradient(c.width, c.height, 0x000000, 0xFFFFFF, c.kind);
        EXPECT_EQ(PixelsOf(g), c.expected) << "kind " << c.kind;
    }
    // Colours are 0xBBGGRR.
    EXPECT_EQ(PixelsOf(CBitmap32::CreateGradient(1, 1, 0x0000FF, 0, 0)), std::vector<uint32_t>{0xFFFF0000});
}

TEST(Bitmap32, TBitmapsInBothByteOrdersAndTheLoader) {
    const CBitmap32 bitmap = FromPixels(2, 1, {0x80112233, 0xFF445566});
    const std::unique_ptr<TBitmap> rgba = bitmap.ToTBitmap();
    ASSERT_NE(rgba, nullptr);
    // ToTBitmap writes red first and alpha last, so 0x80112233 becomes 11 22 33 80.
    const uint8_t expected[] = {0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF};
    ASSERT_NE(rgba->Row(0), nullptr);
    EXPECT_EQ(std::memcmp(rgba->Row(0), expected, 8), 0);
    EXPECT_EQ(CBitmap32().ToTBitmap(), nullptr);

    const uint32_t pixels[] = {1, 2, 3, 4, 5, 6};
    const std::unique_ptr<BitmapLoader> loader = BitmapLoader::Create(pixels, 3, 2);
    EXPECT_FALSE(loader->IsMultiImage());
    EXPECT_EQ(loader->GetImageCount(), 1);
    EXPECT_EQ(loader->GetImage(1), nullptr);
    const std::unique_ptr<TBitmap> image = loader->GetImage(0);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    // Row 1 starts at the fourth pixel, whose low byte is 4, and a row of three pixels is 12 bytes
    // long.
    ASSERT_NE(image->Lock(1, row, stride), nullptr);
    EXPECT_EQ(stride, 12);
    EXPECT_EQ(row[0], 4);
    TBitmap copy;
    copy.Copy(*image);
    EXPECT_EQ(copy.GetWidth(), 3);
    // Byte 8 begins the third pixel of the second row, the last of the six.
    EXPECT_EQ(copy.Row(1)[8], 6);
    // A size set after the block was made cannot reach past it.
    copy.SetHeight(50);
    // 50 rows of 12 bytes would need 600 bytes where the block holds 24, so the lock fails even
    // for row 0, which does exist.
    EXPECT_EQ(copy.Lock(0, row, stride), nullptr);
}

}  // namespace
