// PNG, JPEG and GIF decoding to 32-bit pixels, PNG writing, and what damaged files do.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "Test_ImageFixtures.h"
#include "common/Test_DataImageSupport.h"
#include "common/Test_Support.h"
#include "data/LoadSave_Paths.h"
#include "render/GR_Image.h"
#include "render/GR_Texture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; g++ ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*allocated)(const volatile void*, size_t),
                                                         void (*freed)(const volatile void*));
#endif

namespace {

using imagefixture::Bytes;
using imagefixture::PngSpec;

// Checks the PNG, JPEG and GIF decoders and the PNG writer against pixels worked out by hand,
// written as 0xAARRGGBB numbers. Most tests describe a picture, have an imagefixture encoder turn
// it into file bytes, pass those to the decoder and compare size and pixels; the damage tests cut
// or alter the same bytes and expect a false result. The small Load functions only pass a byte
// vector on as pointer and length. The texture scale and the save path outlive a test, so the
// tests that set them put them back. The last test also watches heap block sizes, through two
// globals that an allocation hook reads and writes.
GR_DecodedImage LoadPng(const Bytes& bytes) { return GR_PNG_Load(bytes.data(), uint32_t(bytes.size())); }

// The header's size replaced, with the header chunk's check value made again.
Bytes WithSize(Bytes png, uint32_t width, uint32_t height) {
    // Width sits at bytes 16 to 19 and height at 20 to 23, after the 8-byte signature and the
    // chunk's 4-byte length and 4-byte type. Both are stored high byte first: 8000 is 0x1F40, so
    // it becomes 00 00 1F 40.
    for (size_t i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // The check value covers the 4 type bytes and the 13 header bytes, 17 from offset 12, but not
    // the length before them. It must be computed after the size is patched, or the file would
    // fail for a bad check value and not for its size.
    const uLong crc = crc32(0, &png[12], 17);
    for (size_t i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

// ---- PNG ----

struct PngCase {
    const char* name;
    PngSpec spec;
    // Row by row from the top, one 0xAARRGGBB number a pixel.
    std::vector<uint32_t> expected;
};

// The samples must already be packed as the file stores them, since EncodePng points libpng
// straight at each row of them.
PngSpec Spec(int width, int height, int depth, int type, Bytes samples) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitDepth = depth;
    spec.colourType = type;
    spec.samples = std::move(samples);
    return spec;
}

std::vector<PngCase> NormalisationCases() {
    // Low depths are stretched to the full range: 0x1B holds the 2-bit samples 0, 1, 2, 3, which
    // become 00, 55, AA, FF. For 16-bit samples the high byte is what remains, so 0x1234 gives
    // 0x12. Pictures without alpha come out with alpha FF.
    std::vector<PngCase> cases = {
        {"rgba 8", Spec(2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xFF}),
         {0x44112233, 0xFFAABBCC}},
        {"rgb 8", Spec(2, 1, 8, PNG_COLOR_TYPE_RGB, {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC}), {0xFF112233, 0xFFAABBCC}},
        {"gray 8", Spec(2, 1, 8, PNG_COLOR_TYPE_GRAY, {0x40, 0xC0}), {0xFF404040, 0xFFC0C0C0}},
        {"gray 2", Spec(4, 1, 2, PNG_COLOR_TYPE_GRAY, {0x1B}), {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"gray alpha 16", Spec(2, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {0x12, 0x34, 0xFF, 0xFF, 0xAB, 0xCD, 0x80, 0x00}),
         {0xFF121212, 0x80ABABAB}},
        {"rgb 16", Spec(1, 1, 16, PNG_COLOR_TYPE_RGB, {0x11, 0x11, 0x22, 0x22, 0x33, 0x33}), {0xFF112233}},
    };
    PngCase palette{"palette with transparency", Spec(4, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 2, 3}),
                    {0x00102030, 0x80405060, 0xFF708090, 0xFFA0B0C0}};
    palette.spec.palette = {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}, {0xA0, 0xB0, 0xC0}};
    // Two alpha values for four entries: entries 2 and 3 have none and stay opaque. Entry 0 is
    // fully transparent yet keeps its colour, hence 0x00102030.
    palette.spec.transparency = {0x00, 0x80};
    cases.push_back(palette);
    // push_back stored a copy, so the same object can be changed into the next case.
    palette.name = "palette without transparency";
    palette.spec.transparency.clear();
    palette.expected = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    cases.push_back(palette);
    // 0xA0 is 1010 0000 in bits. The three pixels take the first three, 1, 0, 1, giving white,
    // black, white; the other five pad the byte.
    PngCase bits{"palette 1 bit", Spec(3, 1, 1, PNG_COLOR_TYPE_PALETTE, {0xA0}), {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}};
    bits.spec.palette = {{0, 0, 0}, {0xFF, 0xFF, 0xFF}};
    cases.push_back(bits);
    PngCase keyed{"gray with a transparent value", Spec(2, 1, 8, PNG_COLOR_TYPE_GRAY, {0x40, 0xC0}),
                  {0x00404040, 0xFFC0C0C0}};
    // A pixel whose gray equals this value loses its alpha but keeps its colour, so 0x40 becomes
    // 0x00404040.
    keyed.spec.transparentColour.gray = 0x40;
    keyed.spec.hasTransparentColour = true;
    cases.push_back(keyed);
    PngCase interlaced{"interlaced", Spec(3, 3, 8, PNG_COLOR_TYPE_RGB, {}), {}};
    interlaced.spec.interlaced = true;
    // The samples are given in plain row order, and png_write_image splits them into the interlace
    // passes. Colour follows position, so a misplaced pixel shows up: x = 2, y = 1 is 0xFF140A07.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            interlaced.spec.samples.insert(interlaced.spec.samples.end(), {uint8_t(x * 10), uint8_t(y * 10), 7});
            interlaced.expected.push_back(0xFF000007u | uint32_t(x * 10) << 16 | uint32_t(y * 10) << 8);
        }
    cases.push_back(interlaced);
    return cases;
}

