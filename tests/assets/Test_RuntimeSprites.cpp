// Sprites made at run time: strips cut into frames, the file kinds told apart (PNG, JPEG, GIF,
// vector files by name, skeleton files falling back to images), failures leaving no slot or
// name behind, copies, frames read back from the data image's pages with their trimmed margins,
// merges, alpha from another sprite, and frames added from bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Test_AssetImage.h"
#include "assets/Sprite_Runtime.h"
#include "assets/Sprite_Table.h"
#include "common/Test_Support.h"
#include "core/Error_Runtime.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "render/GR_Bitmap.h"
#include "render/GR_TPage.h"
#include "render/Test_ImageFixtures.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Vector.h"

namespace {

using imagefixture::Bytes;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// width x height pixels, column x coloured by `colour(x)`.
std::vector<uint32_t> Columns(int32_t width, int32_t height, uint32_t (*colour)(int32_t)) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixels.push_back(colour(x));
    return pixels;
}

// Frame columns of 32 told apart: red, green, blue, then white.
uint32_t Thirds(int32_t x) { return x < 32 ? kRed : x < 64 ? kGreen : x < 96 ? kBlue : 0xFFFFFFFF; }

SpriteLoadOptions Options(int32_t frames, bool transparent = false) {
    SpriteLoadOptions options;
    options.frames = frames;
    options.transparent = transparent;
    options.keepFileAlpha = !transparent;
    return options;
}

// A sprite made from a bitmap, of one colour, w x h.
std::unique_ptr<TBitmap> Plain(int32_t width, int32_t height, uint32_t colour) {
    const std::vector<uint32_t> pixels(size_t(width * height), colour);
    return BitmapLoader::Create(pixels.data(), width, height)->GetImage(0);
}

class RuntimeSprites : public assettest::AssetImageTest {
protected:
    void SetUp() override {
        AssetImageTest::SetUp();
        LoadSave_SetSavePrePend(save_.Path());
        LoadSave_SetBundleDirectory(bundle_.Path());
        Runtime_Error_SetCapture(true);
    }
    void TearDown() override {
        LoadSave_Reset();
        Runtime_Error_SetCapture(false);
        AssetImageTest::TearDown();
    }
    static void Write(const char* name, const Bytes& bytes) {
        ASSERT_TRUE(LoadSave_WriteFile(name, bytes.data(), int32_t(bytes.size())));
    }
    static std::string ErrorText() {
        std::string text = Runtime_Error_Text();
        Runtime_Error_ClearFlag();
        return text;
    }
    qxtest::TempDir save_, bundle_;
};

TEST_F(RuntimeSprites, AStripIsCutIntoFramesOfEqualWidth) {
    Write("strip.png", imagefixture::EncodeRgbaPng(96, 32, Columns(96, 32, Thirds)));
    struct Case {
        int32_t frames;
        int32_t count, width;
        std::vector<uint32_t> firstColumns;  // each frame's top-left pixel
    };
    const Case cases[] = {
        {3, 3, 32, {kRed, kGreen, kBlue}},
        {5, 5, 19, {kRed, kRed, kGreen, kGreen, kBlue}},  // columns 0, 19, 38, 57, 76; 95 unused
        {0, 1, 96, {kRed}},                               // a count below 1 is 1
        {1000, 96, 1, {kRed}},                            // at most one frame per column
    };
    for (const Case& c : cases) {
        const int32_t index = Sprite_Add("strip.png", Options(c.frames));
        ASSERT_GE(index, 0) << c.frames;
        const CSprite& sprite = *Sprite_Get(index);
        EXPECT_EQ(sprite.m_numb, c.count) << c.frames;
        EXPECT_EQ(sprite.m_width, c.width) << c.frames;
        EXPECT_EQ(sprite.m_height, 32);
        ASSERT_EQ(sprite.FrameBitmaps().size(), size_t(c.count));
        for (size_t i = 0; i < c.firstColumns.size(); ++i)
            EXPECT_EQ(sprite.FrameBitmaps()[i].GetPixels().pixels[0], c.firstColumns[i]) << c.frames << " " << i;
        EXPECT_STREQ(Sprite_GetName(index), ("__newsprite" + std::to_string(index)).c_str());
        EXPECT_EQ(Sprite_FindByName(Sprite_GetName(index)), index);
        // Every frame has a texture and an own page entry over the whole of it.
        for (int32_t i = 0; i < sprite.m_numb; ++i) {
            ASSERT_EQ(sprite.GetTexture(i).kind, SpriteFrameRef::SLOT);
            const TexturePageEntry* entry = GR_TPE_Get(sprite.m_pageEntries[size_t(i)]);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->width, c.width);
            EXPECT_EQ(entry->untrimmedHeight, 32);
            EXPECT_EQ(GR_TPE_PageSlot(*entry), sprite.GetTexture(i).value);
        }
    }
    // The fifth frame of 19 ends at column 94: column 95 belongs to no frame.
    const CSprite& five = *Sprite_Get(1);
    EXPECT_EQ(five.FrameBitmaps()[4].GetPixels().pixels[18], kBlue);
}

