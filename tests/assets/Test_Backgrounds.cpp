// Backgrounds: the "BGND" chunk and its bounds, the tileset words of newer images, the list's
// slots, backgrounds made at run time, and the background builtins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Test_AssetImage.h"
#include "assets/Function_Background.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Support.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/MemoryManager.h"
#include "data/File_Manage.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Transform.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

// Smooth is on and preload off in each entry, so the getters' answers of 1 and 0 can be told
// apart. The page is left for LoadBackgrounds to fill in.
qxwriter::BackgroundInfo Named(const char* name, bool transparent = false) {
    qxwriter::BackgroundInfo b;
    b.name = name;
    b.transparent = transparent;
    b.smooth = true;
    b.preload = false;
    return b;
}

// Adds the background builtins to the asset image fixture, and a capture of runtime errors so that
// a test can read the text a builtin raised instead of stopping on it.
class BackgroundTest : public assettest::AssetImageTest {
protected:
    void SetUp() override {
        AssetImageTest::SetUp();
        Background_RegisterBuiltins();
    }
    void TearDown() override {
        Code_Function_Free();
        // This flag is global and decides whether the chunk reader expects tileset words. Left set
        // by a tileset test, it would make the next test's classic entries be read in the wrong
        // format.
        Layers_InUse = false;
        AssetImageTest::TearDown();
    }
    // Each background with a picture of its own, `width` x 16 for the n-th.
    bool LoadBackgrounds(std::vector<std::optional<qxwriter::BackgroundInfo>> backgrounds) {
        const bool loaded = Load([&](qxwriter::ImageWriter& w, qxwriter::TexturePacker& packer) {
            // The width grows only for entries that are present. With slot 3 of five empty, the
            // widths are 10, 11, 12 and then 13 for index 4.
            uint32_t width = 10;
            // Taken by reference because the page label is stored into the entry itself, which has
            // to happen before the chunk is written from the same list.
            for (std::optional<qxwriter::BackgroundInfo>& b : backgrounds)
                if (b) b->page = packer.Add(assettest::Solid(width++, 16, 0xFF0000FF));
            qxwriter::AddBackgroundChunk(w, backgrounds);
        });
        Runtime_Error_SetCapture(true);  // after the load, which starts a new game
        return loaded;
    }
    // Takes the text and clears the flag together, so each expectation sees only the error of the
    // call before it and a later check of the flag starts from a clear state.
    static std::string ErrorText() {
        std::string text = Runtime_Error_Text();
        Runtime_Error_ClearFlag();
        return text;
    }
};

TEST_F(BackgroundTest, TheChunkFillsTheListAndTheBuiltinsAnswer) {
    // The nullopt entry still takes a slot: it counts towards the five and keeps b4 at index 4.
    ASSERT_TRUE(LoadBackgrounds({Named("b0", true), Named("b1"), Named("b2"), std::nullopt, Named("b4")}));
    EXPECT_EQ(Background_Count(), 5);
    EXPECT_EQ(Call("background_exists", {Num(3)}).Real(), 0);
    EXPECT_EQ(Call("background_get_name", {Num(3)}).Text(), "<undefined>");
    EXPECT_EQ(Call("background_name", {Num(4)}).Text(), "b4");
    EXPECT_EQ(Background_FindByName("b2"), 2);
    EXPECT_EQ(Background_FindByName("nothing"), -1);
    // Sizes are the page entries' untrimmed sizes.
    EXPECT_EQ(Call("background_get_width", {Num(0)}).Real(), 10);
    EXPECT_EQ(Call("background_get_width", {Num(4)}).Real(), 13);
    EXPECT_EQ(Call("background_get_height", {Num(1)}).Real(), 16);
    EXPECT_EQ(Call("background_get_transparent", {Num(0)}).Real(), 1);
    EXPECT_EQ(Call("background_get_transparent", {Num(1)}).Real(), 0);
    EXPECT_EQ(Call("background_get_smooth", {Num(1)}).Real(), 1);
    EXPECT_EQ(Call("background_get_preload", {Num(1)}).Real(), 0);
    // Three kinds of missing background: the empty slot 3, index 5 just past the end, and a
    // negative index. The answer is -1 because 0 is a valid answer for the flags.
    for (double absent : {3.0, 5.0, -1.0}) {
        EXPECT_EQ(Call("background_get_width", {Num(absent)}).Real(), -1);
        EXPECT_EQ(Call("background_get_height", {Num(absent)}).Real(), -1);
        EXPECT_EQ(Call("background_get_transparent", {Num(absent)}).Real(), -1);
        EXPECT_EQ(Call("background_get_smooth", {Num(absent)}).Real(), -1);
        EXPECT_EQ(Call("background_get_preload", {Num(absent)}).Real(), -1);
    }
    // A background from the chunk draws from its texture page entry and owns no bitmap. Saving and
    // taking alpha, tested further down, depend on this difference.
    EXPECT_NE(Background_Get(0)->GetPageEntry(), nullptr);
    EXPECT_EQ(Background_Get(0)->GetBitmap(), nullptr);
    EXPECT_EQ(Background_Get(0)->GetTileset().tileCount, 0);
}

