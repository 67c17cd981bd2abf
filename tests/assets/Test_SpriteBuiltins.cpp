// The sprite builtins on OpenGL (headless), with an image of a sprite whose page entry is
// trimmed, a plain one and a background: queries and setters with the instances told, the
// refusals of vector and skeleton sprites, texture residency with its console lines, frames read
// back from the pages, and sprites made from the screen, from a surface and from a saved file
// drawing back the pixels they were made from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Test_AssetImage.h"
#include "assets/Function_Background.h"
#include "assets/Function_Draw.h"
#include "assets/Function_Sprite.h"
#include "assets/Sprite_Runtime.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Screenshot.h"
#include "common/Test_Support.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "data/File_Manage.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "render/GR_Primitive.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "writer/Writer_Vector.h"

namespace {

using assettest::kHeight;
using assettest::kWidth;
using calltest::Call;
using calltest::Num;
using calltest::Str;

// Written as 0xAARRGGBB, the order in which bitmap pixels and the screen are compared.
// GR_Draw_SetColour has red in the low byte instead, so 0x0000FF drawn there is read back as kRed.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
// Indices follow the order in which BuildImage adds its sprites, so the next sprite, loaded or
// made by a test, gets index 2.
constexpr int32_t kTrimmed = 0, kPlain = 1;

// Calls a builtin whose arguments and answer are all numbers; strings and arrays have to go
// through Call. A run-time int32_t needs double(...) at the call, since a braced list of doubles
// refuses narrowing.
double Real(const char* name, std::vector<double> args) {
    std::vector<ScriptValue> values;
    for (double v : args) values.push_back(Num(v));
    return Call(name, std::move(values)).Real();
}

// A one-row array of the values, owned by the caller.
ScriptValue Row(std::vector<ScriptValue> items) {
    ScriptValue array = ScriptValue::OfKind(VALUE_ARRAY);
    array.arr = ScriptArray_Create(&array);
    for (size_t i = 0; i < items.size(); ++i) {
        // Indices 0, 1, 2 and so on fill the first row; a second row would begin at 32000.
        array.arr->SetElement(items[i], int32_t(i));
        // The item's own payload is released once the element is set, so callers hand over their
        // values and have none of them left to free.
        items[i].FreePayload();
    }
    return array;
}

// A 64 x 16 page: red 8 x 8 at (0, 0), green 16 x 16 at (16, 0), blue 16 x 16 at (32, 0).
qxwriter::Picture Page() {
    qxwriter::Picture page;
    page.width = 64;
    page.height = 16;
    // Rows go top to bottom and pixels left to right, four bytes each, which gives 64 * 16 * 4 =
    // 4096 bytes.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // Red stops after row 7, while green and blue run the full height. The columns between
            // and after them, such as 8 to 15, stay fully transparent.
            const uint32_t argb = x < 8 && y < 8 ? kRed : x >= 16 && x < 32 ? kGreen : x >= 32 && x < 48 ? kBlue : 0;
            // The shifts give the bytes in the order red, green, blue, alpha: kRed becomes FF, 00,
            // 00, FF.
            for (int shift : {16, 8, 0, 24}) page.rgba.push_back(uint8_t(argb >> shift));
        }
    return page;
}

