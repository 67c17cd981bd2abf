// Skeleton sprites against the double plug-in (tests/assets/double): loading from the data image
// and from files, the back ends, frame timing, posing, skins, attachments, bones through ds maps,
// bounds and collisions, copies, drawing (OpenGL, pixels read back), the skeleton builtins, and
// the runner's hooks in a running game.
// What the runtime itself does (its formats, mixing, transforms, polygon tests) is the double's.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Test_AssetsSupport.h"
#include "assets/Function_Skeleton.h"
#include "assets/Skeleton_BackEnd.h"
#include "assets/Skeleton_Instance.h"
#include "assets/Skeleton_Sprite.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_InstanceWorld.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Screenshot.h"
#include "common/Test_Support.h"
#include "core/Timing_Clock.h"
#include "core/Value_Script.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/LoadSave_Paths.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "os/OS_DynLib.h"
#include "render/GR_Batch.h"
#include "render/GR_Image.h"
#include "render/GR_Primitive.h"
#include "render/GR_State.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"
#include "render/Test_ImagePages.h"
#include "render/Test_Picture.h"
#include "runner/Runner_CommandLine.h"
#include "core/Options_Runner.h"

namespace {

// These are opaque pixels as the screen is read back, alpha in the top byte and red below it.
// Colours handed to the draw calls are ordered 0xBBGGRR instead, so 0x0000FF there paints what
// kRed is here.
constexpr uint32_t kClear = 0xFF202020, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
// Each region line gives a name, a left, a top, a width and a height. The three regions must match
// the squares PagePng() paints: "hand" starts at x 8, which is the green square. The page line
// names page.png, so the test that loads from files has to write the picture under that name.
constexpr const char* kAtlas = "page page.png\nregion body 0 0 8 8\nregion hand 8 0 8 8\nregion body_red 16 0 8 8\n";

// A 24 x 8 page: red, green and blue squares of 8 x 8, as PNG bytes.
std::vector<uint8_t> PagePng() {
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 24; ++x)
            rgba.insert(rgba.end(), {uint8_t(x < 8 ? 0xFF : 0), uint8_t(x >= 8 && x < 16 ? 0xFF : 0),
                                     uint8_t(x >= 16 ? 0xFF : 0), 0xFF});
    std::vector<uint8_t> png;
    // The callback captures nothing, so the vector travels through the void pointer given as the
    // last argument. Appending keeps the bytes right whether the encoder hands them over in one
    // call or in several.
    GR_PNG_Encode(rgba.data(), 24, 8, [](void* out, const uint8_t* bytes, size_t size) {
        auto& v = *static_cast<std::vector<uint8_t>*>(out);
        v.insert(v.end(), bytes, bytes + size);
        return true;
    }, &png);
    return png;
}

// Both texts are stored scrambled, as the loader expects to unscramble them, while the PNG goes in
// as it is. The atlas is the same for every caller; passing a skeleton text the double refuses is
// how a test gets a damaged sprite.
qxwriter::SpriteInfo SkeletonSpriteInfo(const std::string& skeleton) {
    qxwriter::SpriteInfo s;
    s.name = "spr_skeleton";
    s.width = s.height = 16;
    s.extended = true;
    s.kind = 2;
    s.skeleton = qxwriter::SkeletonStoredText(skeleton);
    s.atlas = qxwriter::SkeletonStoredText(kAtlas);
    s.atlasImage = PagePng();
    s.atlasWidth = 24;
    s.atlasHeight = 8;
    return s;
}

// Sprite 0 the skeleton sprite, sprite 1 a bitmap sprite "spr_badge" on the page's middle square.
assetstest::SpriteImage SkeletonAndBadge(qxwriter::ImageWriter& w, const std::string& skeleton) {
    // The label ties the badge's single frame to its texture page entry, so both must carry the
    // same one. The source square starts at x 8 of texture 0, which makes the badge green. The
    // order of the sprites matters, since the tests fetch them by number, 0 and 1.
    assetstest::SpriteImage image;
    qxwriter::SpriteInfo badge;
    badge.name = "spr_badge";
    badge.width = badge.height = 8;
    qxwriter::TexturePageInfo page;
    page.sourceX = 8;
    page.sourceWidth = page.sourceHeight = page.targetWidth = page.targetHeight = 8;
    page.untrimmedWidth = page.untrimmedHeight = 8;
    page.label = w.NewLabel();
    badge.frames.push_back(page.label);
    image.pages.push_back(page);
    image.sprites = {SkeletonSpriteInfo(skeleton), badge};
    image.textures = {{0, PagePng()}};
    return image;
}

// The number under `key` of a fresh map filled by `fill`; NaN when absent. Whether "parent" was
// written goes to `parent`.
template <typename Fill>
double MapValue(Fill fill, const char* key, std::string* parent = nullptr) {
    // A missing key gives NaN, and since NaN equals nothing and is near nothing, an expected
    // number cannot match by accident. The texts made for the lookups are freed by hand, and the
    // map is destroyed before returning.
    const int32_t map = DS_CreateMap();
    EXPECT_TRUE(fill(map));
    CDS_Map* m = DS_GetMap(map);
    ScriptValue k;
    k.InitString(key);
    DS_MapEntry* entry = m->Find(k);
    k.FreePayload();
    const double value = entry ? entry->value.AsReal() : NAN;
    // Three answers are kept apart: the parent's name, "?" for an entry that is not text, and
    // "(none)" when nothing was written. The text is copied into the string before the map goes,
    // because it belongs to the map's entry.
    if (parent) {
        ScriptValue p;
        p.InitString("parent");
        const DS_MapEntry* found = m->Find(p);
        p.FreePayload();
        *parent = found ? (found->value.GetText() ? found->value.GetText() : "?") : "(none)";
    }
    DS_MapDestroy(map);
    return value;
}

// The double's extra exports, seen through the library the runner loaded.
struct DoubleProbe {
    // Opening a library that is already loaded gives the same module again with one more
    // reference, so the counters read here are the ones the runner's calls change. Make a probe
    // while the plug-in is in use, or it would load a fresh module with fresh counters.
    DoubleProbe() : library(OS_DynLibOpen(QX_SKELETON_DOUBLE)) {}
    ~DoubleProbe() { OS_DynLibClose(library); }
    template <typename F>
    F Get(const char* name) const {
        // The caller spells out the export's signature as F and nothing checks it, so it has to
        // agree exactly with the double's own declaration.
        return reinterpret_cast<F>(OS_DynLibSymbol(library, name));
    }
    int32_t WorldUpdates() const { return Get<int32_t (*)()>("skeleton_double_world_updates")(); }
    OS_DynLib* library;
};

// Not an instance: the hooks below give it the state under test, and nothing reads it.
CInstance* const kCaller = reinterpret_cast<CInstance*>(uintptr_t(0x1000));
// The state the hook hands out for kCaller; any other instance, null included, gets none. While it
// is null even kCaller counts as an instance without a skeleton.
CSkeletonInstance* g_callerState = nullptr;
std::vector<double> g_imageIndexSets;