TEST_F(BackgroundTest, DamagedEntriesFailTheLoad) {
    // The undamaged image has to load first. That leaves its bytes in image_ for patching and
    // shows that a later failure comes from the patched word alone.
    ASSERT_TRUE(LoadBackgrounds({Named("b0")}));
    const std::vector<uint8_t> good = image_;
    const uint32_t body = qxtest::ChunkBodyAt(good, "BGND");
    struct Damage {
        uint32_t at;
        uint32_t value;
        const char* says;
    };
    // The chunk body holds the count, then one offset for each background. The offset counts from
    // the start of the image, so it can be used directly as a position in the bytes.
    const uint32_t entry = qxtest::U32At(good, body + 4);
    // One word is broken in each case: a count of 1000 where one offset exists, an entry offset of
    // 4 that points outside the chunk, and a page reference ten bytes before the image's end. The
    // page reference is at entry + 16, after the name and three flag words of 4 bytes each.
    const Damage cases[] = {
        {body, 1000, "background offsets"},
        {body + 4, 4, "seek"},
        {entry + 16, uint32_t(good.size()) - 10, "background page entry"},
    };
    for (const Damage& c : cases) {
        // A new copy for each case keeps the damage from adding up, so the message found belongs
        // to this word.
        std::vector<uint8_t> damaged = good;
        qxtest::PutU32(damaged, c.at, c.value);
        qxtest::ConsoleCapture console;
        EXPECT_FALSE(LoadAndRun(damaged)) << c.says;
        EXPECT_NE(console.Text().find(c.says), std::string::npos) << console.Text();
    }
}

// A newer image's entry: the classic words, the tileset version and its words, then the ids.
std::vector<uint8_t> TilesetImage(uint32_t tileCount, uint32_t framesPerTile, uint32_t idsWritten) {
    return assettest::BuildAssetImage([&](qxwriter::ImageWriter& w, qxwriter::TexturePacker& packer) {
        const qxwriter::Label page = packer.Add(assettest::Solid(64, 32, 0xFFFFFFFF));
        qxwriter::ChunkBody& body = w.AddChunk("BGND");
        const qxwriter::Label entry = w.NewLabel();
        body.U32(1);
        body.Ref(entry);
        body.Mark(entry);
        body.StringRef("tiles");
        for (uint32_t v : {0u, 0u, 1u}) body.U32(v);
        body.Ref(page);
        // Tile width 16, height 8, borders 1 and 2 and 4 columns all differ, so a reader that
        // swapped two of them would fail the test.
        for (uint32_t v : {2u, 16u, 8u, 1u, 2u, 4u, framesPerTile, tileCount, 99u}) body.U32(v);
        // The two words join as 0x1 shifted up by 32 bits plus 0x89ABCDEF, giving 0x189ABCDEF. The
        // low word has its top bit set, so widening it as a signed number would give a wrong time.
        body.U32(0x89ABCDEF);  // frame time, low word
        body.U32(0x1);         // and high word
        for (uint32_t i = 0; i < idsWritten; ++i) body.U32(100 + i);
    });
}