TEST(PngDecode, EveryColourTypeAndDepthBecomes8BitBGRA) {
    // One decode after another: each answers its own picture.
    for (const PngCase& c : NormalisationCases()) {
        const Bytes png = imagefixture::EncodePng(c.spec);
        // EncodePng returns no bytes when libpng reports an error, so a bad case stops here and
        // isn't mistaken for a decoder failure.
        ASSERT_FALSE(png.empty()) << c.name;
        const GR_DecodedImage image = LoadPng(png);
        EXPECT_EQ(image.width, c.spec.width) << c.name;
        EXPECT_EQ(image.height, c.spec.height) << c.name;
        EXPECT_EQ(image.pixels, c.expected) << c.name;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(GR_PNG_GetSize(png.data(), uint32_t(png.size()), false, w, h));
        EXPECT_EQ(w, c.spec.width) << c.name;
    }
}

TEST(PngDecode, BytesThatAreNoPngSaySoAndHaveNoSize) {
    qxtest::ConsoleCapture console;
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    EXPECT_FALSE(LoadPng(text));
    int32_t w = 0, h = 0;
    EXPECT_FALSE(GR_PNG_GetSize(text.data(), uint32_t(text.size()), false, w, h));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    // The same two lines appear twice, once for the load and once for the size query.
    EXPECT_EQ(console.Text(), "Not a PNG\nReadPNG :: a PNG error occured\nNot a PNG\nReadPNG :: a PNG error occured\n");
    EXPECT_EQ(LoadPng({}).width, -1);
}

TEST(PngDecode, DamagedFilesFailOrDecodeWhole) {
    qxtest::ConsoleCapture quiet;
    std::vector<uint32_t> pixels(64);
    // The largest product, 63 * 0x030507, still fits in 24 bits, so the alpha stays FF and all 64
    // pixels differ.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 0x030507);
    const Bytes png = imagefixture::EncodeRgbaPng(8, 8, pixels);
    // Cut anywhere: a decode either fails or has every pixel (cuts inside the end chunk).
    for (size_t cut = 0; cut < png.size(); ++cut) {
        const GR_DecodedImage image = GR_PNG_Load(png.data(), uint32_t(cut));
        if (image) {
            EXPECT_EQ(image.pixels, pixels) << cut;
        }
        // The end chunk takes the last 12 bytes: length, type and check value, with no data. A
        // shorter cut loses part of the image chunk or something before it and has to fail.
        if (cut < png.size() - 12) {
            EXPECT_FALSE(image) << cut;
        }
    }
    // A damaged byte in the image data fails its chunk's check.
    Bytes flipped = png;
    // Counting back, 12 bytes are the end chunk and 4 the image chunk's check value, so 20 from
    // the end falls within the last four bytes of image data.
    flipped[png.size() - 20] ^= 0x40;
    EXPECT_FALSE(LoadPng(flipped));

    // A header that claims far more pixels than the data could hold is refused before anything
    // is made for it.
    const Bytes tiny = imagefixture::EncodeRgbaPng(1, 1, {0xFF000000});
    for (uint32_t side : {64u, 8000u, 20000u}) {
        const Bytes claimed = WithSize(tiny, side, side);
        int32_t w = 0, h = 0;
        // The size query reads the claimed size without complaint, because the header is well
        // formed. Only the load compares it with the data: 64 x 64 RGBA pixels would need over
        // 16,000 bytes, and this file holds one pixel.
        EXPECT_TRUE(GR_PNG_GetSize(claimed.data(), uint32_t(claimed.size()), false, w, h));
        EXPECT_EQ(w, int32_t(side));
        EXPECT_FALSE(LoadPng(claimed)) << side;
    }
}