// Each test runs with the double in use and with hooks that answer from the globals above instead
// of a running game. Tests that need more hooks copy the installed set, change one and install it
// again, so these two stay in place.
class Skeletons : public rendertest::ImagePages {
protected:
    void SetUp() override {
        ImagePages::SetUp();
        Sprite_UnloadAll();
        Skeleton_ResetBackEndState();  // another suite may have had its note said
        Sprite_RegisterChunkReader();
        // An assertion rather than an expectation: without the double every later check would fail
        // for the same reason, so the test stops here.
        ASSERT_TRUE(Skeleton_UsePlugin(QX_SKELETON_DOUBLE));
        SkeletonHooks hooks;
        hooks.instanceSkeleton = [](CInstance* instance) { return instance == kCaller ? g_callerState : nullptr; };
        hooks.setImageIndex = [](CInstance*, double index) { g_imageIndexSets.push_back(index); };
        Skeleton_InstallHooks(hooks);
        g_callerState = nullptr;
        g_imageIndexSets.clear();
    }
    void TearDown() override {
        // The states go first, while the plug-in that made their skeletons is still in use; the
        // sprites follow, and then the back end is switched off. Turning this order round would
        // release plug-in objects after their library was given up.
        states_.clear();
        g_callerState = nullptr;
        Sprite_UnloadAll();
        Skeleton_UseAbsent();
        Skeleton_ResetBackEndState();
        // Empty hooks replace those of the test, so no later suite calls lambdas that answer from
        // this fixture's globals.
        Skeleton_InstallHooks({});
        ImagePages::TearDown();
    }
    // An image holding the skeleton sprite and the badge.
    CSprite* LoadSkeleton(const std::string& skeleton = "double-skeleton") {
        // A skeleton text that the double refuses does not fail the load: the sprite is still
        // made, and the refusal shows when its skeleton is asked for. Only the sprite's number is
        // relied on here, 0 as SkeletonAndBadge() orders them.
        qxwriter::ImageWriter w;
        EXPECT_TRUE(Load(assetstest::BuildSpriteImage(w, SkeletonAndBadge(w, skeleton))));
        return Sprite_Get(0);
    }
    // The fixture owns the state until TearDown(). Growing the vector moves the owning pointers
    // and not the states, so a pointer returned earlier stays good when more are made. For a
    // sprite without a skeleton the result is null.
    CSkeletonInstance* State(CSprite* sprite) {
        states_.emplace_back(CSkeletonInstance::Create(sprite));
        return states_.back().get();
    }
    // Reads one number of the bone's current state in this instance, not of the setup data all
    // instances share. An unknown bone fails the expectation inside MapValue().
    static double Bone(const CSkeletonInstance& s, const char* bone, const char* key) {
        return MapValue([&](int32_t map) { return s.GetBoneState(bone, map); }, key);
    }
    std::vector<std::unique_ptr<CSkeletonInstance>> states_;
};

}  // namespace

// ---- back ends and loading ----

TEST(SkeletonBackEnd, AMissingPluginOrAWrongVersionLeavesTheAbsentBackEndWithAConsoleLine) {
    qxtest::ConsoleCapture console;
    EXPECT_FALSE(Skeleton_UsePlugin("/nonexistent/skeleton-plugin.so"));
    EXPECT_EQ(Skeleton_Api(), nullptr);
    // This double reports 0x00010001 where the runner wants 0x00010000. A difference in the low
    // half is enough to turn it away, and the back end stays absent as after a file that could not
    // be opened.
    EXPECT_FALSE(Skeleton_UsePlugin(QX_SKELETON_DOUBLE_WRONG));
    EXPECT_EQ(Skeleton_Api(), nullptr);
    const std::string text = console.Text();
    EXPECT_NE(text.find("Skeleton plug-in /nonexistent/skeleton-plugin.so cannot be loaded"), std::string::npos) << text;
    EXPECT_NE(text.find("is not used: its version is 0x00010001, not 0x00010000"), std::string::npos) << text;
    // The option's path is quoted, so one holding spaces stays a single argument. After this the
    // double is in use without a direct call to Skeleton_UsePlugin().
    Runner_ParseCommandLine("runner -skeletonplugin \"" QX_SKELETON_DOUBLE "\"");
    const QxSkeletonPlugin* api = Skeleton_Api();
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(Skeleton_UsePlugin(QX_SKELETON_DOUBLE));  // the one in use stays
    EXPECT_EQ(Skeleton_Api(), api);
    // Back end and parsed options are both process-wide and this test has no fixture, so it puts
    // back each of them itself.
    Skeleton_UseAbsent();
    EXPECT_EQ(Skeleton_Api(), nullptr);
    Runner_ResetOptions();
}

TEST(SkeletonText, AnEntryReachingPastTheImageIsRefused) {
    // The three parts lie one after another from the start offset, so 8 + 16 + 16 + 24 = 64 just
    // fits and one byte more does not. A start of 0 is refused even though its bytes would fit,
    // and three empty parts at the very end are accepted. The two huge lengths would wrap in 32
    // bits: 8 + 0xFFFFFFFF gives 7, which would look like a small offset inside the image.
    const std::vector<uint8_t> image(64, 0);
    CSprite sprite;
    sprite.m_kind = SPRITE_KIND_SKELETON;
    struct Case {
        uint32_t start, skeleton, atlas, png;
        bool read;
    };
    const Case cases[] = {{8, 16, 16, 24, true},  {8, 16, 16, 25, false},          {0, 1, 1, 1, false},
                          {8, 0xFFFFFFFF, 1, 1, false}, {8, 1, 0xFFFFFFF8, 1, false}, {64, 0, 0, 0, true}};
    for (const Case& c : cases) {
        sprite.m_skeletonText = c.start;
        sprite.m_skeletonTextLength = c.skeleton;
        sprite.m_atlasTextLength = c.atlas;
        sprite.m_atlasImageLength = c.png;
        SkeletonEntry entry;
        EXPECT_EQ(Skeleton_ReadEntry(sprite, image, entry), c.read) << c.start << " " << c.skeleton;
    }
}

// The writer cannot see the runner's headers; the two seeds meet here.
static_assert(SKELETON_TEXT_SEED == qxwriter::kSkeletonTextSeed);

TEST(SkeletonText, UnscramblingUndoesTheWritersScrambling) {
    // The zero byte and the 0xFF at the end make sure the work goes by length: anything that took
    // the text as a C string would stop at the zero and leave the last bytes scrambled.
    const std::string plain = std::string("double-skeleton {\"x\": 1}\n") + char(0) + char(0xFF);
    std::string stored = qxwriter::SkeletonStoredText(plain);
    EXPECT_NE(stored, plain);
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(stored.data()), uint32_t(stored.size()));
    EXPECT_EQ(stored, plain);
}

TEST_F(Skeletons, WithTheAbsentBackEndAKind2SpriteLoadsAndDrawsNothing) {
    // The fixture has put the double in use, so it is switched off before loading. The sprite
    // still gets its skeleton kind from the data image; what is missing is the means to draw it.
    Skeleton_UseAbsent();
    CSprite* sprite = LoadSkeleton();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_kind, SPRITE_KIND_SKELETON);
    GR_View_Set(0, 0, float(kSize), float(kSize), 0);
    GR_Device()->Clear(GFX_CLEAR_TARGET, kClear, 1.0f, 0);
    sprite->Draw(0, 32, 32);
    sprite->DrawExt(3, 32, 32, 2, 2, 45, 0xFFFFFF, 1);
    GR_Batch_Flush();
    // The picture function has no opinion on any pixel, so the whole screen is compared with the
    // clear colour.
    rendertest::ExpectScreen(Screen(), kSize, [](int32_t, int32_t) { return std::optional<uint32_t>(); }, kClear);
    EXPECT_EQ(CSkeletonInstance::Create(sprite), nullptr);
    // A ".json" file may yet load as an image: it is not said to draw nothing.
    CSprite other;
    // Two files are tried because the note about files is said for the first one alone: hero.json
    // is named in the console and villain.json is not. Neither attempt may change the kind of the
    // sprite it was given.
    EXPECT_FALSE(Skeleton_LoadSpriteFiles(&other, "hero.json"));
    EXPECT_FALSE(Skeleton_LoadSpriteFiles(&other, "villain.json"));
    EXPECT_EQ(other.m_kind, SPRITE_KIND_BITMAP);
    const std::string text = quiet_.Text();
    for (const char* line : {"Skeleton sprite spr_skeleton draws nothing: no skeleton plug-in is in use",
                             "hero.json cannot load as a skeleton: no skeleton plug-in is in use"}) {
        EXPECT_NE(text.find(line), std::string::npos) << text;
        EXPECT_EQ(text.find(line), text.rfind(line)) << line;  // said once
    }
    EXPECT_EQ(text.find("villain.json"), std::string::npos) << text;
    EXPECT_EQ(text.find("json draws nothing"), std::string::npos) << text;
}

