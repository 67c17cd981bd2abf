// Textured quads: the corners, texture coordinates and corner ids each routine writes (recording
// device), the texels each one samples (OpenGL, read back pixel by pixel), and the texture-page
// entries of a data image.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Test_DrawnVertices.h"
#include "Test_ImagePages.h"
#include "Test_Picture.h"
#include "Test_RenderSupport.h"
#include "common/Test_DataImageSupport.h"
#include "image/Image_Data.h"
#include "render/GR_Primitive.h"
#include "render/GR_Quad.h"
#include "render/GR_RoomHooks.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"

namespace {

using rendertest::Drawn;
using rendertest::DrawnVertex;
using rendertest::TakeDrawn;
using rendertest::Picture;
using rendertest::Placed;
using rendertest::Texel;
using rendertest::XY;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

constexpr uint32_t kPageBorder = 0xFF00FFFF;  // the rest of the page around the entry's picture

// A 16 x 16 page holding the picture at (4, 4).
std::vector<uint32_t> Page() {
    std::vector<uint32_t> p(16 * 16, kPageBorder);
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i) p[size_t((j + 4) * 16 + i + 4)] = Texel(i, j);
    return p;
}

int32_t MakeSlot(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    return GR_Texture_Create(width, height, pixels.data(), uint32_t(pixels.size() * 4));
}

// The picture's entry: trimmed 2 pixels from the left and 1 from the top of a 12 x 10 image.
TexturePageEntry PictureEntry(int32_t pageSlot) {
    TexturePageEntry e;
    e.x = 4, e.y = 4, e.width = 8, e.height = 8;
    e.xOffset = 2, e.yOffset = 1;
    e.cropWidth = 8, e.cropHeight = 8;
    e.untrimmedWidth = 12, e.untrimmedHeight = 10;
    e.page = int16_t(pageSlot);
    return e;
}

// ---- corners, coordinates and ids on the recording device ----

class Quads : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
        page_ = MakeSlot(Page(), 16, 16);
        slot_ = MakeSlot(Picture(), 8, 8);
        entry_ = PictureEntry(page_);
        TakeDrawn();
    }
    // The one draw's vertices.
    static std::vector<DrawnVertex> One() {
        const std::vector<Drawn> drawn = TakeDrawn();
        EXPECT_EQ(drawn.size(), 1u);
        return drawn.empty() ? std::vector<DrawnVertex>{} : drawn[0].vertices;
    }
    int32_t page_ = -1, slot_ = -1;
    TexturePageEntry entry_;
};

TEST_F(Quads, PlainQuadsLieOnTheirPixelsWithTheirSourceRectangle) {
    ASSERT_TRUE(GR_TPE_Draw(&entry_, 10, 20));
    std::vector<DrawnVertex> v = One();
    rendertest::ExpectPositions(v, {{12, 21}, {20, 21}, {20, 29}, {20, 29}, {12, 29}, {12, 21}});
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[0].v, 0.25f);
    EXPECT_FLOAT_EQ(v[2].u, 0.75f);
    EXPECT_FLOAT_EQ(v[2].v, 0.75f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);

    // White with the draw alpha.
    GR_Draw_SetAlpha(0.5f);
    ASSERT_TRUE(GR_Texture_Draw(slot_, 1, 2));
    v = One();
    rendertest::ExpectPositions(v, {{1, 2}, {9, 2}, {9, 10}, {9, 10}, {1, 10}, {1, 2}});
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[0].colour, 0x7FFFFFFFu);

    // A crop width of 0 draws one pixel wide, and the entry keeps 1.
    entry_.cropWidth = 0;
    ASSERT_TRUE(GR_TPE_Draw(&entry_, 0, 0));
    v = One();
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 1.0f);
    EXPECT_EQ(entry_.cropWidth, 1);
}

