// The table of images built into the runner: what it holds, that every image decodes, that a
// number beyond the table or a damaged table yields nothing, and the pool marks of textures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/BuiltinImages_Table.h"
#include "render/GR_Image.h"
#include "render/GR_Texture.h"

namespace {

class BuiltinImages : public ::testing::Test {
protected:
    // The registered table is shared by the whole process. Without this reset, the next test would
    // start from a small or refused table instead of the embedded one.
    void TearDown() override { BuiltinImages_Reset(); }
};

// Words are laid out in the machine's own byte order: the count, then a size and an offset for
// each image, then the data. In {1, 4, 12, 0xAABBCCDD}, one image of 4 bytes starts at byte 12,
// right after the 4-byte count and the 8-byte entry.
std::vector<uint8_t> Table(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), std::data(words), bytes.size());
    return bytes;
}

}  // namespace

TEST_F(BuiltinImages, SeventeenImagesOfTheirSizesAllDecode) {
    ASSERT_TRUE(BuiltinImages_Register(BuiltinImages_Embedded()));
    ASSERT_EQ(BuiltinImages_Count(), 17);
    uint64_t total = 0;
    for (int32_t n = 0; n < 17; ++n) {
        const auto image = BuiltinImages_Get(n);
        total += image.size();
        const GR_DecodedImage decoded = GR_PNG_Load(image.data(), uint32_t(image.size()));
        ASSERT_TRUE(decoded) << n;
        const int32_t side = n == 16 ? 1024 : 64;
        EXPECT_EQ(decoded.width, n == BUILTIN_IMAGE_FONT ? 256 : side) << n;
        EXPECT_EQ(decoded.height, n == BUILTIN_IMAGE_FONT ? 128 : side) << n;
    }
    EXPECT_EQ(BuiltinImages_TotalSize(), total);
}

TEST_F(BuiltinImages, TheEmbeddedTableServesUntilAnotherIsRegistered) {
    EXPECT_EQ(BuiltinImages_Count(), 17);
    const std::vector<uint8_t> one = Table({1, 4, 12, 0xAABBCCDD});
    ASSERT_TRUE(BuiltinImages_Register(one));
    EXPECT_EQ(BuiltinImages_Count(), 1);
    EXPECT_EQ(BuiltinImages_TotalSize(), 4u);
    // The returned view points into the caller's buffer, not at a copy, so a registered buffer has
    // to outlive the use of its images.
    EXPECT_EQ(BuiltinImages_Get(0).data(), one.data() + 12);
}

TEST_F(BuiltinImages, ANumberOutsideTheTableGivesNothing) {
    for (const int32_t n : {-1, 17, 1000}) {
        EXPECT_TRUE(BuiltinImages_Get(n).empty()) << n;
        EXPECT_EQ(BuiltinImages_CreateTexture(n), -1) << n;
    }
}

TEST_F(BuiltinImages, ADamagedTableIsRefusedWhole) {
    // Two rows test 32-bit arithmetic. Offset 8 plus size 0xFFFFFFFF wraps to 7, which would seem
    // to fit a 16-byte table, and 0x40000000 entries of 8 bytes wrap to 0.
    const std::vector<std::vector<uint8_t>> damaged = {
        {1, 0},                             // shorter than its count
        Table({2, 4, 20}),                  // entries cut short
        Table({1, 4, 12}),                  // an image beyond the end
        Table({1, 0xFFFFFFFF, 8, 0}),       // a size that wraps
        Table({1, 4, 0xFFFFFFF0, 0}),       // an offset far outside
        Table({0x40000000, 4, 12, 0}),      // a count larger than the table
    };
    for (const auto& table : damaged) {
        EXPECT_FALSE(BuiltinImages_Register(table));
        // A refused table leaves no images at all; the lookup does not fall back to the 17
        // embedded ones.
        EXPECT_EQ(BuiltinImages_Count(), 0);
        EXPECT_TRUE(BuiltinImages_Get(0).empty());
    }
}

TEST(TextureSamplingFlags, TheModeChoosesOnePoolMarkAndKeepsOtherFlags) {
    struct Case {
        int32_t mode;
        uint32_t before, after;
    } cases[] = {
        {0, GR_TEXFLAG_MANAGED_POOL | GR_TEXFLAG_RENDERED, GR_TEXFLAG_DEFAULT_POOL | GR_TEXFLAG_RENDERED},
        {1, GR_TEXFLAG_DEFAULT_POOL, GR_TEXFLAG_MANAGED_POOL},
        {2, GR_TEXFLAG_DEFAULT_POOL | GR_TEXFLAG_MANAGED_POOL | 0x40000, 0x40000},
        {-1, GR_TEXFLAG_MANAGED_POOL, 0},
    };
    // Modes 0 and 1 swap one pool mark for the other, while 2 and -1 clear both. Unrelated bits
    // such as 0x40000 must survive.
    for (const Case& c : cases) {
        DeviceTexture texture;
        texture.flags = c.before;
        Texture_SetSamplingFlags(&texture, c.mode);
        EXPECT_EQ(texture.flags, c.after) << c.mode;
    }
    // A null texture must be accepted; the check is that this call returns.
    Texture_SetSamplingFlags(nullptr, 0);
}
