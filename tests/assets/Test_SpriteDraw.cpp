// Drawing sprites: the frame each entry point picks, the culling by the bounding radius against
// the visible area, the failures and the kinds that draw nothing (recording device, vertices
// read back), and a writer-built sprite drawn from its texture page (OpenGL, pixels read back).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Test_AssetsSupport.h"
#include "assets/Test_FramePage.h"
#include "render/GR_Quad.h"
#include "render/GR_RoomHooks.h"
#include "render/GR_State.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"
#include "render/Test_DrawnVertices.h"
#include "render/Test_ImagePages.h"
#include "render/Test_Picture.h"
#include "render/Test_RenderSupport.h"

namespace {

using rendertest::Drawn;
using rendertest::DrawnVertex;
using rendertest::TakeDrawn;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kFrames = 4;

// A 100 x 100 view; sprites of four 8 x 8 frames with origin (4, 4), so a bounding radius of 6
// (5.66 rounded up). Frame i of the page-entry sprite is the i-th quarter of a 32 x 8 page; frame
// i of the slot sprite is a texture 2 (i + 1) pixels wide.
class SpriteDraw : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
        GR_View_Set(0, 0, 100, 100, 0);
        const std::vector<int32_t> entries = assettest::FramePageEntries(kFrames);
        const std::vector<uint32_t> pixels(8 * 2, 0xFFFFFFFF);
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < kFrames; ++i)
            slots.push_back(GR_Texture_Create(2 * (i + 1), 2, pixels.data(), uint32_t(2 * (i + 1) * 2 * 4)));
        paged_ = Add("spr_paged", SPRITE_KIND_BITMAP, entries, {});
        slotted_ = Add("spr_slotted", SPRITE_KIND_BITMAP, {}, slots);
        TakeDrawn();
    }
    void TearDown() override {
        Sprite_UnloadAll();
        RecordingTest::TearDown();
    }
    static CSprite* Add(const char* name, int32_t kind, const std::vector<int32_t>& entries,
                        const std::vector<int32_t>& slots) {
        auto sprite = std::make_unique<CSprite>();
        sprite->m_width = sprite->m_height = 8;
        sprite->m_xOrigin = sprite->m_yOrigin = 4;
        sprite->m_numb = kFrames;
        sprite->m_kind = kind;
        sprite->m_pageEntries = entries;
        sprite->m_textures = slots;
        sprite->ComputeBoundingRadius();
        return Sprite_Get(Sprite_Add(std::move(sprite), name));
    }
    // Every vertex drawn since the last call.
    static std::vector<DrawnVertex> Vertices() {
        std::vector<DrawnVertex> all;
        for (const Drawn& d : TakeDrawn()) all.insert(all.end(), d.vertices.begin(), d.vertices.end());
        return all;
    }
    CSprite* paged_ = nullptr;
    CSprite* slotted_ = nullptr;
};

struct EntryPoint {
    const char* name;
    std::function<void(CSprite&, int32_t frame, float x, float y)> draw;
};

const std::vector<EntryPoint>& EntryPoints() {
    static const std::vector<EntryPoint> all = {
        {"plain", [](CSprite& s, int32_t f, float x, float y) { s.Draw(f, x, y); }},
        {"extended", [](CSprite& s, int32_t f, float x, float y) { s.DrawExt(f, x, y, 1, 1, 0, kWhite, 1); }},
        {"part", [](CSprite& s, int32_t f, float x, float y) { s.DrawPart(f, 0, 0, 8, 8, x, y, 1, 1, kWhite, 1); }},
        {"general",
         [](CSprite& s, int32_t f, float x, float y) {
             s.DrawGeneral(f, 0, 0, 8, 8, x, y, 1, 1, 0, kWhite, kWhite, kWhite, kWhite, 1);
         }},
        {"stretched", [](CSprite& s, int32_t f, float x, float y) { s.DrawStretched(f, x, y, 16, 8, kWhite, 1); }},
        {"tiled",
         [](CSprite& s, int32_t f, float x, float y) {
             s.DrawTiled(f, x, y, 1, 1, false, false, 0, 0, 100, 100, kWhite, 1);
         }},
        {"four corners",
         [](CSprite& s, int32_t f, float x, float y) {
             s.DrawPos(f, x, y, x + 8, y, x + 8, y + 8, x, y + 8, kWhite, 1);
         }},
    };
    return all;
}

}  // namespace