TEST_F(Quads, ExtendedQuadsTurnAboutTheirAnchor) {
    // A quarter turn takes the corner at (8, 0) from the anchor to (0, -8).
    ASSERT_TRUE(GR_Texture_DrawExt(slot_, 0, 0, 50, 50, 1, 1, kQuarterTurn, kWhite, 1));
    rendertest::ExpectPositions(One(), {{50, 50}, {50, 42}, {58, 42}, {58, 42}, {58, 50}, {50, 50}});
    // Below the threshold nothing turns; origin and scale place the trimmed image.
    ASSERT_TRUE(GR_TPE_DrawExt(&entry_, 6, 5, 50, 50, 2, 3, 0.0009f, 0x0000FF, 0.25f));
    const std::vector<DrawnVertex> v = One();
    rendertest::ExpectPositions(v, {{42, 38}, {58, 38}, {58, 62}, {58, 62}, {42, 62}, {42, 38}});
    EXPECT_EQ(v[0].colour, 0x3FFF0000u);
}

TEST_F(Quads, PartsOfATrimmedImage) {
    // Wholly inside the trimmed-away margin: nothing, and no failure.
    ASSERT_TRUE(GR_TPE_DrawPart(&entry_, 0, 0, 2, 5, 0, 0, 1, 1, 0, kWhite, 1));
    EXPECT_TRUE(TakeDrawn().empty());

    // Starting 5 pixels left of the trimmed image at scale 2: moved right by 10, 5 pixels narrower.
    entry_.xOffset = 5;
    ASSERT_TRUE(GR_TPE_DrawPart(&entry_, 0, 1, 6, 2, 100, 50, 2, 2, 0, kWhite, 1));
    const std::vector<DrawnVertex> v = One();
    rendertest::ExpectPositions(v, {{110, 50}, {112, 50}, {110, 54}, {112, 50}, {112, 54}, {110, 54}});
    EXPECT_FLOAT_EQ(v[0].u, 4.0f / 16);
    EXPECT_FLOAT_EQ(v[1].u, 5.0f / 16);
    EXPECT_FLOAT_EQ(v[2].v, 6.0f / 16);

    // The part of a slot takes its own rectangle of texels.
    ASSERT_TRUE(GR_Texture_DrawPart(slot_, 2, 3, 4, 2, 0, 0, 1, 1, 0, kWhite, 1));
    const std::vector<DrawnVertex> part = One();
    EXPECT_FLOAT_EQ(part[0].u, 2.0f / 8);
    EXPECT_FLOAT_EQ(part[2].u, 6.0f / 8);
    EXPECT_FLOAT_EQ(part[2].v, 5.0f / 8);
}

TEST_F(Quads, GeneralQuadsTakeCornerColoursAndTheirAlphaRules) {
    ASSERT_TRUE(GR_Texture_DrawGeneral(slot_, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.5f));
    std::vector<DrawnVertex> v = One();
    std::vector<uint32_t> colours;
    for (const DrawnVertex& vertex : v) colours.push_back(vertex.colour);
    // Truncated alpha for a slot, in the standard order of corners.
    EXPECT_EQ(colours, (std::vector<uint32_t>{0x7FFF0000, 0x7F00FF00, 0x7F0000FF, 0x7F0000FF, 0x7FFFFFFF, 0x7FFF0000}));
    // Rounded alpha for an entry.
    ASSERT_TRUE(GR_TPE_DrawGeneral(&entry_, 2, 1, 8, 8, 0, 0, 1, 1, 0, kWhite, kWhite, kWhite, kWhite, 0.5f));
    v = One();
    EXPECT_EQ(v[0].colour, 0x80FFFFFFu);
    rendertest::ExpectPositions(v, {{0, 0}, {8, 0}, {8, 8}, {8, 8}, {0, 8}, {0, 0}});
    EXPECT_FLOAT_EQ(v[0].u, 4.0f / 16);
}