// Sprite 0: 16 x 16 whose red 8 x 8 was trimmed to its page entry at (4, 4); sprite 1: 16 x 16
// green; background 0: 16 x 16 blue. With `skeleton`, sprite 2 is a skeleton sprite.
std::vector<uint8_t> BuildImage(bool skeleton = false) {
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, qxtest::GameLikeHeader());
    std::vector<qxwriter::TexturePageInfo> entries(3);
    // Column i of the three arrays describes entry i. Entry 0 takes 8 x 8 pixels from x 0 and puts
    // them at (4, 4) of a 16 x 16 frame, so they cover 4 to 11 both ways; the other two fill their
    // frame.
    const int16_t sourceX[] = {0, 16, 32}, size[] = {8, 16, 16}, target[] = {4, 0, 0};
    for (size_t i = 0; i < entries.size(); ++i) {
        qxwriter::TexturePageInfo& e = entries[i];
        e.sourceX = sourceX[i];
        e.sourceWidth = e.sourceHeight = e.targetWidth = e.targetHeight = size[i];
        e.targetX = e.targetY = target[i];
        e.untrimmedWidth = e.untrimmedHeight = 16;
        // Sprites and the background refer to their entry by this label, and their chunks are
        // added before the one holding the entries.
        e.label = w.NewLabel();
    }
    std::vector<std::optional<qxwriter::SpriteInfo>> sprites;
    for (const char* name : {"spr_trimmed", "spr_plain"}) {
        qxwriter::SpriteInfo s;
        s.name = name;
        s.width = s.height = 16;
        // The edges are inclusive: 8 pixels from 4 on end at 4 + 8 - 1 = 11. The plain sprite gets
        // the same box although its green fills the whole frame.
        s.bbox = {4, 4, 11, 11};
        s.originX = 8;
        // The count before the push is the index of this sprite, so sprite 0 takes entry 0 and
        // sprite 1 entry 1. Entry 2 is left for the background.
        s.frames = {entries[sprites.size()].label};
        sprites.push_back(s);
    }
    if (skeleton) {
        qxwriter::SpriteInfo s;
        s.name = "spr_skeleton";
        s.width = s.height = 16;
        s.extended = true;
        s.kind = 2;
        s.skeleton = qxwriter::SkeletonStoredText("skeleton");
        s.atlas = qxwriter::SkeletonStoredText("atlas");
        // Only the first four bytes of a PNG signature, not a picture. The test that loads this
        // sprite just needs its kind to be refused.
        s.atlasImage = {0x89, 'P', 'N', 'G'};
        sprites.push_back(s);
    }
    qxwriter::AddSpriteChunk(w, sprites);
    qxwriter::BackgroundInfo background;
    background.name = "bg_blue";
    background.page = entries[2].label;
    qxwriter::AddBackgroundChunk(w, {background});
    qxwriter::AddTexturePageChunk(w, entries);
    // Both sprites and the background share this one page, which the residency test relies on.
    qxwriter::AddTextureChunk(w, {{0, qxwriter::EncodePng(Page())}});
    w.AddStringChunk();
    return w.Build();
}

// Sprite indices passed to the instance marker, in call order. It stands at namespace scope so
// that the marker, a lambda without captures, can write to it; it outlives a test, hence the
// clearing in SetUp.
std::vector<int32_t> g_marked;

// Registers the builtins and points file access at temporary directories, but loads no image: each
// test calls LoadImage itself, as it chooses between textures made at load or on demand, and with
// or without the skeleton sprite.
class SpriteBuiltins : public assettest::AssetDrawGL {
protected:
    void SetUp() override {
        AssetDrawGL::SetUp();
        Sprite_RegisterChunkReader();
        Code_Function_Free();
        Graphics_RegisterBuiltins();
        Sprite_RegisterBuiltins();
        Background_RegisterBuiltins();
        Background_RegisterTextureBuiltins();
        g_marked.clear();
        Sprite_SetInstanceMarker([](int32_t sprite) { g_marked.push_back(sprite); });
        LoadSave_SetSavePrePend(save_.Path());
        // AddVector writes its files straight into this directory and then opens them by bare name
        // through sprite_add.
        LoadSave_SetBundleDirectory(bundle_.Path());
    }
    void TearDown() override {
        // What SetUp added on top of the base fixture is undone first, and the base's own TearDown
        // runs last.
        Sprite_SetInstanceMarker(nullptr);
        LoadSave_Reset();
        Runtime_Error_Reset();
        Code_Function_Free();
        AssetDrawGL::TearDown();
    }
    // Loads the image; its textures made on demand when asked.
    void LoadImage(bool onDemand = false, bool skeleton = false) {
        // Set before the load so that it holds while the image is read, and written on every call
        // so that a value from an earlier test does not carry over.
        g_Options.createTexturesOnDemand = onDemand;
        image_ = BuildImage(skeleton);
        ASSERT_TRUE(LoadAndRun(image_));
        Runtime_Error_SetCapture(true);  // after the load, which starts a new game
    }
    // Gives the captured error text, or an empty string when none was raised, and clears the flag
    // so that the next check cannot pass on an old error.
    static std::string TakeError() {
        std::string text = Runtime_Error_Flag() ? Runtime_Error_Text() : "";
        Runtime_Error_ClearFlag();
        return text;
    }
    // A vector sprite from a ".qxs" file, with run-length masks when asked.
    int32_t AddVector(const char* name, bool masks) {
        qxwriter::VectorDataInfo info;
        info.bounds = {0, 800, 0, 800};
        info.frames.push_back({});
        if (masks) {
            // Without this mask sprite_set_precise refuses the sprite, so the flag selects which
            // of the two outcomes a test sees.
            info.maskWidth = info.maskHeight = 2;
            info.masks = {{0x83}};
        }
        qxwriter::WriteVectorFile(bundle_.File(name), info);
        return int32_t(Call("sprite_add", {Str(name), Num(1), Num(0), Num(0), Num(0), Num(0)}).Real());
    }
    // The page texture's device objects exist.
    static bool Resident(int32_t slot) {
        // Two ways to be absent: the slot has no device entry at all, or it has one whose texture
        // is not there.
        const DeviceTexture* texture = GR_Texture_GetDevice(slot);
        return texture && texture->texture;
    }
    static int32_t PageSlotOf(const CSprite& sprite) {
        // Goes from the first frame to its page entry and from there to the page's slot. It suits
        // sprites of the data image; the frame of a duplicated sprite is a SLOT reference instead.
        return GR_TPE_PageSlot(*GR_TPE_Get(sprite.GetTexture(0).value));
    }
    qxtest::TempDir save_, bundle_;
};