TEST_F(Skeletons, ADataImageSkeletonDrawsItsSlotsInOrderWithItsAtlasPage) {
    CSprite* sprite = LoadSkeleton();
    ASSERT_NE(Skeleton_SpriteOf(sprite), nullptr);
    GR_View_Set(0, 0, float(kSize), float(kSize), 0);
    // The atlas squares touch each other and the body is enlarged from 8 to 16 pixels. With
    // interpolation on, neighbouring texels would blend and the exact comparison of pixels below
    // would fail at the edges.
    GR_State_SetInterpolation(false);
    GR_Device()->Clear(GFX_CLEAR_TARGET, kClear, 1.0f, 0);
    // body: 16 x 16 red around (20, 20); hand: 8 x 8 green around the arm at (25, 20), over it;
    // the hit box is not drawn.
    sprite->Draw(0, 20, 20);
    // The red skin's body is blue; turned half round, the arm points left: the hand is around
    // (40, 45).
    Skeleton_SpriteOf(sprite)->Draw(nullptr, "red", 0, 45, 45, 1, 1, 180, 0xFFFFFF, 1, nullptr);
    // Drawing gathers in the batch, so it must be flushed before the screen is read back.
    GR_Batch_Flush();
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("skeleton_slots", screen, kSize, kSize);
    rendertest::ExpectScreen(
        screen, kSize,
        [](int32_t x, int32_t y) -> std::optional<uint32_t> {
            const auto in = [&](int32_t left, int32_t top, int32_t size) {
                return x >= left && x < left + size && y >= top && y < top + size;
            };
            // The hands are tested before the bodies because they lie over them: x 21 to 27
            // belongs to both the first hand and the first body. For the turned one, the arm's 5
            // pixels to the right become 5 to the left, 45 - 5 = 40, and half of the hand's 8
            // pixels takes its left edge to 36.
            if (in(21, 16, 8) || in(36, 41, 8)) return kGreen;
            if (in(12, 12, 16)) return kRed;
            if (in(37, 37, 16)) return kBlue;
            return std::nullopt;
        },
        kClear);
    // The double reports how its y axis was set. It must point down as the screen's does,
    // otherwise a skeleton that is not symmetrical would come out upside down.
    EXPECT_EQ(DoubleProbe().Get<int32_t (*)()>("skeleton_double_y_down")(), 1);
}

TEST_F(Skeletons, TheColourTintsEachChannelAndCollisionDrawingOutlinesTheBoxes) {
    CSkeletonSprite* skeleton = Skeleton_SpriteOf(LoadSkeleton());
    GR_View_Set(0, 0, float(kSize), float(kSize), 0);
    GR_State_SetInterpolation(false);
    GR_Device()->Clear(GFX_CLEAR_TARGET, kClear, 1.0f, 0);
    // Green only (0xBBGGRR): the red body goes black, the green hand stays.
    skeleton->Draw(nullptr, nullptr, 0, 20, 20, 1, 1, 0, 0x00FF00, 1, nullptr);
    // The outline takes the current draw colour, since DrawCollision() has no colour argument. The
    // value is red in 0xBBGGRR order, which is why kRed is looked for below.
    GR_Draw_SetColour(0x0000FF);
    skeleton->DrawCollision(nullptr, 0, 45, 45, 1, 1, 0);  // the box: 35..55
    GR_Batch_Flush();
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("skeleton_tint_and_bounds", screen, kSize, kSize);
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kSize + x)]; };
    // Red times a tint without red leaves black, and the alpha stays full. The point (14, 14) is
    // in the body, which spans 12 to 27, and outside the hand, which starts at x 21.
    EXPECT_EQ(at(14, 14), 0xFF000000u);
    EXPECT_EQ(at(25, 20), kGreen);
    // A mesh: one triangle over the arm at (25, 50), its right angle at the top left.
    CSkeletonInstance* state = State(Sprite_Get(0));
    state->SetAttachment("hand", "tri");
    // DrawSlots() takes no position: it draws the pose computed last. The new attachment and the
    // place therefore have to be set before it is called.
    state->Pose({0, 20, 50, 1, 1, 0});
    state->DrawSlots(0xFFFFFF, 1);
    GR_Batch_Flush();
    const std::vector<uint32_t> mesh = Screen();
    EXPECT_EQ(mesh[size_t(46 * kSize + 21)], kGreen);
    // A whole 8 x 8 hand around (25, 50) would cover 21 to 28 by 46 to 53 and so include (26, 53).
    // Red at that point shows that just a triangle was filled there.
    EXPECT_EQ(mesh[size_t(53 * kSize + 26)], kRed);  // below the diagonal: the body
    int32_t outline = 0;
    // The count runs over the rows around y 35 instead of naming one, because the row a line on a
    // pixel boundary falls into is up to the rasteriser. What must hold is that exactly one of
    // them is red. The pixels come from the picture read before the mesh was drawn.
    for (int32_t y = 34; y <= 36; ++y) outline += at(45, y) == kRed;
    EXPECT_EQ(outline, 1);  // the top edge, one pixel thick
    EXPECT_EQ(at(45, 45), kClear);
}

TEST_F(Skeletons, DamagedTextsOrADataImageWithoutSkeletonDataGiveNoSkeleton) {
    // The text unscrambles as usual, but its content is not what the double accepts. So there is a
    // sprite without a skeleton, and creating a state from it gives null instead of a state with
    // nothing behind it.
    CSprite* sprite = LoadSkeleton("not a skeleton");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Skeleton_SpriteOf(sprite), nullptr);
    EXPECT_EQ(Skeleton_SpriteOf(sprite), nullptr);  // tried once
    EXPECT_EQ(CSkeletonInstance::Create(sprite), nullptr);
    EXPECT_NE(quiet_.Text().find("Error: not a double skeleton\n"), std::string::npos);
}