TEST_F(BackgroundTest, NewerImagesCarryTilesetsBoundedByTheChunk) {
    Layers_InUse = true;
    // Three tiles of two frames need 3 x 2 = 6 ids, which is just what is written.
    ASSERT_TRUE(LoadAndRun(TilesetImage(3, 2, 6)));
    const BackgroundTileset& t = Background_Get(0)->GetTileset();
    EXPECT_EQ(t.tileWidth, 16);
    EXPECT_EQ(t.tileHeight, 8);
    EXPECT_EQ(t.borderX, 1);
    EXPECT_EQ(t.borderY, 2);
    EXPECT_EQ(t.columns, 4);
    EXPECT_EQ(t.framesPerTile, 2);
    EXPECT_EQ(t.tileCount, 3);
    EXPECT_EQ(t.frameTime, 0x189ABCDEFll);
    EXPECT_EQ(t.tileIds, (std::vector<uint32_t>{100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(Background_Get(0)->GetWidth(), 64);

    qxtest::ConsoleCapture console;
    // Five ids where the entry's own counts ask for six: the load has to fail rather than read on
    // past the chunk.
    EXPECT_FALSE(LoadAndRun(TilesetImage(3, 2, 5)));
    EXPECT_NE(console.Text().find("tile ids"), std::string::npos) << console.Text();
    // The classic format reads no tileset words.
    Layers_InUse = false;
    // The image that just failed loads now, because the ids it lacks are not looked at.
    ASSERT_TRUE(LoadAndRun(TilesetImage(3, 2, 5)));
    EXPECT_EQ(Background_Get(0)->GetTileset().tileCount, 0);
}

TEST_F(BackgroundTest, BackgroundsMadeAtRunTimeTakeTheNextIndex) {
    ASSERT_TRUE(LoadBackgrounds({Named("b0"), Named("b1")}));
    // Indices 0 and 1 came from the image, so the first background made at run time gets 2, and
    // its default name carries that number.
    const double filled = Call("background_create_colour", {Num(20), Num(10), Num(0x00FF00)}).Real();
    EXPECT_EQ(filled, 2);
    EXPECT_STREQ(Background_GetName(2), "__newbackground2");
    EXPECT_EQ(Call("background_get_width", {Num(2)}).Real(), 20);
    EXPECT_EQ(Call("background_get_preload", {Num(2)}).Real(), 1);
    EXPECT_EQ(Call("background_get_transparent", {Num(2)}).Real(), 0);
    ASSERT_NE(Background_Get(2)->GetBitmap(), nullptr);
    // Bitmap pixels are read as alpha, red, green, blue from the top byte down; the fill is fully
    // opaque.
    EXPECT_EQ(Background_Get(2)->GetBitmap()->GetPixels().pixels[0], 0xFF00FF00u);

    EXPECT_EQ(Call("background_create_gradient", {Num(4), Num(2), Num(0), Num(0xFFFFFF), Num(0)}).Real(), 3);
    EXPECT_EQ(Call("background_create_color", {Num(0), Num(-3), Num(0)}).Real(), 4);
    EXPECT_EQ(Background_Get(4)->GetWidth(), 1);  // sizes below 1 become 1

    // A deleted slot stays empty: the next background comes after the last.
    EXPECT_EQ(Call("background_delete", {Num(3)}).Real(), 1);
    EXPECT_EQ(Call("background_delete", {Num(3)}).Real(), 0);
    EXPECT_NE(ErrorText().find("Trying to delete non-existing background."), std::string::npos);
    EXPECT_EQ(Call("background_create_colour", {Num(1), Num(1), Num(0)}).Real(), 5);
    EXPECT_EQ(Call("background_exists", {Num(3)}).Real(), 0);

    EXPECT_EQ(Call("background_duplicate", {Num(3)}).Real(), -1);
    EXPECT_NE(ErrorText().find("Trying to duplicate non-existing background."), std::string::npos);
    const double copy = Call("background_duplicate", {Num(2)}).Real();
    // The index is 6, straight after the 5 made above, so the failed duplicate of slot 3 did not
    // use one up.
    EXPECT_EQ(copy, 6);
    EXPECT_EQ(Background_Get(6)->GetWidth(), 20);
    ASSERT_NE(Background_Get(6)->GetBitmap(), nullptr);
    // The copy has a bitmap object of its own, not a second pointer to the source's.
    EXPECT_NE(Background_Get(6)->GetBitmap(), Background_Get(2)->GetBitmap());

    // The first call fails because source slot 3 is empty, the second because destination 9 lies
    // past the last index, 6. An empty slot inside the list is accepted as a destination below.
    Call("background_assign", {Num(0), Num(3)});
    EXPECT_NE(ErrorText().find("Error assigning a background."), std::string::npos);
    Call("background_assign", {Num(9), Num(2)});
    EXPECT_NE(ErrorText().find("Error assigning a background."), std::string::npos);
    // A deleted destination gets a new record; a background assigned to itself stays whole.
    Call("background_assign", {Num(3), Num(2)});
    EXPECT_EQ(Call("background_get_width", {Num(3)}).Real(), 20);
    // An assignment that emptied its destination before copying would lose the pixels here, as
    // source and destination are the same record.
    Call("background_assign", {Num(2), Num(2)});
    EXPECT_EQ(Call("background_get_width", {Num(2)}).Real(), 20);
    EXPECT_NE(Background_Get(2)->GetBitmap(), nullptr);
    // ErrorText cleared the earlier errors, so a clear flag here means the last two assignments
    // raised none.
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(BackgroundTest, FilesAreLoadedFromTheSaveAreaAndSavedThere) {
    ASSERT_TRUE(LoadBackgrounds({Named("b0")}));
    qxtest::TempDir save, bundle;
    LoadSave_SetSavePrePend(save.Path());
    LoadSave_SetBundleDirectory(bundle.Path());
    const std::vector<uint8_t> png = qxwriter::EncodePng(assettest::Solid(7, 5, 0x11223380));
    ASSERT_TRUE(LoadSave_WriteFile("bg_test.png", png.data(), int32_t(png.size())));
    // The length 12 covers the text without its terminator. The file exists but cannot be decoded,
    // which is a different case from a missing file.
    ASSERT_TRUE(LoadSave_WriteFile("bg_broken.png", "not an image", 12));

    // Not transparent: the alpha is kept.
    const double added = Call("background_add", {Str("bg_test.png"), Num(0), Num(0)}).Real();
    ASSERT_EQ(added, 1);
    EXPECT_EQ(Background_Get(1)->GetWidth(), 7);
    // The file's bytes are red 11, green 22, blue 33, alpha 80; in the bitmap the alpha moves to
    // the top byte, giving 0x80112233.
    EXPECT_EQ(Background_Get(1)->GetBitmap()->GetPixels().pixels[0], 0x80112233u);
    EXPECT_EQ(Call("background_get_preload", {Num(1)}).Real(), 1);
    // A missing file gives -1 and takes no index: the broken file below still gets 2, although it
    // fails to decode.
    EXPECT_EQ(Call("background_add", {Str("no_such_file.png"), Num(0), Num(0)}).Real(), -1);
    {
        qxtest::ConsoleCapture console;
        EXPECT_EQ(Call("background_add", {Str("bg_broken.png"), Num(0), Num(0)}).Real(), 2);
        EXPECT_NE(console.Text().find("Failed to decode background data in bg_broken.png\n"), std::string::npos);
    }
    // A URL gives its index at once.
    EXPECT_EQ(Call("background_add", {Str("https://example.invalid/a.png"), Num(0), Num(0)}).Real(), 3);
    EXPECT_EQ(Call("background_exists", {Num(3)}).Real(), 1);

    // Fills the background that the broken file left behind, and sets its transparent flag from
    // the arguments.
    EXPECT_EQ(Call("background_replace", {Num(2), Str("bg_test.png"), Num(1), Num(1)}).Real(), 1);
    EXPECT_EQ(Call("background_get_width", {Num(2)}).Real(), 7);
    EXPECT_EQ(Call("background_get_transparent", {Num(2)}).Real(), 1);
    EXPECT_EQ(Call("background_replace", {Num(2), Str("no_such_file.png"), Num(1), Num(1)}).Real(), 0);
    EXPECT_EQ(Call("background_replace", {Num(7), Str("bg_test.png"), Num(1), Num(1)}).Real(), 0);
    EXPECT_NE(ErrorText().find("Trying to replace non-existing background."), std::string::npos);
    EXPECT_TRUE(Background_ReplaceKeepingFlags(1, "bg_test.png"));

    Call("background_save", {Num(1), Str("saved_bg.png")});
    EXPECT_TRUE(File_NameExists("saved_bg.png"));
    int32_t size = 0;
    uint8_t* saved = File_ReadFound("saved_bg.png", &size);
    ASSERT_NE(saved, nullptr);
    const qxwriter::Picture back = qxwriter::DecodePng({saved, size_t(size)}, "saved");
    // The buffer belongs to the caller and is freed only after decoding, since the picture keeps
    // its pixels in its own storage.
    MemoryManager_Free(saved);
    EXPECT_EQ(back.width, 7u);
    EXPECT_EQ(back.rgba, assettest::Solid(7, 5, 0x11223380).rgba);
    {
        qxtest::ConsoleCapture console;
        // Background 0 lives on a texture page and has no bitmap, so this gives only a console
        // message and writes no file. A missing index, as with 9 below, raises a runtime error
        // instead.
        Call("background_save", {Num(0), Str("from_page.png")});
        EXPECT_NE(console.Text().find("background_save() failed - no bitmap data available\n"), std::string::npos);
    }
    EXPECT_FALSE(File_NameExists("from_page.png"));
    Call("background_save", {Num(9), Str("x.png")});
    EXPECT_NE(ErrorText().find("Trying to save non-existing background bitmap."), std::string::npos);
    {
        qxtest::ConsoleCapture console;
        EXPECT_EQ(Call("background_add_background", {Num(0)}).Real(), -1);
        EXPECT_EQ(Call("background_replace_background", {Num(0), Num(1)}).Real(), -1);
        EXPECT_NE(console.Text().find("unsupported function"), std::string::npos);
    }
    // Drops the save and bundle paths, which point at directories that belong to this test alone.
    LoadSave_Reset();
}

TEST_F(BackgroundTest, AnImageLargerThanTheLargestTextureBecomesRed) {
    qxtest::ConsoleCapture console;
    // The source is green throughout, so a red pixel in the result shows that the picture was
    // replaced, not cropped or scaled.
    std::vector<uint32_t> pixels(10000 * 100, 0xFF00FF00);
    const std::unique_ptr<TBitmap> big = BitmapLoader::Create(pixels.data(), 10000, 100)->GetImage(0);
    CBackground background;
    background.CreateFromBitmap(*big, false, false, true, true);
    // Only the side over the limit is cut: 10000 becomes 8192 while the height stays 100.
    EXPECT_EQ(background.GetWidth(), 8192);
    EXPECT_EQ(background.GetHeight(), 100);
    ASSERT_NE(background.GetBitmap(), nullptr);
    EXPECT_EQ(background.GetBitmap()->GetWidth(), 8192);
    EXPECT_EQ(background.GetBitmap()->GetPixels().pixels[0], 0xFFFF0000u);
    EXPECT_NE(
        console.Text().find("Error creating background: image width or height exceeds maximum texture size of 8192\n"),
        std::string::npos);
}

TEST_F(BackgroundTest, AlphaComesFromAnotherBackgroundOnlyWhenBothOwnTheirPixels) {
    ASSERT_TRUE(LoadBackgrounds({Named("b0")}));
    Call("background_create_colour", {Num(2), Num(2), Num(0x808080)});
    Call("background_create_colour", {Num(2), Num(2), Num(0xFFFFFF)});
    Call("background_set_alpha_from_background", {Num(2), Num(1)});
    // Background 1 is grey with 0x80 in each channel, and that level becomes the alpha of
    // background 2, held in the top byte.
    EXPECT_EQ(Background_Get(2)->GetBitmap()->GetPixels().pixels[0] >> 24, 0x80u);
    qxtest::ConsoleCapture console;
    // Background 0 comes from the image and has no bitmap to take alpha from, so the call only
    // prints a message.
    Call("background_set_alpha_from_background", {Num(1), Num(0)});
    EXPECT_NE(console.Text().find("Both bitmaps need to be duplicated first\n"), std::string::npos);
}

}  // namespace