TEST(PngDecode, SizeScaledByTheGlobalScaleAndLengthOfTheData) {
    const Bytes png = imagefixture::EncodeRgbaPng(8, 4, std::vector<uint32_t>(32, 0xFF00FF00));
    GR_Texture_SetGlobalScale(2);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(GR_PNG_GetSize(png.data(), uint32_t(png.size()), true, w, h));
    // A global scale of 2 halves each side, so 8 x 4 is reported as 4 x 2.
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    // The scale is global and would carry over into later tests.
    GR_Texture_SetGlobalScale(1);

    Bytes padded = png;
    padded.insert(padded.end(), 100, 0xEE);
    // The length runs to the end of the end chunk, so the 100 extra bytes aren't counted. A file
    // one byte short, or a start that misses the signature, answers 0.
    EXPECT_EQ(GR_PNG_DataLength(padded.data(), uint32_t(padded.size())), png.size());
    EXPECT_EQ(GR_PNG_DataLength(png.data(), uint32_t(png.size() - 1)), 0u);
    EXPECT_EQ(GR_PNG_DataLength(padded.data() + 1, 50), 0u);
}

TEST(PngWrite, WritesRgbaFilesThatReadBackAsTheyWere) {
    qxtest::TempDir dir;
    LoadSave_Reset();
    LoadSave_SetSavePrePend(dir.Path() + "/");
    const uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The name is joined to the save prefix, its backslash is taken as a directory separator, and
    // the shots directory, which doesn't exist yet, is made.
    ASSERT_TRUE(write_png_file("shots\\two.png", rgba, 2, 1));
    const std::string file = qxtest::ReadFile(dir.File("shots/two.png"));
    // Drops the prefix, which points into a directory that belongs to this test.
    LoadSave_Reset();
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[24], 8);  // bit depth
    EXPECT_EQ(file[25], 6);  // RGBA
    const GR_DecodedImage image = LoadPng(Bytes(file.begin(), file.end()));
    // The writer takes bytes in the order R, G, B, A, so 1, 2, 3, 4 reads back as 0x04010203.
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0x04010203, 0x08050607}));

    qxtest::ConsoleCapture console;
    EXPECT_FALSE(write_png_file(nullptr, rgba, 2, 1));
    Bytes sink;
    // Receives the encoded bytes piece by piece. The context is the pointer given to
    // GR_PNG_Encode, and returning true lets the encoding go on.
    auto append = [](void* context, const uint8_t* bytes, size_t size) {
        static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
        return true;
    };
    EXPECT_FALSE(GR_PNG_Encode(rgba, 0, 1, append, &sink));
    EXPECT_EQ(console.Text(), "[write_png_file] Error during writing header\n");
    // A sink that returns false makes the whole encode fail.
    auto refuse = [](void*, const uint8_t*, size_t) { return false; };
    EXPECT_FALSE(GR_PNG_Encode(rgba, 2, 1, refuse, nullptr));
}

// ---- JPEG ----

GR_DecodedImage LoadJpeg(const Bytes& bytes) { return ImageDecode_JPEG(bytes.data(), uint32_t(bytes.size())); }

// Compares the four channels one by one and allows a difference of 2 in each, because JPEG's
// colour conversion and rounding don't give back exact values.
void ExpectNear(uint32_t pixel, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR(double(pixel >> shift & 0xFF), double(expected >> shift & 0xFF), 2) << std::hex << pixel;
}

TEST(JpegDecode, GrayAndColourFilesDecodeOpaque) {
    const GR_DecodedImage gray = LoadJpeg(imagefixture::EncodeJpeg(8, 8, 1, Bytes(64, 0x80)));
    ASSERT_EQ(gray.width, 8);
    // Exact, unlike the colour picture: JPEG stores samples relative to 128, so a flat 0x80 block
    // is all zeros and loses nothing.
    EXPECT_EQ(gray.pixels, std::vector<uint32_t>(64, 0xFF808080));
    Bytes rgb;
    for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {0x20, 0x80, 0xE0});
    const GR_DecodedImage colour = LoadJpeg(imagefixture::EncodeJpeg(16, 8, 3, rgb));
    ASSERT_EQ(colour.height, 8);
    for (uint32_t p : colour.pixels) ExpectNear(p, 0xFF2080E0);
}