TEST_F(Quads, FourFreeCorners) {
    ASSERT_TRUE(GR_TPE_DrawPos(&entry_, 1, 2, 30, 4, 28, 40, 3, 38, kWhite, 1));
    const std::vector<DrawnVertex> v = One();
    rendertest::ExpectPositions(v, {{1, 2}, {30, 4}, {28, 40}, {28, 40}, {3, 38}, {1, 2}});
    EXPECT_FLOAT_EQ(v[1].u, 0.75f);
}

TEST_F(Quads, TiledEntries) {
    // Tiling neither way draws once, where the origin puts it.
    ASSERT_TRUE(GR_TPE_DrawTiled(&entry_, 3, 2, 40, 30, 1, 1, false, false, kWhite, 1));
    rendertest::ExpectPositions(One(), {{39, 29}, {47, 29}, {47, 37}, {47, 37}, {39, 37}, {39, 29}});

    // A 64-pixel-wide image across the 640-pixel view: 12 columns, from left of the view.
    entry_.untrimmedWidth = 64;
    ASSERT_TRUE(GR_TPE_DrawTiled(&entry_, 0, 0, 10, 0, 1, 1, true, false, kWhite, 1));
    std::vector<DrawnVertex> v = One();
    ASSERT_EQ(v.size(), 12u * 6);
    // Bottom-left first.
    EXPECT_FLOAT_EQ(v[0].x, 10 - 64 + 2);
    EXPECT_FLOAT_EQ(v[0].y, 1 + 8);
    EXPECT_FLOAT_EQ(v[6].x, 10 + 2);

    // While a perspective camera draws, the layer format draws it once.
    {
        GR_RoomHooks hooks;
        hooks.perspectiveCameraDrawing = [] { return true; };
        const rendertest::LayerFormat layers(hooks);
        ASSERT_TRUE(GR_TPE_DrawTiled(&entry_, 0, 0, 10, 0, 1, 1, true, true, kWhite, 1));
        EXPECT_EQ(One().size(), 6u);
    }

    // Too small a scale draws nothing and fails.
    EXPECT_FALSE(GR_TPE_DrawTiled(&entry_, 0, 0, 0, 0, 0.00005f, 1, true, true, kWhite, 1));
    EXPECT_TRUE(TakeDrawn().empty());
}

TEST_F(Quads, TiledSlotsStepByWholePixelsOverTheArea) {
    ASSERT_TRUE(GR_Texture_DrawTiled(slot_, 0, 0, 5, 3, 2, 2, true, true, 0, 0, 64, 32, kWhite, 1));
    const std::vector<Drawn> drawn = TakeDrawn();
    // Columns from -11 (5 mod 16, one step back) below 64, rows from -13 below 32.
    ASSERT_EQ(drawn.size(), 5u * 3);
    EXPECT_EQ(drawn[0].kind, 6);
    rendertest::ExpectPositions(drawn[0].vertices, {{-11, -13}, {5, -13}, {5, 3}, {-11, 3}});
    rendertest::ExpectPositions(drawn[1].vertices, {{-11, 3}, {5, 3}, {5, 19}, {-11, 19}});
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].u, 1.0f);
    // One copy in a direction not tiled; none when a copy is less than a pixel.
    ASSERT_TRUE(GR_Texture_DrawTiled(slot_, 0, 0, 500.4f, 3, 1, 1, false, true, 0, 0, 64, 32, kWhite, 1));
    EXPECT_EQ(TakeDrawn().size(), 5u);
    EXPECT_FALSE(GR_Texture_DrawTiled(slot_, 0, 0, 0, 0, 0.1f, 1, true, true, 0, 0, 64, 32, kWhite, 1));
}