TEST_F(SpriteDraw, EveryEntryPointWrapsTheFrame) {
    // Frame -1 and frame 7 are frame 3: the last quarter of the page.
    for (const EntryPoint& e : EntryPoints()) {
        for (const int32_t frame : {-1, 7}) {
            SCOPED_TRACE(std::string(e.name) + " frame " + std::to_string(frame));
            e.draw(*paged_, frame, 50, 50);
            const std::vector<DrawnVertex> v = Vertices();
            ASSERT_FALSE(v.empty());
            for (const DrawnVertex& vertex : v) {
                EXPECT_GE(vertex.u, 0.75f);
                EXPECT_LE(vertex.u, 1.0f);
            }
        }
    }
    // The frame is placed by its origin; a slot frame draws its own texture.
    paged_->Draw(-1, 50, 50);
    rendertest::ExpectPositions(Vertices(), {{46, 46}, {54, 46}, {54, 54}, {54, 54}, {46, 54}, {46, 46}});
    slotted_->Draw(-1, 50, 50);
    rendertest::ExpectPositions(Vertices(), {{46, 46}, {54, 46}, {54, 48}, {54, 48}, {46, 48}, {46, 46}});
    slotted_->DrawExt(-3, 50, 50, 2, 1, 0, kWhite, 1);
    rendertest::ExpectPositions(Vertices(), {{42, 46}, {50, 46}, {50, 48}, {50, 48}, {42, 48}, {42, 46}});
}