TEST(JpegDecode, ADamagedFileEndsOnlyItsOwnDecode) {
    const Bytes good = imagefixture::EncodeJpeg(8, 8, 1, Bytes(64, 0x80));
    Bytes badFrame = good;
    // Finds the baseline frame header, marker FF C0. After the marker come 2 bytes of length, 1 of
    // precision, 2 of height and 2 of width, which puts the component count at i + 9.
    for (size_t i = 0; i + 9 < badFrame.size(); ++i)
        if (badFrame[i] == 0xFF && badFrame[i + 1] == 0xC0) {
            badFrame[i + 9] = 7;  // seven components
            break;
        }
    EXPECT_FALSE(LoadJpeg(badFrame));
    EXPECT_FALSE(LoadJpeg({0xFF, 0xD8, 0x00, 0x00, 0x12}));
    EXPECT_FALSE(LoadJpeg({}));
    // Cut anywhere before the end marker: the data ends early, which fails the decode.
    for (size_t cut = 0; cut + 2 < good.size(); ++cut) EXPECT_FALSE(ImageDecode_JPEG(good.data(), uint32_t(cut))) << cut;
    // After all those failures the good file still decodes, so no error state is left behind.
    EXPECT_EQ(LoadJpeg(good).pixels, std::vector<uint32_t>(64, 0xFF808080));
}

// ---- GIF ----

GR_DecodedImage LoadGif(const imagefixture::GifSpec& spec) {
    const Bytes gif = imagefixture::EncodeGif(spec);
    return ImageDecode_GIF(gif.data(), uint32_t(gif.size()));
}

// The channels differ by 0, 1 and 2, so swapped channels are noticed: entry 3 is 30, 31, 32. Keep
// the count to a power of two, as the GIF library requires, and at most 16, or i * 16 overflows a
// byte.
std::vector<GifColorType> Greys(int count) {
    std::vector<GifColorType> map;
    for (int i = 0; i < count; ++i) map.push_back({uint8_t(i * 16), uint8_t(i * 16 + 1), uint8_t(i * 16 + 2)});
    return map;
}

// The pixel expected for entry `index` of a Greys map; Grey(3) is 0xFF303132.
uint32_t Grey(int index, uint32_t alpha = 0xFF) {
    return alpha << 24 | uint32_t(index * 16) << 16 | uint32_t(index * 16 + 1) << 8 | uint32_t(index * 16 + 2);
}

TEST(GifDecode, TheTransparentIndexHasNoAlphaExactlyWhereItIsUsed) {
    imagefixture::GifSpec spec;
    spec.screenWidth = spec.width = 4;
    spec.screenHeight = spec.height = 2;
    spec.indices = {0, 5, 2, 5, 7, 1, 5, 3};
    spec.globalMap = Greys(8);
    spec.transparent = 5;
    const GR_DecodedImage image = LoadGif(spec);
    // Transparent pixels keep their map colour and lose only the alpha: Grey(5, 0) is 0x00505152,
    // not 0.
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{Grey(0), Grey(5, 0), Grey(2), Grey(5, 0), Grey(7), Grey(1),
                                                   Grey(5, 0), Grey(3)}));
}

TEST(GifDecode, ASmallFirstImageIsPlacedOnTheScreenAndTheRestIsTransparent) {
    imagefixture::GifSpec spec;
    spec.screenWidth = 4;
    spec.screenHeight = 3;
    spec.left = 1;
    spec.top = 2;
    spec.width = 2;
    spec.height = 1;
    spec.indices = {3, 1};
    spec.localMap = Greys(4);  // no global map: the image's own
    GR_DecodedImage image = LoadGif(spec);
    std::vector<uint32_t> expected(12, 0);
    // Column 1 of row 2 on a screen 4 wide is 2 * 4 + 1 = 9, and the image's second pixel follows
    // at 10.
    expected[9] = Grey(3);
    expected[10] = Grey(1);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.pixels, expected);

    // Reaching past the screen: clipped.
    spec.screenWidth = spec.screenHeight = 2;
    spec.left = spec.top = 1;
    spec.width = spec.height = 3;
    // Nine indices of value 2. Of the 3 x 3 image placed at 1, 1, only its top left pixel lies on
    // the 2 x 2 screen, as the last of the four.
    spec.indices = Bytes(9, 2);
    image = LoadGif(spec);
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0, 0, 0, Grey(2)}));
    // Wholly off the screen, to the right or below: a blank screen.
    for (const auto& [left, top] : {std::pair{2, 0}, std::pair{0, 2}}) {
        spec.left = left;
        spec.top = top;
        EXPECT_EQ(LoadGif(spec).pixels, std::vector<uint32_t>(4, 0)) << left << ", " << top;
    }

    // Without any colour map there is nothing to show.
    spec.localMap.clear();
    EXPECT_FALSE(LoadGif(spec));
}