TEST_F(SpriteBuiltins, QueriesAnswerForDataImageSpritesAndMinusOneWithoutOne) {
    LoadImage();
    struct Case {
        const char* name;
        double trimmed;  // of sprite 0; every query answers -1 past the end
    };
    const Case cases[] = {
        {"sprite_get_number", 1},      {"sprite_get_width", 16},      {"sprite_get_height", 16},
        {"sprite_get_xoffset", 8},     {"sprite_get_yoffset", 0},     {"sprite_get_bbox_mode", 0},
        {"sprite_get_bbox_left", 4},   {"sprite_get_bbox_right", 11}, {"sprite_get_bbox_top", 4},
        {"sprite_get_bbox_bottom", 11}, {"sprite_get_transparent", 1}, {"sprite_get_smooth", 0},
        {"sprite_get_preload", 1},     {"sprite_get_precise", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real(c.name, {kTrimmed}), c.trimmed) << c.name;
        // Index 2 is the first one past the two loaded sprites, and -1 lies below the range, so
        // both ends are tried.
        EXPECT_EQ(Real(c.name, {2}), -1) << c.name;
        EXPECT_EQ(Real(c.name, {-1}), -1) << c.name;
    }
    EXPECT_EQ(Real("sprite_exists", {kPlain}), 1);
    EXPECT_EQ(Real("sprite_exists", {2}), 0);
    EXPECT_EQ(Call("sprite_get_name", {Num(kPlain)}).Text(), "spr_plain");
    EXPECT_EQ(Call("sprite_name", {Num(2)}).Text(), "<undefined>");
    // These answer 0 whether or not they are given a meaningful index, and change nothing the test
    // looks at.
    for (const char* zero : {"sprite_set_cache_size", "sprite_get_tpe", "font_set_cache_size"})
        EXPECT_EQ(Real(zero, {0, 1}), 0) << zero;
    EXPECT_EQ(Real("sprite_set_cache_size_ext", {0, 1, 2}), 0);
    {
        // The inner scope ends the console capture right after the two unsupported calls.
        qxtest::ConsoleCapture console;
        EXPECT_EQ(Real("sprite_add_sprite", {0}), -1);
        EXPECT_EQ(Real("sprite_replace_sprite", {0, 1}), -1);
        EXPECT_NE(console.Text().find("unsupported function"), std::string::npos);
    }
}