TEST_F(Skeletons, SkeletonFilesLoadThroughTheFileLayer) {
    qxtest::TempDir dir;
    LoadSave_SetBundleDirectory(dir.Path());
    // Text in files is plain, unlike the scrambled text of the data image. The atlas is looked for
    // beside the skeleton under the same name with the ending ".atlas", and the picture under the
    // name the atlas gives.
    qxtest::WriteFile(dir.File("hero.json"), "double-skeleton");
    qxtest::WriteFile(dir.File("hero.atlas"), kAtlas);
    const std::vector<uint8_t> png = PagePng();
    qxtest::WriteFile(dir.File("page.png"), std::string(png.begin(), png.end()));
    qxtest::WriteFile(dir.File("broken.json"), "{}");
    // The broken skeleton gets a good atlas, so the failure can come from the skeleton text alone.
    qxtest::WriteFile(dir.File("broken.atlas"), kAtlas);
    CSprite sprite;
    EXPECT_TRUE(Skeleton_LoadSpriteFiles(&sprite, "hero.json"));
    EXPECT_EQ(sprite.m_kind, SPRITE_KIND_SKELETON);
    ASSERT_NE(Skeleton_SpriteOf(&sprite), nullptr);
    CSprite broken;
    EXPECT_FALSE(Skeleton_LoadSpriteFiles(&broken, "broken.json"));
    EXPECT_FALSE(Skeleton_LoadSpriteFiles(&broken, "missing.json"));
    // The kind changes only when a load succeeds, so after two failures this is still the bitmap
    // sprite it was created as.
    EXPECT_EQ(broken.m_kind, SPRITE_KIND_BITMAP);

    // A bitmap sprite replaced by a skeleton lets its frames, textures and page entries go; one
    // whose replacement loads as nothing keeps them.
    const int32_t entriesBefore = GR_TPE_Count();
    CSprite replaced;
    const std::vector<uint32_t> pixels(64, 0xFFFF0000u);
    replaced.LoadFromPixels(pixels.data(), 8, 8, SpriteLoadOptions{});
    // The texture number is noted while the sprite still has its frame. After the replacement the
    // sprite can no longer tell it, and the check that the texture is gone needs it.
    const SpriteFrameRef frame = replaced.GetTexture(0);
    ASSERT_EQ(frame.kind, SpriteFrameRef::SLOT);
    ASSERT_EQ(GR_TPE_Count(), entriesBefore + 1);
    // The failed replacement comes before the good one on purpose: the frame and its texture must
    // survive it, so the new skeleton has to be loaded completely before the old content is let
    // go.
    EXPECT_FALSE(replaced.LoadFromFile("broken.json", SpriteLoadOptions{}));
    EXPECT_EQ(replaced.FrameBitmaps().size(), 1u);
    EXPECT_TRUE(GR_Texture_Exists(frame.value));
    EXPECT_TRUE(replaced.LoadFromFile("hero.json", SpriteLoadOptions{}));
    EXPECT_EQ(replaced.m_kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(replaced.m_numb, SPRITE_SKELETON_FRAMES);
    EXPECT_TRUE(replaced.FrameBitmaps().empty());
    EXPECT_FALSE(replaced.HasPageEntries());
    // The entry the bitmap added is gone, so the count is back to where it was. A sprite that is
    // replaced again and again therefore does not fill the table of page entries.
    EXPECT_EQ(GR_TPE_Count(), entriesBefore);
    EXPECT_FALSE(GR_Texture_Exists(frame.value));
    EXPECT_NE(Skeleton_SpriteOf(&replaced), nullptr);
    // The bundle directory is a global setting and the temporary directory ends with this test.
    LoadSave_SetBundleDirectory("");
    rendertest::ExpectInOrder(quiet_.Text(), {"First region name: body, x: 0, y: 0\n",
                                              "First page name: page.png, size: 24, 8\n",
                                              "Default skin name: default\n", "Error: not a double skeleton\n"});
    // Names are cut at the last separator and the last dot after it.
    CSkeletonSprite cut;
    // The last separator is the slash, and "hero" has no dot after it, so nothing is cut off.
    // Taking the last dot of the whole path instead would cut inside "a.b" and look for "a.atlas".
    EXPECT_FALSE(cut.LoadFromFile("a.b\\c/hero"));
    EXPECT_NE(quiet_.Text().find("Error: cannot read the atlas a.b\\c/hero.atlas"), std::string::npos);
}

// ---- timing and posing ----

TEST_F(Skeletons, OneFrameIsOneThirtiethOfASecondAndFramesWrapAtTheAnimationsLength) {
    CSprite* sprite = LoadSkeleton();
    struct Case {
        std::vector<int32_t> frames;
        std::vector<double> armX;  // walk moves the arm 30 a second from 5
    };
    const Case cases[] = {
        {{0, 10, 40}, {5, 15, 15}},  // 10 -> 40 is no step: both are 10 modulo 30
        {{0, 25, 5}, {5, 30, 10}},   // 25 -> 5 steps 10 frames, past the loop
        {{0, 3, 1}, {5, 8, 6}},      // 3 -> 1 steps 28 frames
    };
    // Every case gets a state of its own, because a state remembers the last frame and the time it
    // has played. The expected arm is 5 plus the frame within the loop: 25 to 5 steps (5 - 25)
    // modulo 30 = 10 frames, to 35, which wraps to 5 and gives 10.
    for (const Case& c : cases) {
        CSkeletonInstance* state = State(sprite);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            state->Pose({c.frames[i], 100, 100, 1, 1, 0});
            EXPECT_NEAR(Bone(*state, "arm", "x"), c.armX[i], 1e-4) << c.frames[i];
        }
    }
    // The room's speed is the frame rate: at 60, frame 30 is half a second in.
    SkeletonHooks hooks = Skeleton_Hooks();
    // Returning true says that a speed was filled in. At 60 frames a second, frame 30 is 0.5
    // seconds, and 5 + 30 x 0.5 puts the arm at 20.
    hooks.roomSpeed = [](double& speed) {
        speed = 60;
        return true;
    };
    Skeleton_InstallHooks(hooks);
    CSkeletonInstance* fast = State(sprite);
    fast->Pose({30, 0, 0, 1, 1, 0});
    EXPECT_NEAR(Bone(*fast, "arm", "x"), 20, 1e-4);
    // In the layer format the game timer's rate is, truncated, whatever the room's speed: at 45.9,
    // frame 15 is a third of a second in.
    const double rate = g_GameTimer.GetTargetRate();
    Layers_InUse = true;
    // The rate 45.9 counts as 45, so frame 15 is at 15 / 45 of a second and the arm at 5 + 10 =
    // 15. The untruncated rate would give about 14.80, and the room speed of 60, whose hook is
    // still installed, 12.5; both are outside the tolerance.
    g_GameTimer.SetRate(45.9);
    CSkeletonInstance* layered = State(sprite);
    layered->Pose({15, 0, 0, 1, 1, 0});
    // The flag and the timer's rate are globals, so both are put back before the check rather than
    // after it.
    Layers_InUse = false;
    g_GameTimer.SetRate(rate);
    EXPECT_NEAR(Bone(*layered, "arm", "x"), 15, 1e-4);
    // Setting an animation on track 0 restarts the count.
    CSkeletonInstance* state = State(sprite);
    // Frame 12 gives the count something to lose: after the new animation is set the last frame
    // must be 0, or the next pose would step from a frame of the old animation.
    state->Pose({12, 0, 0, 1, 1, 0});
    state->SetAnimation("jump");
    EXPECT_EQ(state->LastFrame(), 0);
    EXPECT_DOUBLE_EQ(state->AnimationDuration(), 2);
}

TEST_F(Skeletons, AnUnchangedPoseRecomputesNothingUnlessAnInstanceAsks) {
    CSkeletonInstance* state = State(LoadSkeleton());
    const DoubleProbe probe;
    state->Pose({4, 10, 20, 1, 1, 0});
    // The first pose is computed in any case, so the count is taken after it. From here a world
    // update is expected when a value differs, here y going from 20 to 21, or when an instance is
    // passed with the pose.
    const int32_t updates = probe.WorldUpdates();
    state->Pose({4, 10, 20, 1, 1, 0});
    EXPECT_EQ(probe.WorldUpdates(), updates);
    state->Pose({4, 10, 20, 1, 1, 0}, kCaller);  // its pose event may move bones
    EXPECT_EQ(probe.WorldUpdates(), updates + 1);
    state->Pose({4, 10, 21, 1, 1, 0});
    EXPECT_EQ(probe.WorldUpdates(), updates + 2);
}

TEST_F(Skeletons, ThePoseEventRunsOnlyForAnInstanceAndBeforeTheWorldTransform) {
    // Static so that the capture-free lambda can reach it, and set to 0 separately so that a
    // repeated run of the test starts afresh.
    static int32_t events;
    events = 0;
    SkeletonHooks hooks = Skeleton_Hooks();
    hooks.performPoseEvent = [](CInstance* instance) {
        ++events;
        const int32_t map = DS_CreateMapFromPairs({{"x", 40, nullptr}});
        // The event finds the state through the hook, from the instance it was given. The arm's x
        // of 40 is relative to its parent, so with the root at 100 it should show up as 140 in the
        // world.
        EXPECT_TRUE(Skeleton_Hooks().instanceSkeleton(instance)->SetBoneState("arm", map));
        DS_MapDestroy(map);
    };
    Skeleton_InstallHooks(hooks);
    CSkeletonInstance* state = State(LoadSkeleton());
    g_callerState = state;
    state->Pose({3, 100, 0, 1, 1, 0});
    EXPECT_EQ(events, 0);
    EXPECT_NEAR(Bone(*state, "arm", "worldX"), 108, 1e-4);  // the animation's arm: 5 + 3 frames
    state->Pose({4, 100, 0, 1, 1, 0}, kCaller);
    EXPECT_EQ(events, 1);
    // 140 proves the order of the steps: the animation places the arm, the event then overrides
    // it, and the world transform comes last. An event before the animation would be overwritten,
    // and one after the transform would leave 109.
    EXPECT_NEAR(Bone(*state, "arm", "worldX"), 140, 1e-4);
    state->Pose({4, 100, 0, 1, 1, 0}, kCaller);  // unchanged, but asked for by the instance
    EXPECT_EQ(events, 2);
    state->Pose({5, 100, 0, 1, 1, 0});
    EXPECT_EQ(events, 2);
    // What the event set does not outlast the pose: the next one applies the animation anew, and
    // at frame 5 the arm is back at 100 + 5 + 5 = 110.
    EXPECT_NEAR(Bone(*state, "arm", "worldX"), 110, 1e-4);
    // Drawn by default drawing, the instance's own pose runs its event too.
    Skeleton_SetDrawnInstance(kCaller);
    Sprite_Get(0)->Draw(6, 100, 0);
    // The drawn instance is a global setting. Left in place, it would make every later sprite
    // drawing use this state.
    Skeleton_SetDrawnInstance(nullptr);
    GR_Batch_Flush();
    EXPECT_EQ(events, 3);
    EXPECT_NEAR(Bone(*state, "arm", "worldX"), 140, 1e-4);
}