TEST_F(RuntimeSprites, FilesAreToldApartByNameAndContent) {
    Write("red.jpg", imagefixture::EncodeJpeg(2, 2, 3, Bytes(12, 0x00)));
    imagefixture::GifSpec gif;
    gif.width = gif.height = gif.screenWidth = gif.screenHeight = 2;
    gif.indices = {0, 1, 1, 0};
    gif.globalMap = {{0, 0, 0}, {255, 255, 255}};
    Write("two.gif", imagefixture::EncodeGif(gif));
    Write("picture.json", imagefixture::EncodeRgbaPng(3, 1, {kRed, kGreen, kBlue}));
    Write("named.png.bin", imagefixture::EncodeRgbaPng(4, 4, std::vector<uint32_t>(16, kGreen)));
    qxwriter::VectorDataInfo vector;
    vector.bounds = {0, 800, 0, 800};
    vector.frames.push_back({});
    qxwriter::WriteVectorFile(bundle_.File("SHAPE.QXS"), vector);
    Write("junk.png", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    Write("empty.png", Bytes{});

    struct Case {
        const char* file;
        int32_t kind;  // -1: no sprite
        int32_t width;
    };
    const Case cases[] = {
        {"red.jpg", SPRITE_KIND_BITMAP, 2},
        {"two.gif", SPRITE_KIND_BITMAP, 2},
        {"picture.json", SPRITE_KIND_BITMAP, 3},  // no skeleton: the bytes are an image
        {"named.png.bin", SPRITE_KIND_BITMAP, 4},  // unknown names go to the PNG decoder
        {"SHAPE.QXS", SPRITE_KIND_VECTOR, 0},
        {"junk.png", -1, 0},
        {"empty.png", -1, 0},
        {"missing.png", -1, 0},
    };
    for (const Case& c : cases) {
        const int32_t before = Sprite_Count();
        const std::string runtimeName = "__newsprite" + std::to_string(before);
        const int32_t index = Sprite_Add(c.file, Options(1));
        if (c.kind < 0) {
            EXPECT_EQ(index, -1) << c.file;
            EXPECT_EQ(Sprite_Count(), before) << c.file;
            EXPECT_EQ(Sprite_FindByName(runtimeName.c_str()), -1) << c.file << ": the name goes with the slot";
            continue;
        }
        ASSERT_EQ(index, before) << c.file;
        EXPECT_EQ(Sprite_Get(index)->m_kind, c.kind) << c.file;
        if (c.kind == SPRITE_KIND_BITMAP) {
            EXPECT_EQ(Sprite_Get(index)->m_width, c.width) << c.file;
        }
    }
    EXPECT_EQ(Sprite_Add(nullptr, Options(1)), -1);
    // The name of a failed add is free for the next sprite, which takes that index.
    const int32_t next = Sprite_Add("red.jpg", Options(1));
    EXPECT_EQ(Sprite_FindByName(Sprite_GetName(next)), next);
    EXPECT_EQ(Sprite_Get(0)->FrameBitmaps()[0].GetPixels().pixels[0], 0xFF000000u);
}

TEST_F(RuntimeSprites, ReplaceKeepsTheNameAndFailsWithoutChanges) {
    Write("strip.png", imagefixture::EncodeRgbaPng(96, 32, Columns(96, 32, Thirds)));
    const int32_t index = Sprite_Add("strip.png", Options(3));
    ASSERT_EQ(index, 0);
    EXPECT_TRUE(Sprite_Replace(0, "strip.png", Options(2)));
    EXPECT_EQ(Sprite_Get(0)->m_numb, 2);
    EXPECT_STREQ(Sprite_GetName(0), "__newsprite0");
    EXPECT_EQ(Sprite_FindByName("__newsprite0"), 0);
    EXPECT_FALSE(Sprite_Replace(0, "missing.png", Options(1)));
    EXPECT_FALSE(Sprite_Replace(3, "strip.png", Options(1)));
    EXPECT_EQ(Sprite_Get(0)->m_numb, 2);

    // The action keeps the sprite's flags and origin.
    Sprite_Get(0)->m_xOrigin = 7;
    Sprite_Get(0)->m_transparent = false;
    EXPECT_TRUE(Sprite_ReplaceKeepingFlags(0, "strip.png", 4));
    EXPECT_EQ(Sprite_Get(0)->m_numb, 4);
    EXPECT_EQ(Sprite_Get(0)->m_xOrigin, 7);
    EXPECT_FALSE(Sprite_Get(0)->m_transparent);
    EXPECT_FALSE(Sprite_ReplaceKeepingFlags(5, "strip.png", 4));
}

TEST_F(RuntimeSprites, MergedFramesAreScaledToTheDestination) {
    CSprite& big = *Sprite_Get(Sprite_CreateEmpty());
    big.CreateFromBitmap(*Plain(32, 32, kRed), true, false, false, true, 0, 0, true);
    CSprite& small = *Sprite_Get(Sprite_CreateEmpty());
    small.CreateFromBitmap(*Plain(16, 16, kBlue), true, false, false, true, 0, 0, true);
    big.Merge(small);
    EXPECT_EQ(big.m_numb, 2);
    ASSERT_EQ(big.FrameBitmaps().size(), 2u);
    EXPECT_EQ(big.FrameBitmaps()[1].GetWidth(), 32);
    EXPECT_EQ(big.FrameBitmaps()[1].GetHeight(), 32);
    EXPECT_EQ(big.FrameBitmaps()[1].GetPixels().pixels[32 * 32 - 1], kBlue);
    EXPECT_EQ(big.m_textures.size(), 2u);
    EXPECT_EQ(big.m_pageEntries.size(), 2u);
    // Merged into itself, a sprite doubles.
    big.Merge(big);
    EXPECT_EQ(big.m_numb, 4);

    // A sprite without frame bitmaps is refused on either side.
    CSprite& empty = *Sprite_Get(Sprite_CreateEmpty());
    empty.Merge(small);
    EXPECT_NE(ErrorText().find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos);
    EXPECT_EQ(empty.m_width, 16) << "an empty destination takes the source's size first";
    small.Merge(empty);
    EXPECT_NE(ErrorText().find("sprite_merge() requires the source sprite to have been duplicated"), std::string::npos);
    EXPECT_EQ(small.m_numb, 1);
}

TEST_F(RuntimeSprites, AddedFramesAndAlphaFromAnotherSprite) {
    CSprite& sprite = *Sprite_Get(Sprite_CreateEmpty());
    sprite.AddFrameFromBitmap(*Plain(8, 4, kRed), false, false, true);
    EXPECT_EQ(sprite.m_numb, 1);
    EXPECT_EQ(sprite.m_width, 8) << "an empty sprite takes the bitmap's size";
    sprite.AddFrameFromBitmap(*Plain(2, 2, kGreen), false, false, true);
    EXPECT_EQ(sprite.m_numb, 2);
    EXPECT_EQ(sprite.FrameBitmaps()[1].GetWidth(), 8);
    EXPECT_EQ(sprite.FrameBitmaps()[1].GetPixels().pixels[31], kGreen);

    CSprite& grey = *Sprite_Get(Sprite_CreateEmpty());
    grey.CreateFromBitmap(*Plain(8, 4, 0xFF808080), true, false, false, true, 0, 0, true);
    sprite.SetAlphaFromSprite(grey);
    EXPECT_EQ(sprite.FrameBitmaps()[0].GetPixels().pixels[0], 0x80FF0000u);
    EXPECT_EQ(sprite.FrameBitmaps()[1].GetPixels().pixels[0], 0x8000FF00u) << "frame 1 takes source frame 1 mod 1";
    EXPECT_EQ(sprite.m_textures.size(), 2u);

    // Shared pages on either side are refused.
    CSprite& shared = *Sprite_Get(Sprite_CreateEmpty());
    shared.m_numb = 1;
    shared.m_pageEntries = {-1};
    sprite.SetAlphaFromSprite(shared);
    EXPECT_NE(ErrorText().find("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated"),
              std::string::npos);
    shared.SetAlphaFromSprite(sprite);
    EXPECT_NE(
        ErrorText().find("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"),
        std::string::npos);
}

TEST_F(RuntimeSprites, CopiesOwnTheirFramesAndEntries) {
    CSprite& source = *Sprite_Get(Sprite_CreateEmpty());
    source.CreateFromBitmap(*Plain(4, 4, kRed), true, false, false, true, 1, 2, true);
    const int32_t copy = Sprite_Duplicate(0);
    ASSERT_EQ(copy, 1);
    const CSprite& duplicate = *Sprite_Get(copy);
    EXPECT_EQ(duplicate.m_xOrigin, 1);
    EXPECT_EQ(duplicate.m_yOrigin, 2);
    EXPECT_STREQ(duplicate.m_pName, "__newsprite1");
    ASSERT_EQ(duplicate.m_textures.size(), 1u);
    EXPECT_NE(duplicate.m_textures[0], source.m_textures[0]);
    EXPECT_NE(duplicate.m_pageEntries[0], source.m_pageEntries[0]);
    EXPECT_EQ(Sprite_Duplicate(7), -1);

    // Assigning keeps the destination's name; a sprite assigned to itself stays whole.
    EXPECT_TRUE(Sprite_Assign(1, 0));
    EXPECT_STREQ(Sprite_GetName(1), "__newsprite1");
    EXPECT_TRUE(Sprite_Assign(0, 0));
    EXPECT_EQ(Sprite_Get(0)->m_numb, 1);
    EXPECT_FALSE(Sprite_Assign(0, 9));
    EXPECT_FALSE(Sprite_Assign(9, 0));
    // A deleted slot comes back under a name of its own.
    EXPECT_TRUE(Sprite_Delete(1));
    EXPECT_FALSE(Sprite_Delete(1));
    EXPECT_EQ(Sprite_FindByName("__newsprite1"), -1);
    EXPECT_TRUE(Sprite_Assign(1, 0));
    EXPECT_EQ(Sprite_FindByName("__newsprite1"), 1);
    // Own page entries go with the sprite.
    const int32_t entry = Sprite_Get(1)->m_pageEntries[0];
    EXPECT_NE(GR_TPE_Get(entry), nullptr);
    Sprite_Delete(1);
    EXPECT_EQ(GR_TPE_Get(entry), nullptr);
}

}  // namespace