TEST_F(SpriteBuiltins, SettersChangeTheShapeAndTellTheInstances) {
    LoadImage();
    const CSprite& sprite = *Sprite_Get(kPlain);
    Real("sprite_set_bbox", {kPlain, 1, 2, 3, 4});  // automatic: the box stays
    EXPECT_EQ(sprite.m_bboxLeft, 4);
    EXPECT_EQ(sprite.m_bboxBottom, 11);
    // In mode 2 the very call that was ignored above takes effect; its numbers are left 1, top 2,
    // right 3 and bottom 4.
    Real("sprite_set_bbox_mode", {kPlain, 2});
    Real("sprite_set_bbox", {kPlain, 1, 2, 3, 4});
    EXPECT_EQ(sprite.m_bboxLeft, 1);
    EXPECT_EQ(sprite.m_bboxTop, 2);
    EXPECT_EQ(sprite.m_bboxBottom, 4);
    Real("sprite_set_offset", {kPlain, -3, 5});
    EXPECT_EQ(Real("sprite_get_xoffset", {kPlain}), -3);
    Real("sprite_set_precise", {kPlain, 1});
    EXPECT_EQ(Real("sprite_get_precise", {kPlain}), 1);
    // Five setter calls came before: the box twice, the mode, the offset and the precise flag. The
    // getters in between add nothing.
    EXPECT_EQ(g_marked, std::vector<int32_t>(5, kPlain)) << "every setter marks, the box unchanged or not";
    Real("sprite_set_offset", {7, 0, 0});
    EXPECT_EQ(g_marked.size(), 5u) << "no sprite, nothing marked";

    // Vector sprites take precise collision only with masks.
    const int32_t masked = AddVector("masked.qxs", true), bare = AddVector("bare.qxs", false);
    ASSERT_GE(masked, 0);
    ASSERT_GE(bare, 0);
    Real("sprite_set_precise", {double(masked), 1});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Real("sprite_get_precise", {double(masked)}), 1);
    Real("sprite_set_precise", {double(bare), 1});
    EXPECT_NE(TakeError().find("sprite_set_precise: can't set precise collision on vector sprite with no collision "
                               "masks generated"),
              std::string::npos);
    EXPECT_EQ(Real("sprite_get_precise", {double(bare)}), 0);
    // Only the accepted call on the masked sprite adds to the five. The refused one marks nothing,
    // and neither does adding the two vector sprites.
    EXPECT_EQ(g_marked.size(), 6u);
}

TEST_F(SpriteBuiltins, VectorAndSkeletonSpritesAreRefusedWithTheirTexts) {
    LoadImage(false, true);
    const int32_t skeleton = 2;
    ASSERT_EQ(Sprite_Get(skeleton)->m_kind, SPRITE_KIND_SKELETON);
    const int32_t vector = AddVector("shape.qxs", false);
    // Held as doubles because the braced argument lists below would refuse the run-time int32_t as
    // narrowing.
    const double v = vector, k = skeleton, p = kPlain;
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* text;
    };
    // Some rows also fix the order of the checks. With a skeleton destination and a vector source,
    // sprite_assign reports the vector source, so both sides are tested for vector before either
    // is tested for skeleton. With two skeletons, sprite_merge names the destination first.
    const Case cases[] = {
        {"sprite_duplicate", {v}, "sprite_duplicate: not supported for vector sprites"},
        {"sprite_duplicate", {k}, "sprite_duplicate: not supported for skeleton based sprites"},
        {"sprite_assign", {v, k}, "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", {k, v}, "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_assign", {k, p},
         "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_assign", {p, k},
         "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_assign", {p, 99}, "Cannot assign to or from non-existing sprite"},
        {"sprite_merge", {v, p}, "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_merge", {p, v}, "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_merge", {k, k},
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_merge", {p, k},
         "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_merge", {99, p}, "Cannot merge to or from non-existing sprite"},
        {"sprite_merge", {p, p}, "sprite_merge() requires the destination sprite to have been duplicated"},
        {"sprite_collision_mask", {v, 1, 0, 0, 0, 0, 0, 0, 0}, "sprite_collision_mask: not supported for vector sprites"},
        {"sprite_add_from_screen", {v, 0, 0, 4, 4, 0, 0}, "sprite_add_from_screen: not supported with vector sprites"},
        {"sprite_add_from_surface", {v, 0, 0, 0, 4, 4, 0, 0},
         "sprite_add_from_surface: not supported with vector sprites"},
        {"sprite_set_alpha_from_sprite", {v, p},
         "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite"},
        {"sprite_set_alpha_from_sprite", {p, v},
         "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
         "vector sprite"},
        {"sprite_set_alpha_from_sprite", {p, p},
         "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(Num(a));
        Call call(c.name, std::move(args));
        // A refused call answers undefined, not -1 or 0, which is why Call is used here and not
        // Real.
        EXPECT_EQ(call.Kind(), VALUE_UNDEFINED) << c.name;
        // TakeError also clears the error, so each row is judged on its own message. The text is
        // searched for, as the full message may hold more.
        EXPECT_NE(TakeError().find(c.text), std::string::npos) << c.name << ": " << c.text;
    }
    // Saving names the vector kind for every other kind too.
    Call("sprite_save", {Num(k), Num(0), Str("k.png")});
    EXPECT_NE(TakeError().find("sprite_save: not supported for vector sprites"), std::string::npos);
    Call("sprite_save_strip", {Num(v), Str("v.png")});
    EXPECT_NE(TakeError().find("sprite_save_strip: not supported for vector sprites"), std::string::npos);
}