TEST_F(Skeletons, ANegativeScaleFlipsTheSkeletonAndKeepsTheRootScalePositive) {
    CSkeletonInstance* state = State(LoadSkeleton());
    // The sign and the size of a scale go separate ways: -2 becomes a flip in x and a root scale
    // of 2. The sign appears again in the world scale, as -2, while y with its 3 has no flip.
    state->Pose({0, 10, 20, -2, 3, 30});
    float x, y;
    int32_t flipX, flipY;
    Skeleton_Api()->skeleton_get_place(state->Skeleton(), &x, &y, &flipX, &flipY);
    EXPECT_EQ(flipX, 1);
    EXPECT_EQ(flipY, 0);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_DOUBLE_EQ(Bone(*state, "root", "xscale"), 2);
    EXPECT_DOUBLE_EQ(Bone(*state, "root", "yscale"), 3);
    EXPECT_DOUBLE_EQ(Bone(*state, "root", "angle"), 30);
    EXPECT_DOUBLE_EQ(Bone(*state, "root", "worldScaleX"), -2);
}

TEST_F(Skeletons, PosingAtATimeFindsTheFrameOfThatTime) {
    CSkeletonInstance* state = State(LoadSkeleton());
    // At the default 30 frames a second, half a second is frame 15, and the arm stands at 5 + 15 =
    // 20. The frame is remembered, so a later Pose() by number can go on from it.
    state->PoseAtTime(0.5f, 0, 0, 1, 1, 0);
    EXPECT_EQ(state->LastFrame(), 15);
    EXPECT_NEAR(Bone(*state, "arm", "x"), 20, 1e-4);
}

// ---- bones ----

TEST_F(Skeletons, BoneMapsGiveParentsOnlyBelowTheRootAndSetupDataReachesEveryInstance) {
    CSprite* sprite = LoadSkeleton();
    // Two states of one sprite show what is shared: bone data is the sprite's setup, and a change
    // through one state is seen through the other. Bone state, like the angle set further down,
    // belongs to one instance.
    CSkeletonInstance* one = State(sprite);
    CSkeletonInstance* two = State(sprite);
    std::string parent;
    EXPECT_DOUBLE_EQ(MapValue([&](int32_t m) { return one->GetBoneData("root", m); }, "length", &parent), 0);
    EXPECT_EQ(parent, "(none)");
    MapValue([&](int32_t m) { return one->GetBoneState("root", m); }, "x", &parent);
    EXPECT_EQ(parent, "(none)");
    EXPECT_DOUBLE_EQ(MapValue([&](int32_t m) { return one->GetBoneData("arm", m); }, "length", &parent), 10);
    EXPECT_EQ(parent, "root");

    // Keys missing from the map leave their values alone: length and y change while x stays 5, so
    // a script may pass just what it wants to change.
    const int32_t map = DS_CreateMapFromPairs({{"length", 12, nullptr}, {"y", 7, nullptr}});
    EXPECT_TRUE(one->SetBoneData("arm", map));
    EXPECT_DOUBLE_EQ(MapValue([&](int32_t m) { return two->GetBoneData("arm", m); }, "length"), 12);
    EXPECT_DOUBLE_EQ(MapValue([&](int32_t m) { return two->GetBoneData("arm", m); }, "y"), 7);
    EXPECT_DOUBLE_EQ(MapValue([&](int32_t m) { return two->GetBoneData("arm", m); }, "x"), 5);  // not in the map

    const int32_t local = DS_CreateMapFromPairs({{"angle", 90, nullptr}});
    EXPECT_TRUE(one->SetBoneState("arm", local));
    EXPECT_DOUBLE_EQ(Bone(*one, "arm", "angle"), 90);
    EXPECT_DOUBLE_EQ(Bone(*two, "arm", "angle"), 0);

    // An unknown bone, a map number not in use and a negative number all give false. The caller
    // can tell a failure from an empty result.
    EXPECT_FALSE(one->GetBoneData("leg", map));
    EXPECT_FALSE(one->SetBoneState("arm", map + 100));
    EXPECT_FALSE(one->GetBoneState("arm", -1));
    DS_MapDestroy(map);
    DS_MapDestroy(local);
}

// ---- skins, attachments, animations ----

TEST_F(Skeletons, AttachmentsAreFoundInTheSkinsThenAmongTheCreatedOnes) {
    CSprite* sprite = LoadSkeleton();
    CSkeletonInstance* state = State(sprite);
    EXPECT_EQ(state->GetSkinName(), "default");
    EXPECT_EQ(state->GetAttachmentName("hand"), "hand");
    state->SetAttachment("hand", "hand_alt");
    EXPECT_EQ(state->GetAttachmentName("hand"), "hand_alt");
    state->SetAttachment("hand", "nothing");  // found nowhere: the slot keeps its attachment
    EXPECT_EQ(state->GetAttachmentName("hand"), "hand_alt");
    state->SetAttachment("tail", "hand");  // no such slot
    // A null name empties the slot, and an empty slot reads as "". That differs from an unknown
    // name, which leaves the slot as it was.
    state->SetAttachment("hand", nullptr);
    EXPECT_EQ(state->GetAttachmentName("hand"), "");

    // The new attachment is kept by the state under its name and is not put into a slot yet;
    // SetAttachment() then finds it because no skin has one of that name.
    state->CreateAttachmentFromSprite("badge", *Sprite_Get(1), 4, 1, 2, 1, 1, 0);
    state->SetAttachment("hand", "badge");
    EXPECT_EQ(state->GetAttachmentName("hand"), "badge");
    // This sprite claims one frame but has neither bitmap nor page entry behind it, so there is no
    // picture to attach. The call reports that and does not stop.
    CSprite bare;
    bare.m_pName = "spr_bare";
    bare.m_numb = 1;
    state->CreateAttachmentFromSprite("bare", bare, 0, 0, 0, 1, 1, 0);
    EXPECT_NE(quiet_.Text().find("ERROR: Sprite 'spr_bare' is not valid for use as an attachment\n"),
              std::string::npos);

    // Changing the skin puts the slots back to the setup pose, so the badge set before is gone
    // from the hand. An unknown skin changes nothing, and a null name means the default one.
    state->SetSkin("red");
    EXPECT_EQ(state->GetSkinName(), "red");
    EXPECT_EQ(state->GetAttachmentName("hand"), "hand");  // the setup pose again
    state->SetSkin("purple");
    EXPECT_EQ(state->GetSkinName(), "red");
    state->SetSkin(nullptr);
    EXPECT_EQ(state->GetSkinName(), "default");
}

TEST_F(Skeletons, TracksMixesAndDurations) {
    CSkeletonInstance* state = State(LoadSkeleton());
    EXPECT_EQ(state->GetAnimationName(0), "walk");
    // Track 1 is skipped on purpose: the tracks between are allowed to be empty and read as "".
    state->SetAnimationTrack("jump", 2);
    EXPECT_EQ(state->GetAnimationName(2), "jump");
    EXPECT_EQ(state->GetAnimationName(1), "");
    EXPECT_EQ(state->GetAnimationName(0), "walk");
    state->SetAnimationTrack(nullptr, 1);  // no name off track 0 is nothing
    EXPECT_EQ(state->GetAnimationName(1), "");
    // The valid tracks run from 0 to SKELETON_MAX_TRACKS - 1, so the bound itself and -1 are both
    // ignored. Without the check a script could make the track table as large as it likes.
    state->SetAnimationTrack("jump", SKELETON_MAX_TRACKS);  // a script's track number is bounded
    state->SetAnimationTrack("jump", -1);
    EXPECT_EQ(state->GetAnimationName(SKELETON_MAX_TRACKS), "");
    state->SetAnimation("run");
    EXPECT_EQ(state->GetAnimationName(0), "walk");
    state->ClearTrack(2);
    // Clearing a track that holds nothing has no effect and is no error.
    state->ClearTrack(9);
    EXPECT_EQ(state->GetAnimationName(2), "");
    EXPECT_DOUBLE_EQ(state->GetAnimationDuration("jump"), 2);
    EXPECT_DOUBLE_EQ(state->GetAnimationDuration("run"), 0);
    EXPECT_NE(quiet_.Text().find("WARNING: Could not find animation \"run\"\n"), std::string::npos);

    const DoubleProbe probe;
    const auto count = probe.Get<int32_t (*)()>("skeleton_double_mix_count");
    // The double counts mixes over its whole life, so other tests may have added some. The count
    // taken before is also the index of the entry the next call adds.
    const int32_t before = count();
    state->SetMix("walk", "jump", 0.25f);
    // This has to stop the test when it fails: the pointers read below are set by the probe's
    // call, and without a new entry they could be left without a value.
    ASSERT_EQ(count(), before + 1);
    const char *from, *to;
    float seconds;
    probe.Get<int32_t (*)(int32_t, const char**, const char**, float*)>("skeleton_double_mix")(before, &from, &to,
                                                                                             &seconds);
    EXPECT_STREQ(from, "walk");
    EXPECT_STREQ(to, "jump");
    EXPECT_FLOAT_EQ(seconds, 0.25f);
}