TEST_F(Quads, MissingEntriesAndSlotsFail) {
    EXPECT_FALSE(GR_TPE_Draw(nullptr, 0, 0));
    TexturePageEntry orphan = entry_;
    orphan.page = 999;
    EXPECT_FALSE(GR_TPE_Draw(&orphan, 0, 0));
    EXPECT_FALSE(GR_TPE_DrawExt(&orphan, 0, 0, 0, 0, 1, 1, 0, kWhite, 1));
    EXPECT_FALSE(GR_TPE_DrawPart(&orphan, 0, 0, 1, 1, 0, 0, 1, 1, 0, kWhite, 1));
    EXPECT_FALSE(GR_TPE_DrawTiled(&orphan, 0, 0, 0, 0, 1, 1, true, true, kWhite, 1));
    EXPECT_FALSE(GR_Texture_Draw(-1, 0, 0));
    GR_Texture_Free(slot_);
    EXPECT_FALSE(GR_Texture_DrawExt(slot_, 0, 0, 0, 0, 1, 1, 0, kWhite, 1));
    EXPECT_FALSE(GR_Texture_DrawTiled(slot_, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 10, 10, kWhite, 1));
    EXPECT_TRUE(TakeDrawn().empty());
}

// Each corner of a page-entry quad carries one id, 0 to 3, on both of its vertices.
void ExpectCornerIds(const std::vector<DrawnVertex>& v, const std::map<std::pair<int, int>, uint32_t>& ids) {
    ASSERT_EQ(v.size(), 6u);
    for (const DrawnVertex& vertex : v) {
        const auto at = ids.find({int(std::lround(vertex.x)), int(std::lround(vertex.y))});
        ASSERT_NE(at, ids.end()) << vertex.x << "," << vertex.y;
        const uint32_t id = (vertex.colour & 1) | (vertex.colour >> 15 & 2);
        EXPECT_EQ(id, at->second) << vertex.x << "," << vertex.y;
        EXPECT_EQ(vertex.colour | 0x10001, 0xFFFFFFFFu);
    }
}

TEST_F(Quads, CornerIdsMarkEveryPageEntryQuad) {
    GR_Quad_SetCornerIds(true);
    // Top-left 0, top-right 1, bottom-right 2, bottom-left 3.
    const std::map<std::pair<int, int>, uint32_t> standard = {{{2, 1}, 0}, {{10, 1}, 1}, {{10, 9}, 2}, {{2, 9}, 3}};
    const std::map<std::pair<int, int>, uint32_t> atOrigin = {{{0, 0}, 0}, {{8, 0}, 1}, {{8, 8}, 2}, {{0, 8}, 3}};
    const std::vector<std::pair<const char*, std::function<void()>>> routines = {
        {"plain", [&] { GR_TPE_Draw(&entry_, 0, 0); }},
        {"extended", [&] { GR_TPE_DrawExt(&entry_, 0, 0, 0, 0, 1, 1, 0, kWhite, 1); }},
        {"part", [&] { GR_TPE_DrawPart(&entry_, 2, 1, 8, 8, 2, 1, 1, 1, 0, kWhite, 1); }},
        {"general", [&] { GR_TPE_DrawGeneral(&entry_, 2, 1, 8, 8, 2, 1, 1, 1, 0, kWhite, kWhite, kWhite, kWhite, 1); }},
        {"four corners", [&] { GR_TPE_DrawPos(&entry_, 2, 1, 10, 1, 10, 9, 2, 9, kWhite, 1); }},
    };
    for (const auto& [name, draw] : routines) {
        SCOPED_TRACE(name);
        draw();
        ExpectCornerIds(One(), standard);
    }
    GR_Texture_Draw(slot_, 0, 0);
    ExpectCornerIds(One(), atOrigin);
    // Tiles count from their bottom-left corner.
    GR_TPE_DrawTiled(&entry_, 0, 0, 0, 0, 1, 1, false, false, kWhite, 1);
    ExpectCornerIds(One(), standard);
    entry_.untrimmedWidth = 640;
    GR_TPE_DrawTiled(&entry_, 0, 0, 0, 0, 1, 1, true, false, kWhite, 1);
    std::vector<DrawnVertex> tile = One();
    tile.resize(6);
    ExpectCornerIds(tile, {{{-638, 1}, 1}, {{-630, 1}, 2}, {{-630, 9}, 3}, {{-638, 9}, 0}});
    // The other slot routines leave colours as they are.
    GR_Texture_DrawExt(slot_, 0, 0, 0, 0, 1, 1, 0, kWhite, 1);
    for (const DrawnVertex& vertex : One()) EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
}