TEST_F(SpriteBuiltins, PrefetchAndFlushMakeTexturesResidentAndSayWhatTheySkip) {
    // With textures made on demand the page starts without a device texture, so the prefetch below
    // is what makes it resident.
    LoadImage(true);
    const int32_t page = PageSlotOf(*Sprite_Get(kTrimmed));
    ASSERT_FALSE(Resident(page));
    {
        qxtest::ConsoleCapture console;
        // One good entry, one of the wrong type and one unknown index. The bad ones are reported
        // and passed over, the good one still loads the page, and the answer stays 0.
        Call call("sprite_prefetch_multi", {Row({Num(0), Str("x"), Num(99)})});
        EXPECT_EQ(call.Real(), 0);
        EXPECT_EQ(console.Text(), "sprite_prefetch_multi: array entry 1 has wrong type\n"
                                  "sprite_prefetch_multi: Sprite id 99 not found\n");
    }
    EXPECT_TRUE(Resident(page));
    // The page is shared, so flushing one sprite drops the texture for the other sprite and the
    // background too.
    EXPECT_EQ(Real("sprite_flush", {kTrimmed}), 0);
    EXPECT_FALSE(Resident(page));
    EXPECT_EQ(Real("sprite_prefetch", {kPlain}), 0);
    EXPECT_TRUE(Resident(page));

    // Backgrounds are made resident by their flush builtins too.
    const int32_t backgroundPage = page;  // one page holds everything
    Real("sprite_flush", {kPlain});
    ASSERT_FALSE(Resident(backgroundPage));
    EXPECT_EQ(Real("background_flush", {0}), 0);
    EXPECT_TRUE(Resident(backgroundPage));
    Real("sprite_flush", {kPlain});
    EXPECT_EQ(Call("background_flush_multi", {Row({Num(0)})}).Real(), 0);
    EXPECT_TRUE(Resident(backgroundPage));

    const int32_t vector = AddVector("shape.qxs", false);
    struct Case {
        const char* name;
        // A function instead of ready values, since the vector index is only known at run time and
        // each row builds its own arrays.
        std::vector<ScriptValue> (*args)(int32_t vector);
        double result;
        const char* line;
    };
    // An unknown index is reported but still answers 0; a vector sprite or an argument that is no
    // array answers -1. In the row with the vector and 42, only the vector is reported, so the
    // call stops there and never gets to 42.
    const Case cases[] = {
        {"sprite_prefetch", [](int32_t) { return std::vector<ScriptValue>{Num(42)}; }, 0,
         "sprite_prefetch: Sprite id 42 not found\n"},
        {"sprite_flush", [](int32_t v) { return std::vector<ScriptValue>{Num(v)}; }, -1,
         "sprite_flush: not supported for vector sprites (sprite id 2)\n"},
        {"sprite_flush_multi", [](int32_t v) { return std::vector<ScriptValue>{Row({Num(v), Num(42)})}; }, -1,
         "sprite_flush_multi: not supported for vector sprites (sprite id 2)\n"},
        {"sprite_flush_multi", [](int32_t) { return std::vector<ScriptValue>{Num(0)}; }, -1,
         "sprite_flush_multi: parameter should be array of sprite indices\n"},
        {"background_prefetch_multi", [](int32_t) { return std::vector<ScriptValue>{Str("b")}; }, -1,
         "background_prefetch_multi: parameter should be array of sprite indices\n"},
        {"background_prefetch_multi", [](int32_t) { return std::vector<ScriptValue>{Row({Num(5)})}; }, 0,
         "background_prefetch_multi: Background id 5 not found\n"},
        {"background_prefetch", [](int32_t) { return std::vector<ScriptValue>{Num(5)}; }, 0,
         "background_prefetch: Background id 5 not found\n"},
    };
    // The expected lines above spell out "sprite id 2", so the index is checked before they are
    // compared.
    ASSERT_EQ(vector, 2);
    for (const Case& c : cases) {
        // A fresh capture per row lets the console text be compared exactly, with no lines from
        // earlier rows.
        qxtest::ConsoleCapture console;
        Call call(c.name, c.args(vector));
        EXPECT_EQ(call.Real(), c.result) << c.name;
        EXPECT_EQ(console.Text(), c.line) << c.name;
    }
    // An array of two rows is no list of indices.
    ScriptValue two = Row({Num(0)});
    ScriptValue second = Num(1);
    // Index 32000 is the first column of the second row, so the array now has two rows.
    two.arr->SetElement(second, 32000);
    qxtest::ConsoleCapture console;
    EXPECT_EQ(Call("sprite_prefetch_multi", {two}).Real(), -1);
    EXPECT_EQ(console.Text(), "sprite_prefetch_multi: array parameter invalid\n");
}