TEST_F(Skeletons, SpritesListTheirAnimationsSkinsAndSlots) {
    CSkeletonSprite* skeleton = Skeleton_SpriteOf(LoadSkeleton());
    ASSERT_NE(skeleton, nullptr);
    CDS_List list;
    skeleton->ListAnimations(list);
    // Both calls append to the list they get and do not clear it, so the two animations come first
    // and the two skins after them.
    skeleton->ListSkins(list);
    ASSERT_EQ(list.Size(), 4);
    const char* names[] = {"walk", "jump", "default", "red"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(list.ItemAt(i).GetText(), names[i]);
    CDS_List slots;
    skeleton->ListSlots(slots);
    ASSERT_EQ(slots.Size(), 3);
    // Every item of the slot list is the number of a new map, in drawing order, and the third is
    // the hit box. The maps belong to whoever asked, and they are destroyed one by one at the end.
    const int32_t hitbox = int32_t(slots.ItemAt(2).real);
    ScriptValue key;
    key.InitString("bone");
    EXPECT_STREQ(DS_GetMap(hitbox)->Find(key)->value.GetText(), "root");
    key.SetString("attachment");
    EXPECT_STREQ(DS_GetMap(hitbox)->Find(key)->value.GetText(), "box");
    key.FreePayload();
    for (int32_t i = 0; i < 3; ++i) DS_MapDestroy(int32_t(slots.ItemAt(i).real));
}

// ---- bounds and collision ----

TEST_F(Skeletons, TheBoxComesOnlyAfterAPoseFoundPolygons) {
    CSkeletonInstance* state = State(LoadSkeleton());
    int32_t box[4];
    EXPECT_FALSE(state->GetBoundingBox({0, 50, 40, 1, 1, 0}, box));
    state->Pose({0, 50, 40, 1, 1, 0});
    // The pose asked about differs from the one computed: the box is carried over by arithmetic.
    // The polygon reaches 10 to each side, so twice the width around 50.4 is 30.4 to 70.4, which
    // becomes the whole numbers 30 and 70.
    ASSERT_TRUE(state->GetBoundingBox({0, 50.4f, 40, 2, 1, 0}, box));
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{30, 30, 70, 50}));
    state->SetAttachment("hitbox", nullptr);
    // Removing the attachment takes effect with the next pose, which here differs in frame and
    // place. It finds no polygon, and so there is no box any more.
    state->Pose({1, 0, 0, 1, 1, 0});
    EXPECT_FALSE(state->GetBoundingBox({1, 0, 0, 1, 1, 0}, box));
}

TEST_F(Skeletons, ShapesCollideWithTheBoundingBoxEdges) {
    CSprite* sprite = LoadSkeleton();
    CSkeletonInstance* state = State(sprite);
    // The collision calls are given the pose and need no Pose() before them, unlike
    // GetBoundingBox(), which gives false on a state that has not been posed.
    const SkeletonPose at{0, 50, 50, 1, 1, 0};  // the box polygon spans 40..60
    struct Case {
        const char* what;
        bool point, rectangle;
        double x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"a rectangle inside, around the centre", true, false, 45, 45, 55, 55},
        {"a rectangle across the left edge", false, true, 30, 45, 42, 55},
        {"a rectangle outside", false, false, 70, 70, 80, 80},
    };
    for (const Case& c : cases) {
        // The point is the rectangle's centre, which separates the two tests. In the second case
        // it is (36, 50), left of the polygon, while the rectangle itself reaches over the edge at
        // 40.
        EXPECT_EQ(state->CollidePoint(at, (c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2), c.point) << c.what;
        EXPECT_EQ(state->CollideRectangle(at, c.x1, c.y1, c.x2, c.y2), c.rectangle) << c.what;
    }
    EXPECT_TRUE(state->CollideLine(at, 0, 50, 100, 50));
    // From 45 to 55 the line lies wholly inside the polygon and meets no edge, so it does not
    // collide, although both of its ends do as points.
    EXPECT_FALSE(state->CollideLine(at, 45, 50, 55, 50));
    // This circle of radius 20 holds the whole polygon, whose corners are about 14.1 from the
    // centre, and still collides: edges lying inside the other shape count. The small rectangle
    // above is the opposite case, with no edge in it.
    EXPECT_TRUE(state->CollideEllipse(at, 30, 30, 70, 70));
    EXPECT_FALSE(state->CollideEllipse(at, 0, 0, 20, 20));

    CSkeletonInstance* other = State(sprite);
    // The other box spans 55 to 75 by 45 to 65, so its edges cross those of 40 to 60. Moved to x
    // 85 it starts at 75, clear of them.
    EXPECT_TRUE(state->CollideInstance(at, *other, {0, 65, 55, 1, 1, 0}));
    EXPECT_FALSE(state->CollideInstance(at, *other, {0, 85, 50, 1, 1, 0}));
    // Wholly inside the other without a crossing edge does not count.
    EXPECT_FALSE(state->CollideInstance(at, *other, {0, 50, 50, 0.5f, 0.5f, 0}));

    CSprite* badge = Sprite_Get(1);  // 8 x 8, no masks: solid
    // After the frame come the bounding box and then the sprite's own place, which must agree with
    // each other. The badge covers x 56 to 63, across the polygon's right edge at 60.
    SpritePose near{0, 56, 46, 63, 53, 56, 46, 1, 1, 0};
    EXPECT_TRUE(state->CollideSprite(at, *badge, near));
    SpritePose far{0, 80, 80, 87, 87, 80, 80, 1, 1, 0};
    EXPECT_FALSE(state->CollideSprite(at, *badge, far));
}

// ---- copies ----

TEST_F(Skeletons, ACopyTakesTheAnimationSkinAttachmentsAndPose) {
    CSkeletonInstance* state = State(LoadSkeleton());
    state->SetAnimation("jump");
    state->SetSkin("red");
    state->CreateAttachmentFromSprite("badge", *Sprite_Get(1), 0, 0, 0, 1, 1, 0);
    state->SetAttachment("hand", "badge");
    state->m_drawCollision = true;
    state->Pose({20, 30, 40, 1, 1, 0});
    // The copy is made after the pose, so the frame, the place and the bones can be compared
    // without posing it. The attachment made from a sprite must come along too, or the slot would
    // name something the copy cannot find.
    states_.emplace_back(state->Clone());
    const CSkeletonInstance& copy = *states_.back();
    EXPECT_EQ(copy.GetAnimationName(0), "jump");
    EXPECT_EQ(copy.GetSkinName(), "red");
    EXPECT_EQ(copy.GetAttachmentName("hand"), "badge");
    EXPECT_TRUE(copy.m_drawCollision);
    EXPECT_EQ(copy.LastFrame(), 20);
    EXPECT_DOUBLE_EQ(Bone(copy, "arm", "y"), Bone(*state, "arm", "y"));
    EXPECT_DOUBLE_EQ(Bone(copy, "root", "worldX"), 30);
}

// An instance keeps wearing its skeleton when a script deletes or replaces the sprite under it.
TEST_F(Skeletons, AStateAndItsCopyOutliveTheirSpritesSkeleton) {
    CSkeletonInstance* state = State(LoadSkeleton());
    states_.emplace_back(state->Clone());
    // The sprite gives up its skeleton here while both states go on animating. A state therefore
    // has to keep the data under it alive by itself and may not reach it through the sprite.
    Sprite_Get(0)->Clear();
    for (CSkeletonInstance* each : {state, states_.back().get()}) {
        each->SetAnimation("jump");
        each->Pose({5, 30, 40, 1, 1, 0});
        EXPECT_DOUBLE_EQ(Bone(*each, "root", "worldX"), 30);
    }
}

// ---- drawing with names and instances ----