TEST_F(SpriteDraw, SpritesOutsideTheVisibleAreaByTheirReachAreSkipped) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        bool drawn;
    };
    CSprite& s = *paged_;
    const auto general = [&](float x, float y) {
        s.DrawGeneral(0, 0, 0, 8, 8, x, y, 3, -1, 0, kWhite, kWhite, kWhite, kWhite, 1);
    };
    const std::vector<Case> cases = {
        // Radius 6: touching the area's edge is inside.
        {"touching the left", [&] { s.Draw(0, -6, 50); }, true},
        {"a pixel further left", [&] { s.Draw(0, -7, 50); }, false},
        {"touching the bottom", [&] { s.Draw(0, 50, 106); }, true},
        {"a pixel further down", [&] { s.Draw(0, 50, 107); }, false},
        // Three times the radius for xscale 3 and yscale -1, both ways.
        {"extended, touching", [&] { s.DrawExt(0, -18, 50, 3, -1, 0, kWhite, 1); }, true},
        {"extended, beyond", [&] { s.DrawExt(0, -19, 50, 3, -1, 0, kWhite, 1); }, false},
        {"extended, touching the top", [&] { s.DrawExt(0, 50, -18, 3, -1, 0, kWhite, 1); }, true},
        // The general form reaches 18 across and 6 down.
        {"general, touching", [&] { general(-18, 50); }, true},
        {"general, beyond", [&] { general(-19, 50); }, false},
        {"general, touching the top", [&] { general(50, -6); }, true},
        {"general, above", [&] { general(50, -7); }, false},
        // The other entry points do not cull.
        {"part", [&] { s.DrawPart(0, 0, 0, 8, 8, -500, 50, 1, 1, kWhite, 1); }, true},
        {"stretched", [&] { s.DrawStretched(0, -500, 50, 8, 8, kWhite, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        EXPECT_EQ(!Vertices().empty(), c.drawn);
    }

    // No culling under a projection of the projection builtins; in 3D mode none for the extended form.
    GR_SkipViewCulling = true;
    s.Draw(0, -500, 50);
    EXPECT_FALSE(Vertices().empty());
    GR_SkipViewCulling = false;
    g_GRProjection.mode3D = true;
    s.DrawExt(0, -500, 50, 1, 1, 0, kWhite, 1);
    EXPECT_FALSE(Vertices().empty());
    s.Draw(0, -500, 50);
    EXPECT_TRUE(Vertices().empty());
    g_GRProjection.mode3D = false;

    // A perspective camera of the layer format draws what is out of reach.
    bool perspective = true;
    static bool* s_perspective = nullptr;
    s_perspective = &perspective;
    GR_RoomHooks hooks;
    hooks.perspectiveCameraDrawing = [] { return *s_perspective; };
    {
        rendertest::LayerFormat layers(hooks);
        s.Draw(0, -500, 50);
        EXPECT_FALSE(Vertices().empty());
        perspective = false;
        s.Draw(0, -500, 50);
        EXPECT_TRUE(Vertices().empty());
    }
    perspective = true;
    GR_InstallRoomHooks(hooks);
    s.Draw(0, -500, 50);  // without the layer format
    GR_InstallRoomHooks({});
    EXPECT_TRUE(Vertices().empty());
}

TEST_F(SpriteDraw, FailuresWriteTheSpriteNameAndOtherKindsDrawNothing) {
    qxtest::ConsoleCapture console;
    // Frame 1 has no page entry: each call that reaches it writes the message once.
    CSprite* gap = Add("spr_gap", SPRITE_KIND_BITMAP, {paged_->m_pageEntries[0], -1}, {});
    gap->m_numb = 2;
    gap->Draw(1, 50, 50);
    gap->DrawTiled(-1, 0, 0, 1, 1, true, true, 0, 0, 100, 100, kWhite, 1);
    gap->Draw(0, 50, 50);
    EXPECT_EQ(Vertices().size(), 6u);
    EXPECT_EQ(console.Text(), "Error attempting to draw sprite spr_gap\nError attempting to draw sprite spr_gap\n");

    // A slot frame whose texture is gone fails the same way.
    GR_Texture_Free(slotted_->m_textures[0]);
    slotted_->DrawExt(4, 50, 50, 1, 1, 0, kWhite, 1);
    EXPECT_TRUE(Vertices().empty());
    EXPECT_NE(console.Text().find("Error attempting to draw sprite spr_slotted\n"), std::string::npos);

    // Vector and skeleton sprites, a sprite without frames, a stretch to nothing and the four
    // corners of a sprite without page entries draw nothing and say nothing.
    const std::string said = console.Text();
    CSprite* vector = Add("spr_vector", SPRITE_KIND_VECTOR, {}, {});
    CSprite* skeleton = Add("spr_skeleton", SPRITE_KIND_SKELETON, {}, {});
    skeleton->m_numb = SPRITE_SKELETON_FRAMES;
    CSprite* empty = Add("spr_empty", SPRITE_KIND_BITMAP, {}, {});
    empty->m_numb = 0;
    for (CSprite* s : {vector, skeleton, empty})
        for (const EntryPoint& e : EntryPoints()) e.draw(*s, 0, 50, 50);
    paged_->DrawStretched(0, 50, 50, 0, 8, kWhite, 1);
    slotted_->DrawPos(1, 0, 0, 8, 0, 8, 8, 0, 8, kWhite, 1);
    EXPECT_TRUE(Vertices().empty());
    EXPECT_EQ(console.Text(), said);
}

// ---- a sprite of the data image on its page ----

namespace {

constexpr uint32_t kClear = 0xFF202020, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

class ImageSpriteDraw : public rendertest::ImagePages {
protected:
    void SetUp() override {
        ImagePages::SetUp();
        Sprite_UnloadAll();
        Sprite_RegisterChunkReader();
    }
    void TearDown() override {
        Sprite_UnloadAll();
        ImagePages::TearDown();
    }
};

}  // namespace

TEST_F(ImageSpriteDraw, FramesDrawFromTheirPageEntries) {
    // An 8 x 4 page: red on the left half, green on the right; a 4 x 4 sprite with origin (2, 2)
    // whose frames are the two halves.
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            pixels.insert(pixels.end(), {uint8_t(x < 4 ? 0xFF : 0), uint8_t(x < 4 ? 0 : 0xFF), 0, 0xFF});
    qxwriter::ImageWriter w;
    assetstest::SpriteImage image;
    qxwriter::SpriteInfo s;
    s.name = "spr_halves";
    s.width = s.height = 4;
    s.originX = s.originY = 2;
    for (int16_t half = 0; half < 2; ++half) {
        qxwriter::TexturePageInfo page;
        page.sourceX = int16_t(4 * half);
        page.sourceWidth = page.sourceHeight = page.targetWidth = page.targetHeight = 4;
        page.untrimmedWidth = page.untrimmedHeight = 4;
        page.label = w.NewLabel();
        s.frames.push_back(page.label);
        image.pages.push_back(page);
    }
    image.sprites = {s};
    image.textures = {{0, qxwriter::RawTexturePage(8, 4, 0, pixels)}};
    ASSERT_TRUE(Load(assetstest::BuildSpriteImage(w, image)));
    CSprite* sprite = Sprite_Get(Sprite_FindByName("spr_halves"));
    ASSERT_NE(sprite, nullptr);
    GR_View_Set(0, 0, float(kSize), float(kSize), 0);

    GR_State_SetInterpolation(false);
    GR_Device()->Clear(GFX_CLEAR_TARGET, kClear, 1.0f, 0);
    sprite->Draw(-1, 10, 10);
    sprite->DrawStretched(2, 20, 30, 8, 4, kWhite, 1);
    GR_Batch_Flush();
    rendertest::ExpectScreen(
        Screen(), kSize,
        [](int32_t x, int32_t y) -> std::optional<uint32_t> {
            if (x >= 8 && x < 12 && y >= 8 && y < 12) return kGreen;
            if (x >= 20 && x < 28 && y >= 30 && y < 34) return kRed;
            return std::nullopt;
        },
        kClear);
}