TEST_F(Quads, QuadsSitAtTheDrawingDepth) {
    g_GRTransform.depth = 12000;
    GR_TPE_Draw(&entry_, 0, 0);
    for (const DrawnVertex& vertex : One()) EXPECT_EQ(vertex.z, 12000.0f);
}

// ---- texture-page entries of a data image ----

using ImageEntries = rendertest::ImagePages;

std::vector<int32_t> g_readEarly;

// A resource read before the texture pages are made takes the entries of the image's table.
void ReadEntriesEarly(ImageReader&) {
    const std::vector<uint8_t>& bytes = Runner_Image().bytes;
    const uint32_t table = qxtest::ChunkBodyAt(bytes, "TPAG");
    const uint32_t count = qxtest::U32At(bytes, table);
    for (uint32_t i = 0; i < count; ++i) g_readEarly.push_back(GR_TPE_FromImage(qxtest::U32At(bytes, table + 4 + 4 * i)));
}

TEST_F(ImageEntries, EntriesReadBeforeThePagesNameThePagesTextures) {
    qxwriter::ImageWriter w;
    std::vector<qxwriter::TexturePageInfo> entries(2);
    entries[0].sourceWidth = 2;
    entries[0].untrimmedWidth = 7;
    entries[1].page = 1;
    qxwriter::AddTexturePageChunk(w, entries);
    w.AddChunk("SPRT").U32(0);
    const std::vector<uint8_t> raw = qxwriter::RawTexturePage(1, 1, 0, {0xFF, 0, 0, 0xFF});
    qxwriter::AddTextureChunk(w, {{0, raw}, {0, raw}});
    const std::vector<uint8_t> image = w.Build();
    g_readEarly.clear();
    ASSERT_TRUE(Runner_SetChunkHandler("SPRT", {ReadEntriesEarly}));
    ASSERT_TRUE(Load(image));

    ASSERT_EQ(g_readEarly.size(), 2u);
    const std::vector<int32_t>& ids = Runner_Image().textureIds;
    for (size_t i = 0; i < 2; ++i) {
        const TexturePageEntry* entry = GR_TPE_Get(g_readEarly[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(GR_TPE_PageSlot(*entry), ids[i]);
    }
    EXPECT_EQ(GR_TPE_Get(g_readEarly[0])->untrimmedWidth, 7);
    // The same record gives the same handle; an offset outside the image gives none.
    const uint32_t table = qxtest::ChunkBodyAt(Runner_Image().bytes, "TPAG");
    EXPECT_EQ(GR_TPE_FromImage(qxtest::U32At(Runner_Image().bytes, table + 4)), g_readEarly[0]);
    EXPECT_EQ(GR_TPE_FromImage(uint32_t(Runner_Image().bytes.size()) - 4), -1);
    EXPECT_EQ(GR_TPE_FromImage(0), -1);
    // Drawing it draws its page.
    EXPECT_TRUE(GR_TPE_Draw(GR_TPE_Get(g_readEarly[0]), 0, 0));
}

// ---- the texels each routine samples, on OpenGL ----

class QuadPixels : public rendertest::OpenGLTest {
protected:
    static constexpr uint32_t kClear = 0xFF202020;
    void SetUp() override {
        OpenGLTest::SetUp();
        page_ = MakeSlot(Page(), 16, 16);
        slot_ = MakeSlot(Picture(), 8, 8);
        entry_ = PictureEntry(page_);
    }
    int32_t page_ = -1, slot_ = -1;
    TexturePageEntry entry_;
};

struct PixelCase {
    const char* name;
    bool linear;  // linear filtering shows any half-pixel shift as a blend
    std::function<bool()> draw;
    rendertest::Expected expected;
};

TEST_F(QuadPixels, EveryRoutineSamplesItsTexelsWithoutHalfPixelShift) {
    const int32_t s = slot_;
    TexturePageEntry* e = &entry_;
    const auto tiledEntry = [](int32_t x, int32_t y) -> std::optional<uint32_t> {
        const int32_t rx = ((x - 3) % 12 + 12) % 12, ry = ((y - 5) % 10 + 10) % 10;
        if (rx < 2 || rx >= 10 || ry < 1 || ry >= 9) return std::nullopt;
        return Texel(rx - 2, ry - 1);
    };
    const std::vector<PixelCase> cases = {
        {"slot", true, [=] { return GR_Texture_Draw(s, 10, 10); }, Placed(10, 10, 8, 8)},
        {"entry", true, [=] { return GR_TPE_Draw(e, 10, 10); }, Placed(12, 11, 8, 8)},
        {"entry scaled", false, [=] { return GR_TPE_DrawExt(e, 2, 1, 20, 20, 2, 2, 0, kWhite, 1); },
         Placed(20, 20, 8, 8, 2, 2)},
        {"slot stretched", false, [=] { return GR_Texture_DrawExt(s, 0, 0, 5, 6, 2, 3, 0, kWhite, 1); },
         Placed(5, 6, 8, 8, 2, 3)},
        {"slot turned a quarter", false, [=] { return GR_Texture_DrawExt(s, 0, 0, 30, 30, 1, 1, kQuarterTurn, kWhite, 1); },
         rendertest::QuarterTurned(30, 30)},
        {"slot coloured", true, [=] { return GR_Texture_DrawExt(s, 0, 0, 10, 10, 1, 1, 0, 0x0000FF, 1); },
         [](int32_t x, int32_t y) -> std::optional<uint32_t> {
             const std::optional<uint32_t> t = Placed(10, 10, 8, 8)(x, y);
             return t ? std::optional<uint32_t>(*t & 0xFFFF0000) : std::nullopt;
         }},
        {"slot part", true, [=] { return GR_Texture_DrawPart(s, 2, 3, 4, 4, 20, 20, 1, 1, 0, kWhite, 1); },
         Placed(20, 20, 4, 4, 1, 1, 2, 3)},
        {"entry part", true, [=] { return GR_TPE_DrawPart(e, 3, 2, 4, 4, 20, 20, 1, 1, 0, kWhite, 1); },
         Placed(20, 20, 4, 4, 1, 1, 1, 1)},
        {"slot general", true,
         [=] { return GR_Texture_DrawGeneral(s, 2, 3, 4, 4, 20, 20, 1, 1, 0, kWhite, kWhite, kWhite, kWhite, 1); },
         Placed(20, 20, 4, 4, 1, 1, 2, 3)},
        {"entry general", true,
         [=] { return GR_TPE_DrawGeneral(e, 3, 2, 4, 4, 20, 20, 1, 1, 0, kWhite, kWhite, kWhite, kWhite, 1); },
         Placed(20, 20, 4, 4, 1, 1, 1, 1)},
        {"entry on four corners", true, [=] { return GR_TPE_DrawPos(e, 10, 10, 18, 10, 18, 18, 10, 18, kWhite, 1); },
         Placed(10, 10, 8, 8)},
        {"slot tiled", true,
         [=] { return GR_Texture_DrawTiled(s, 0, 0, 3, 5, 1, 1, true, true, 0, 0, 64, 64, kWhite, 1); },
         rendertest::Tiled(3, 5)},
        {"entry tiled over the view", true, [=] { return GR_TPE_DrawTiled(e, 0, 0, 3, 5, 1, 1, true, true, kWhite, 1); },
         tiledEntry},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        GR_State_SetInterpolation(c.linear);
        GR_Device()->Clear(GFX_CLEAR_TARGET, kClear, 1.0f, 0);
        ASSERT_TRUE(c.draw());
        GR_Batch_Flush();
        rendertest::ExpectScreen(Screen(), kSize, c.expected, kClear);
    }
}

}  // namespace