TEST_F(Skeletons, DrawingWithoutASkinResetsTheSlotsOfTheInstancesOwnState) {
    CSkeletonSprite* skeleton = Skeleton_SpriteOf(LoadSkeleton());
    CSkeletonInstance* state = State(Sprite_Get(0));
    g_callerState = state;
    state->SetAttachment("hand", "hand_alt");
    // The skin named is the one already worn, so the slots are not reset and the hand keeps its
    // other attachment. Drawing for an instance works on that instance's own state, which is why
    // the animation is still "jump" afterwards.
    skeleton->Draw("jump", "default", 3, 10, 10, 1, 1, 0, 0xFFFFFF, 1, kCaller);
    EXPECT_EQ(state->GetAttachmentName("hand"), "hand_alt");  // the skin did not change
    EXPECT_EQ(state->GetAnimationName(0), "jump");            // changes stay on the state
    // Without names the drawing goes back to the default animation and to the setup attachments,
    // and this too is left on the state.
    skeleton->Draw(nullptr, nullptr, 3, 10, 10, 1, 1, 0, 0xFFFFFF, 1, kCaller);
    EXPECT_EQ(state->GetAttachmentName("hand"), "hand");
    EXPECT_EQ(state->GetAnimationName(0), "walk");
}

TEST_F(Skeletons, TheDrawnInstanceDrawsWithItsOwnState) {
    CSprite* sprite = LoadSkeleton();
    CSkeletonInstance* state = State(sprite);
    g_callerState = state;
    Skeleton_SetDrawnInstance(kCaller);
    sprite->Draw(6, 10, 10);
    Skeleton_SetDrawnInstance(nullptr);
    EXPECT_EQ(state->LastFrame(), 6);
    // With no instance set, the sprite draws without touching the instance's state, so its last
    // frame stays 6 and not 9.
    sprite->Draw(9, 10, 10);
    EXPECT_EQ(state->LastFrame(), 6);
    GR_Batch_Flush();
}

// ---- builtins ----

namespace {

// One call of a routine with reals and texts.
struct Args {
    // The values own their texts, and the destructor frees them. Copying is forbidden because two
    // lists would otherwise free the same texts. Write reals as 1.0 and not as 1: an int would be
    // a narrowing conversion, which the variant refuses.
    std::vector<ScriptValue> values;
    Args(std::initializer_list<std::variant<double, const char*>> list) {
        for (const auto& item : list) {
            ScriptValue v;
            if (std::holds_alternative<double>(item)) v = ScriptValue::FromReal(std::get<double>(item));
            else v.InitString(std::get<const char*>(item));
            values.push_back(v);
        }
    }
    ~Args() {
        for (ScriptValue& v : values) v.FreePayload();
    }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
};

using Routine = void (*)(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);

ScriptValue CallRoutine(Routine routine, CInstance* self, Args&& args) {
    // The result starts as undefined, so a routine that forgets to answer is noticed and not taken
    // for one that answered 0.
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    routine(result, self, nullptr, int32_t(args.values.size()), args.values.data());
    return result;
}

double Real(Routine routine, CInstance* self, Args&& args) {
    ScriptValue result = CallRoutine(routine, self, std::move(args));
    // -12345 stands for an answer that is not a real. None of the expected answers has that value,
    // so such a result fails the comparison.
    return result.Kind() == VALUE_REAL ? result.real : -12345;
}

std::string Text(Routine routine, CInstance* self, Args&& args) {
    ScriptValue result = CallRoutine(routine, self, std::move(args));
    // The text is copied before the payload is freed. An answer without text becomes "<not text>",
    // which keeps it apart from an empty one.
    std::string text = result.GetText() ? result.GetText() : "<not text>";
    result.FreePayload();
    return text;
}

}  // namespace

TEST_F(Skeletons, WithoutAStateTheInstanceBuiltinsGiveTheirNoStateAnswers) {
    LoadSkeleton();
    CInstance* bitmapInstance = nullptr;  // the hook finds no state for it
    EXPECT_EQ(Real(F_SkeletonAnimationSet, bitmapInstance, {"walk"}), 0);
    // Without a state there is no animation to restart, so the instance's image index must not be
    // touched either.
    EXPECT_TRUE(g_imageIndexSets.empty());
    EXPECT_EQ(Real(F_SkeletonAnimationMix, bitmapInstance, {"walk", "jump", 1.0}), -1);
    EXPECT_EQ(Real(F_SkeletonAnimationClear, bitmapInstance, {0.0}), -1);
    EXPECT_EQ(Real(F_SkeletonAnimationGetDuration, bitmapInstance, {"walk"}), 0);
    EXPECT_EQ(Real(F_SkeletonBoneDataGet, bitmapInstance, {"root", 0.0}), -1);
    EXPECT_EQ(Real(F_SkeletonAttachmentCreate, bitmapInstance, {"a", 1.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0}), -1);
    EXPECT_EQ(Text(F_SkeletonAnimationGet, bitmapInstance, {}), "");
    EXPECT_EQ(Text(F_SkeletonSkinGet, bitmapInstance, {}), "");
    EXPECT_EQ(Text(F_SkeletonAttachmentGet, bitmapInstance, {"hand"}), "");

    struct Case {
        Routine routine;
        const char* message;
    };
    const Case lists[] = {{F_SkeletonAnimationList, "skeleton_animation_list: Sprite is not a Skeleton"},
                          {F_SkeletonSkinList, "skeleton_skin_list: Sprite is not a Skeleton"},
                          {F_SkeletonSlotData, "skeleton_slot_map: Sprite is not a Skeleton"}};
    const int32_t list = g_DS.lists.Put(new CDS_List());
    for (const Case& c : lists) {
        // Each round has its own capture, so one routine's message cannot satisfy the check for
        // the next.
        qxtest::ConsoleCapture console;
        EXPECT_EQ(Real(c.routine, nullptr, {1.0, double(list)}), -1);  // sprite 1 is a bitmap
        EXPECT_NE(console.Text().find(c.message), std::string::npos) << c.message;
        // Nothing was stored under this number, so here the list is at fault and not the sprite;
        // the two mistakes have different messages.
        EXPECT_EQ(Real(c.routine, nullptr, {0.0, double(list + 7)}), -1);
        EXPECT_NE(console.Text().find("Data structure with index does not exist."), std::string::npos);
    }
    // This routine answers -1 on success as well, so the size of the list is what shows that it
    // worked: "walk" and "jump" were added.
    EXPECT_EQ(Real(F_SkeletonAnimationList, nullptr, {0.0, double(list)}), -1);
    EXPECT_EQ(g_DS.lists.Get(list)->Size(), 2);
    // The test made the list, so it takes it out of the table and deletes it; Detach() hands it
    // back without destroying it.
    delete g_DS.lists.Detach(list);
}