TEST_F(SpriteBuiltins, ReplaceAnswersMinusOneWithoutASpriteOrWithTheWrongCount) {
    LoadImage();
    struct Case {
        std::vector<double> numbers;  // after the index and the file
        int32_t index;
        double result;
    };
    ASSERT_TRUE(LoadSave_WriteFile("strip.png", "none", 4));  // no picture: the load fails
    // The index and the file come on top of the numbers: five numbers make the seven arguments
    // wanted, four make only six. The last row passes both checks and answers 0 because the file
    // holds no picture.
    const Case cases[] = {
        {{2, 0, 0, 0, 0}, 9, -1},      // no sprite
        {{2, 0, 0, 0}, kPlain, -1},    // six arguments
        {{2, 0, 0, 0, 0}, kPlain, 0},  // nothing to load
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args{Num(c.index), Str("strip.png")};
        for (double n : c.numbers) args.push_back(Num(n));
        EXPECT_EQ(Call("sprite_replace", std::move(args)).Real(), c.result) << c.numbers.size();
    }
    EXPECT_EQ(Real("sprite_delete", {9}), -1);
    // This answer of 1 also shows that the failed replacement left the sprite in place; after the
    // deletion its index counts as missing everywhere.
    EXPECT_EQ(Real("sprite_delete", {kPlain}), 1);
    EXPECT_EQ(Real("sprite_exists", {kPlain}), 0);
    EXPECT_EQ(Real("sprite_duplicate", {kPlain}), -1);
}