TEST(GifDecode, InterlacedRowsComeBackInOrderAndCutFilesFail) {
    imagefixture::GifSpec spec;
    spec.screenHeight = spec.height = 10;
    spec.interlaced = true;
    spec.globalMap = Greys(16);
    // The image is one pixel wide and each row's index is its own number. The file stores the rows
    // as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9, so a decoder that skipped the reordering would be caught.
    for (uint8_t i = 0; i < 10; ++i) spec.indices.push_back(i);
    const GR_DecodedImage image = LoadGif(spec);
    ASSERT_EQ(image.pixels.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(image.pixels[size_t(i)], Grey(i)) << i;

    const Bytes gif = imagefixture::EncodeGif(spec);
    // The last two bytes are the terminator of the data blocks and the trailer. Each cut tried
    // also loses at least the final byte of image data.
    for (size_t cut = 0; cut + 2 < gif.size(); ++cut) EXPECT_FALSE(ImageDecode_GIF(gif.data(), uint32_t(cut))) << cut;
}

// The largest single block the heap hands out while `run` runs. Only the sanitizer's allocator
// reports each block; other builds answer 0.
std::atomic<bool> g_watchingHeap{false};
// Atomic, like the flag, because the hook runs on whichever thread allocates.
std::atomic<size_t> g_largestBlock{0};

template <typename Run>
size_t LargestBlockDuring(Run&& run) {
#if defined(__SANITIZE_ADDRESS__)
    // Static, so repeated calls with the same kind of `run` install the hooks once. They stay in
    // for the rest of the process, which is why the hook does nothing unless the flag is set. The
    // lambdas capture nothing, as they must turn into plain function pointers.
    static const int hooked = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t size) {
            if (g_watchingHeap && size > g_largestBlock) g_largestBlock = size;
        },
        [](const volatile void*) {});
    EXPECT_TRUE(hooked);
#endif
    // Cleared before the watch begins, so that an earlier call's result doesn't count.
    g_largestBlock = 0;
    g_watchingHeap = true;
    run();
    g_watchingHeap = false;
    return g_largestBlock;
}

// A header of a few bytes can claim a screen of the largest size allowed; without a whole image
// after it, nothing of the screen's size may be allocated.
TEST(GifDecode, AScreenClaimedWithoutAWholeImageCostsNoScreenOfMemory) {
    // Claims an 8192 x 8192 screen, each side stored low byte first as 00 20, and ends with a
    // colour map of two entries. The cases' parts are appended straight after it.
    Bytes header = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 0x00, 0x20, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    const Bytes control = {0x21, 0xF9, 4, 1, 0, 0, 0, 0};
    const Bytes image = {0x2C, 0, 0, 0, 0, 0x00, 0x20, 0x00, 0x20, 0};  // 8192 x 8192 at 0, 0
    struct Case {
        const char* name;
        std::vector<Bytes> parts;
    };
    const Case cases[] = {
        {"the trailer at once", {{0x3B}}},
        {"a control block, then the trailer", {control, {0x3B}}},
        {"an image that ends after its descriptor", {control, image}},
        {"an image whose data ends early", {image, {2, 4, 0x84, 0x8F, 0xA9, 0xCB}}},
    };
    for (const Case& c : cases) {
        Bytes gif = header;
        for (const Bytes& part : c.parts) gif.insert(gif.end(), part.begin(), part.end());
        // Declared outside the lambda so that the result can be checked once the watch has ended.
        GR_DecodedImage decoded;
        const size_t largest = LargestBlockDuring([&] { decoded = ImageDecode_GIF(gif.data(), uint32_t(gif.size())); });
        EXPECT_FALSE(decoded) << c.name;
        // The limit is 1 MiB. A full screen would take 64 MiB at one byte a pixel and 256 MiB at
        // four, so either would exceed it. Without the sanitizer the measured value is 0 and only
        // the failed decode is really tested.
        EXPECT_LT(largest, size_t(1) << 20) << c.name;
    }
}

}  // namespace