TEST_F(Skeletons, TheInstanceBuiltinsWorkOnTheCallersState) {
    CSprite* sprite = LoadSkeleton();
    g_callerState = State(sprite);
    EXPECT_EQ(Real(F_SkeletonAnimationSet, kCaller, {"jump"}), 1);
    // Setting the animation asks for image index 0 exactly once, through the hook. This keeps the
    // instance's image in step with the state, whose frame count restarts too.
    EXPECT_EQ(g_imageIndexSets, std::vector<double>{0});
    EXPECT_EQ(Text(F_SkeletonAnimationGet, kCaller, {}), "jump");
    EXPECT_EQ(Real(F_SkeletonAnimationSetExt, kCaller, {"walk", 1.0}), 1);
    EXPECT_EQ(Text(F_SkeletonAnimationGet, kCaller, {1.0}), "walk");
    EXPECT_EQ(Real(F_SkeletonAnimationGetDuration, kCaller, {"walk"}), 1);
    EXPECT_EQ(Real(F_SkeletonSkinSet, kCaller, {"red"}), 1);
    EXPECT_EQ(Text(F_SkeletonSkinGet, kCaller, {}), "red");
    EXPECT_EQ(Real(F_SkeletonAttachmentSet, kCaller, {"hand", "hand_alt"}), 1);
    EXPECT_EQ(Text(F_SkeletonAttachmentGet, kCaller, {"hand"}), "hand_alt");
    // A real names a sprite: an invalid one leaves the slot without attachment.
    EXPECT_EQ(Real(F_SkeletonAttachmentSet, kCaller, {"hand", 99.0}), 1);
    EXPECT_EQ(Text(F_SkeletonAttachmentGet, kCaller, {"hand"}), "");
    // The attachment gets the sprite's own name on purpose. Setting it later by the number 1 looks
    // up that sprite's name and then an attachment called so, and finds this one. The second call
    // is refused for its negative image number.
    EXPECT_EQ(Real(F_SkeletonAttachmentCreate, kCaller, {"spr_badge", 1.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0}), 1);
    EXPECT_EQ(Real(F_SkeletonAttachmentCreate, kCaller, {"late", 1.0, -1.0, 0.0, 0.0, 1.0, 1.0, 0.0}), -1);
    EXPECT_EQ(Real(F_SkeletonAttachmentSet, kCaller, {"hand", 1.0}), 1);
    EXPECT_EQ(Text(F_SkeletonAttachmentGet, kCaller, {"hand"}), "spr_badge");
    EXPECT_EQ(Real(F_SkeletonCollisionDrawSet, kCaller, {1.0}), 1);
    EXPECT_TRUE(g_callerState->m_drawCollision);
    const int32_t map = DS_CreateMap();
    EXPECT_EQ(Real(F_SkeletonBoneDataGet, kCaller, {"arm", double(map)}), 1);
    // An unknown bone answers 0, whereas an instance without a state answered -1 in the test
    // above.
    EXPECT_EQ(Real(F_SkeletonBoneStateGet, kCaller, {"leg", double(map)}), 0);
    EXPECT_EQ(Real(F_SkeletonBoneStateSet, kCaller, {"arm", double(map)}), 1);
    EXPECT_EQ(Real(F_SkeletonBoneDataSet, kCaller, {"arm", double(map)}), 1);
    DS_MapDestroy(map);
    EXPECT_EQ(Real(F_SkeletonAnimationClear, kCaller, {1.0}), 0);
    EXPECT_EQ(Text(F_SkeletonAnimationGet, kCaller, {1.0}), "");
    EXPECT_EQ(Real(F_SkeletonAnimationMix, kCaller, {"walk", "jump", 0.5}), 1);
    // The drawing routines answer -1 even when they draw, so the state's last frame is what shows
    // the call arrived. Empty names stand for no name, and 16777215 is white, which leaves the
    // colours as they are.
    EXPECT_EQ(Real(F_DrawSkeleton, kCaller, {0.0, "", "", 2.0, 10.0, 10.0, 1.0, 1.0, 0.0, 16777215.0, 1.0}), -1);
    EXPECT_EQ(g_callerState->LastFrame(), 2);
    EXPECT_EQ(Real(F_DrawSkeletonTime, kCaller, {0.0, "jump", "", 0.5, 10.0, 10.0, 1.0, 1.0, 0.0, 16777215.0, 1.0}),
              -1);
    EXPECT_EQ(Real(F_DrawSkeletonCollision, kCaller, {0.0, "", 2.0, 10.0, 10.0, 1.0, 1.0, 0.0, 255.0}), -1);
    // Sprite 1 is a bitmap: the call must do without a skeleton, and its answer is the same.
    EXPECT_EQ(Real(F_DrawSkeleton, kCaller, {1.0, "", "", 2.0, 10.0, 10.0, 1.0, 1.0, 0.0, 16777215.0, 1.0}), -1);
    GR_Batch_Flush();
}

// ---- instances ----

TEST_F(Skeletons, AnInstanceCollidesThroughItsSkeletonsBoundingBoxesOncePosed) {
    LoadSkeleton();
    CInstance* instance = Instance_StandInAdd(Object_StandInAdd("obj_skeleton", -1));
    instance->x = 50;
    instance->y = 50;
    // Giving the instance a skeleton sprite is what creates its state, so it has to come before
    // GetSkeleton().
    instance->SetSpriteIndex(0);
    CSkeletonInstance* state = instance->GetSkeleton();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(instance->GetImageNumber(), 30);  // one second of "walk" at 30 frames a second
    int32_t box[4];
    EXPECT_FALSE(state->GetBoundingBox({0, 50, 50, 1, 1, 0}, box));
    state->Pose({0, 50, 50, 1, 1, 0});
    // With the last argument true the polygon's edges are asked as well as the box. The call also
    // brings the instance's bounding box up to date, to 10 on each side of 50.
    EXPECT_TRUE(instance->CollisionRectangle(30, 45, 42, 55, true));
    EXPECT_EQ(std::vector<int32_t>({instance->bbox_left, instance->bbox_top, instance->bbox_right,
                                    instance->bbox_bottom}),
              (std::vector<int32_t>{40, 40, 60, 60}));
    // Wholly inside the polygon: the box meets it, the edges do not.
    EXPECT_FALSE(instance->CollisionRectangle(45, 45, 55, 55, true));
    EXPECT_TRUE(instance->CollisionRectangle(45, 45, 55, 55, false));
    EXPECT_FALSE(instance->CollisionRectangle(70, 70, 80, 80, false));
    Instance_StandInReset();
}

// ---- in a running game ----

// The runner's hooks: the instance's own state, its image_index, its pose event and the room's
// speed, with the double named on the command line.
TEST(SkeletonGame, DefaultDrawingRunsThePoseEventAndSettingAnAnimationRestartsTheImage) {
    // Locals are destroyed in reverse order, so declaring this before the game makes it run after
    // the game has shut down. The states of the game's instances are then released while the
    // plug-in is still in use.
    struct AbsentAfterTheGame {
        ~AbsentAfterTheGame() {
            Skeleton_UseAbsent();
            Skeleton_ResetBackEndState();
        }
    } absentAfter;
    looptest::GameSpec spec;
    spec.commandLine = "runner -skeletonplugin \"" QX_SKELETON_DOUBLE "\"";
    const std::vector<looptest::EventSpec> events = {{ev_create, 0}, {ev_other, 58}};
    // Both objects handle the same events, so the badge could run the pose event as well. That it
    // does not appear in the log shows that the event depends on having a skeleton.
    spec.objects = {{"obj_skeleton", events}, {"obj_badge", events}};
    looptest::RoomSpecNamed room;
    room.name = "room0";
    room.speed = 60;
    room.instances = {{50, 50, "obj_skeleton", 100001}, {20, 20, "obj_badge", 100002}};
    spec.rooms = {room};
    spec.chunks = [](qxwriter::ImageWriter& w, const auto&) {
        // The chunks refer to each other by labels of this one writer, so sprites, pages and
        // textures must all come from the same image description.
        const assetstest::SpriteImage image = SkeletonAndBadge(w, "double-skeleton");
        qxwriter::AddSpriteChunk(w, image.sprites);
        qxwriter::AddTexturePageChunk(w, image.pages);
        qxwriter::AddTextureChunk(w, image.textures);
    };
    looptest::LoopGame game(spec);
    game.On("obj_skeleton_0_0", [](CInstance* self, CInstance*) { self->SetSpriteIndex(0); });
    game.On("obj_badge_0_0", [](CInstance* self, CInstance*) { self->SetSpriteIndex(1); });
    ASSERT_TRUE(game.Start());
    ASSERT_NE(Skeleton_Api(), nullptr);
    // This is the room's own speed, read through the runner's hook; no test hook is installed
    // here.
    EXPECT_EQ(Skeleton_FramesPerSecond(), 60);
    // The entries written while the game started, such as the create events, are dropped so that
    // the next log holds one frame alone.
    game.TakeLog();
    ASSERT_EQ(game.Frames(1), 1);
    EXPECT_EQ(game.TakeLog(), std::vector<std::string>{"obj_skeleton_7_58 100001"});

    CInstance* skeleton = Instance_FindById(100001);
    CInstance* badge = Instance_FindById(100002);
    ASSERT_TRUE(skeleton && badge);
    // Neither value is 0, so a restart can be seen: the skeleton's 7 must become 0, while the
    // badge, which has no animation to set, keeps its 0.5.
    skeleton->image_index = 7;
    badge->image_index = 0.5f;
    EXPECT_EQ(calltest::Call("skeleton_animation_set", {calltest::Str("jump")}, skeleton).Real(), 1);
    EXPECT_EQ(calltest::Call("skeleton_animation_set", {calltest::Str("jump")}, badge).Real(), 0);
    EXPECT_EQ(skeleton->image_index, 0);
    EXPECT_EQ(badge->image_index, 0.5f);
    EXPECT_EQ(skeleton->GetSkeleton()->GetAnimationName(0), "jump");
}