TEST_F(SpriteBuiltins, ADuplicatedDataImageSpriteHasItsTrimmedMarginsAsZeroPixels) {
    LoadImage();
    const int32_t copy = int32_t(Real("sprite_duplicate", {kTrimmed}));
    ASSERT_EQ(copy, 2);
    const CSprite& sprite = *Sprite_Get(copy);
    ASSERT_EQ(sprite.FrameBitmaps().size(), 1u);
    const CBitmap32& frame = sprite.FrameBitmaps()[0];
    ASSERT_EQ(frame.GetWidth(), 16);
    ASSERT_EQ(frame.GetHeight(), 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // The 8 x 8 entry placed at 4 covers 4 to 11 in both directions. Outside it the whole
            // pixel must be 0, alpha included.
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            EXPECT_EQ(frame.GetPixels().pixels[y * 16 + x], inside ? kRed : 0u) << x << ", " << y;
        }
    EXPECT_TRUE(sprite.m_ownPageEntries);
    EXPECT_EQ(sprite.GetTexture(0).kind, SpriteFrameRef::SLOT);
    EXPECT_EQ(sprite.m_bboxLeft, 4) << "the box stays as the image gave it";
    // The copy owns its bitmaps: it can be saved, merged and take alpha from another copy.
    Call("sprite_save", {Num(copy), Num(0), Str("copy.png")});
    EXPECT_TRUE(File_NameExists("copy.png"));
    // Merging the copy into itself appends its own single frame, giving 2. The same call on a
    // sprite of the data image is refused, as that one was not duplicated.
    Call("sprite_merge", {Num(copy), Num(copy)});
    EXPECT_EQ(Real("sprite_get_number", {double(copy)}), 2);
    {
        qxtest::ConsoleCapture console;
        Call("sprite_save", {Num(kTrimmed), Num(0), Str("page.png")});
        EXPECT_EQ(console.Text(), "sprite_save() failed - no bitmap data available\n");
        Call("sprite_save_strip", {Num(kTrimmed), Str("page.png")});
        // The capture keeps growing, so the line of the first call is expected again in front of
        // the second. Duplicating sprite 0 gave the copy bitmaps but not sprite 0 itself.
        EXPECT_EQ(console.Text(), "sprite_save() failed - no bitmap data available\n"
                                  "sprite_save_strip() failed - Missing bitmap data\n");
    }
    EXPECT_FALSE(File_NameExists("page.png"));

    // Frames added to a data-image sprite read its frames back first.
    Call("sprite_add_from_screen", {Num(kPlain), Num(0), Num(0), Num(8), Num(8), Num(0), Num(0)});
    EXPECT_EQ(Real("sprite_get_number", {kPlain}), 2);
    ASSERT_EQ(Sprite_Get(kPlain)->FrameBitmaps().size(), 2u);
    EXPECT_EQ(Sprite_Get(kPlain)->FrameBitmaps()[0].GetPixels().pixels[0], kGreen);
    EXPECT_EQ(Sprite_Get(kPlain)->FrameBitmaps()[1].GetWidth(), 16) << "resized to the sprite";
}

TEST_F(SpriteBuiltins, SpritesFromTheScreenASurfaceAndASavedFileDrawBackTheirPixels) {
    LoadImage();
    // A picture whose rows and columns differ: red 20 x 10, green below it, blue beside.
    GR_Draw_SetColour(0x0000FF);
    // The far corner is included, so 0 to 19 is 20 columns and 0 to 9 is 10 rows. Together the
    // three rectangles fill exactly 24 x 16.
    GR_Draw_Rectangle(0, 0, 19, 9, false);
    GR_Draw_SetColour(0x00FF00);
    GR_Draw_Rectangle(0, 10, 19, 15, false);
    GR_Draw_SetColour(0xFF0000);
    GR_Draw_Rectangle(20, 0, 23, 15, false);
    const std::vector<uint32_t> before = Screen();
    // Cuts a 24 x 16 piece out of a full screen with its top left at (x0, y0). Alpha is forced to
    // opaque, so the comparisons depend on colour alone.
    const auto part = [](const std::vector<uint32_t>& screen, int32_t x0, int32_t y0) {
        std::vector<uint32_t> pixels;
        for (int32_t y = y0; y < y0 + 16; ++y)
            for (int32_t x = x0; x < x0 + 24; ++x) pixels.push_back(screen[size_t(y * kWidth + x)] | 0xFF000000u);
        return pixels;
    };
    const std::vector<uint32_t> made = part(before, 0, 0);

    const int32_t fromScreen =
        int32_t(Real("sprite_create_from_screen", {0, 0, 24, 16, 0, 0, 0, 0}));
    const double surface = Call("surface_create", {Num(24), Num(16)}).Real();
    ASSERT_GE(surface, 0);
    ASSERT_EQ(Real("surface_set_target", {surface}), 1);
    // Opaque black under the drawing gives the surface full alpha before the sprite is captured
    // back from it.
    GR_Draw_Clear(0xFF000000u);
    GR_Draw_SetColour(0xFFFFFF);
    // The sprites form a chain: the screen sprite is drawn to the surface, the surface sprite is
    // read from it, and the file sprite comes from saving that. A fault early in the chain
    // therefore shows in the later ones too.
    Sprite_Get(fromScreen)->Draw(0, 0, 0);
    // Drawing has to return to the screen here, or the sprites below would land on the surface and
    // not in Screen().
    ASSERT_EQ(Real("surface_reset_target", {}), 1);
    const int32_t fromSurface =
        int32_t(Real("sprite_create_from_surface", {surface, 0, 0, 24, 16, 0, 0, 0, 0}));
    Call("sprite_save", {Num(fromSurface), Num(0), Str("saved.png")});
    const int32_t fromFile =
        int32_t(Call("sprite_add", {Str("saved.png"), Num(1), Num(0), Num(0), Num(0), Num(0)}).Real());
    ASSERT_GE(fromFile, 0);
    EXPECT_EQ(Sprite_Get(fromFile)->FrameBitmaps()[0].GetPixels().pixels[0],
              Sprite_Get(fromSurface)->FrameBitmaps()[0].GetPixels().pixels[0]);
    const CBitmap32& saved = Sprite_Get(fromFile)->FrameBitmaps()[0];
    const CBitmap32& captured = Sprite_Get(fromSurface)->FrameBitmaps()[0];
    // Compares all 24 * 16 = 384 pixels with their alpha, which the screen comparisons below leave
    // out.
    EXPECT_EQ(std::vector<uint32_t>(saved.GetPixels().pixels, saved.GetPixels().pixels + 24 * 16),
              std::vector<uint32_t>(captured.GetPixels().pixels, captured.GetPixels().pixels + 24 * 16))
        << "sprite_save then sprite_add round-trips the frame exactly";

    // Wipes the original rectangles, so what is read back can only come from the three sprites.
    Clear();
    GR_Draw_SetColour(0xFFFFFF);
    // The sprites are 24 wide and 100 apart, so none overlaps another or its piece of screen.
    Sprite_Get(fromScreen)->Draw(0, 100, 40);
    Sprite_Get(fromSurface)->Draw(0, 200, 40);
    Sprite_Get(fromFile)->Draw(0, 300, 40);
    const std::vector<uint32_t> after = Screen();
    qxtest::KeepScreenshot("sprites_from_screen_surface_file", after, kWidth, kHeight);
    EXPECT_EQ(part(after, 100, 40), made) << "from the screen";
    EXPECT_EQ(part(after, 200, 40), made) << "from a surface";
    EXPECT_EQ(part(after, 300, 40), made) << "from the saved file";
    EXPECT_EQ(made[0], kRed);
    // Row 12, column 0 lies in the green part, which starts at row 10; column 23 below is the last
    // one of the blue strip.
    EXPECT_EQ(made[size_t(12 * 24)], kGreen);
    EXPECT_EQ(made[23], kBlue);

    // A rectangle that cannot be read: a new sprite stays empty, an existing one unchanged.
    const int32_t outside = int32_t(Real("sprite_create_from_screen", {kWidth + 5, 0, 4, 4, 0, 0, 0, 0}));
    EXPECT_EQ(Real("sprite_get_number", {double(outside)}), 0);
    Call("sprite_add_from_screen", {Num(fromScreen), Num(kWidth + 5), Num(0), Num(4), Num(4), Num(0), Num(0)});
    EXPECT_EQ(Real("sprite_get_number", {double(fromScreen)}), 1);

    // A strip of two frames on opaque black.
    Call("sprite_add_from_surface",
         {Num(fromScreen), Num(surface), Num(0), Num(0), Num(12), Num(8), Num(0), Num(0)});
    EXPECT_EQ(Real("sprite_get_number", {double(fromScreen)}), 2);
    Call("sprite_save_strip", {Num(fromScreen), Str("strip.png")});
    const int32_t strip =
        int32_t(Call("sprite_add", {Str("strip.png"), Num(2), Num(0), Num(0), Num(0), Num(0)}).Real());
    ASSERT_GE(strip, 0);
    // Two frames of 24 side by side make a 48 wide picture, which sprite_add splits by the frame
    // count of 2. The added frame was 12 x 8 but was stretched to the sprite's size first.
    EXPECT_EQ(Real("sprite_get_width", {double(strip)}), 24);
    // The 12 x 8 piece of the surface lies wholly inside the 20 x 10 red area, so the second frame
    // is red even after scaling.
    EXPECT_EQ(Sprite_Get(strip)->FrameBitmaps()[1].GetPixels().pixels[0], kRed);
}

}  // namespace
