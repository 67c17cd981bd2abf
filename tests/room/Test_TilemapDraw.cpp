// Tilemaps and tile words on pixels, drawn by OpenGL (headless) from tilesets of a layer-format
// image: the tile each word shows and how its bits turn it, the frame table, the masks, culling
// by whole rows and columns and the batch chunks of the fast path, and the general path of a
// trimmed page entry, which must show what the fast path shows.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "assets/Test_AssetImage.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Screenshot.h"
#include "instance/Instance_Core.h"
#include "render/GR_Batch.h"
#include "render/GR_State.h"
#include "render/GR_Transform.h"
#include "room/Layer_Core.h"
#include "room/Layer_Pool.h"
#include "room/Layer_Types.h"
#include "room/Room_Draw.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "room/Tilemap_Data.h"
#include "room/Tilemap_Draw.h"
#include "room/Test_TilesetImage.h"

namespace {

using assettest::Box;
using assettest::kHeight;
using assettest::kWidth;
using calltest::Num;

using namespace tilesettest;
constexpr uint32_t kBlack = assettest::kBlack;
constexpr int32_t kFast = 0, kTrimmed = 1, kBig = 2, kBroken = 3;  // background indices

// The page: the tileset at (0, 0); a tileset of two 32 x 32 tiles, the second grey, at (0, 16).
qxwriter::Picture Page() {
    qxwriter::Picture p = assettest::Solid(128, 64, 0);
    DrawTileset(p, 0, 0);
    for (uint32_t x = 0; x < 64; ++x)
        for (uint32_t y = 16; y < 48; ++y) Put(p, x, y, x < 32 ? kMagentaRGBA : kGreyRGBA);
    return p;
}

qxwriter::TexturePageInfo Entry(int16_t x, int16_t y, int16_t width, int16_t height, int16_t trim) {
    qxwriter::TexturePageInfo e;
    e.sourceX = int16_t(x + trim);
    e.sourceY = y;
    e.sourceWidth = e.targetWidth = int16_t(width - trim);
    e.sourceHeight = e.targetHeight = height;
    e.targetX = trim;
    e.untrimmedWidth = width;
    e.untrimmedHeight = height;
    return e;
}

std::vector<uint8_t> TilesetImage() {
    qxwriter::ImageWriter w;
    qxwriter::HeaderInfo header = qxtest::GameLikeHeader();
    header.majorVersion = 2;
    qxwriter::AddHeaderChunk(w, header);
    // The trimmed entry leaves out the first column, which is border.
    std::vector<qxwriter::TexturePageInfo> entries = {Entry(0, 0, kColumns * kCell, kCell, 0),
                                                      Entry(0, 0, kColumns * kCell, kCell, 1),
                                                      Entry(0, 16, 64, 32, 0)};
    std::vector<qxwriter::BackgroundInfo> backgrounds(3);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].label = w.NewLabel();
        backgrounds[i].name = "ts" + std::to_string(i);
        backgrounds[i].page = entries[i].label;
        backgrounds[i].tileset = Tileset();
    }
    qxwriter::BackgroundTilesetInfo& big = *backgrounds[kBig].tileset;
    big = qxwriter::BackgroundTilesetInfo{};
    big.tileWidth = big.tileHeight = 32;
    big.columns = 2;
    big.framesPerTile = 1;
    big.tileCount = 2;
    big.tileIds = {0, 1};
    // Tilesets whose sizes address no tile: a tile width, a column count, a frame count of 0.
    for (int32_t qxwriter::BackgroundTilesetInfo::*zero :
         {&qxwriter::BackgroundTilesetInfo::tileWidth, &qxwriter::BackgroundTilesetInfo::columns,
          &qxwriter::BackgroundTilesetInfo::framesPerTile}) {
        qxwriter::BackgroundInfo broken = backgrounds[kFast];
        (*broken.tileset).*zero = 0;
        backgrounds.push_back(broken);
    }
    qxwriter::AddBackgroundChunk(w, {backgrounds.begin(), backgrounds.end()});
    qxwriter::AddTexturePageChunk(w, entries);
    w.AddStringChunk();
    qxwriter::AddTextureChunk(w, {{0, qxwriter::EncodePng(Page())}});
    return w.Build();
}

class TilemapDrawGL : public assettest::AssetDrawGL {
protected:
    void SetUp() override {
        AssetDrawGL::SetUp();
        tilemap_ = Layer_TilemapPool().Take();
        // The start-up sets the format from the header; the backgrounds read their tileset words
        // only in it.
        Layers_InUse = true;
        image_ = TilesetImage();
        ASSERT_TRUE(LoadAndRun(image_));
        GR_State_SetInterpolation(false);
    }
    void TearDown() override {
        if (tilemap_->ownsTiles) delete[] tilemap_->tiles;
        tilemap_->tiles = nullptr;
        tilemap_->ownsTiles = false;
        Layer_TilemapPool().Return(tilemap_);
        Tilemap_GlobalMask = TILEMAP_DEFAULT_MASK;
        AssetDrawGL::TearDown();
    }

    // A width x height tilemap of `tileset` holding `word` everywhere.
    void Fill(int32_t tileset, int32_t width, int32_t height, uint32_t word) {
        tilemap_->tileset = tileset;
        tilemap_->frame = 0;
        Tilemap_MakeWords(tilemap_, width, height);
        Tilemap_Clear(*tilemap_, word);
    }
    // Triangles the device drew for what `draw` put into the batch.
    static int64_t Triangles(const std::function<void()>& draw) {
        GR_Batch_Flush();
        const int64_t before = g_GRBatchStats.trianglesThisFrame;
        draw();
        GR_Batch_Flush();
        return g_GRBatchStats.trianglesThisFrame - before;
    }
    // The colours at the centres of the four quarters of an 8 x 8 tile at (x, y): top-left,
    // top-right, bottom-left, bottom-right.
    static std::array<uint32_t, 4> Quarters(const std::vector<uint32_t>& screen, int32_t x, int32_t y) {
        return {At(screen, x + 2, y + 2), At(screen, x + 6, y + 2), At(screen, x + 2, y + 6), At(screen, x + 6, y + 6)};
    }

    CLayerTilemapElement* tilemap_ = nullptr;
    const GR_IntRect window_{0, 0, kWidth, kHeight};
};

using Four = std::array<uint32_t, 4>;
constexpr Four kPlain{kRed, kGreen, kBlue, kWhite}, kNothing{kBlack, kBlack, kBlack, kBlack},
    kAllYellow{kYellow, kYellow, kYellow, kYellow};

struct WordCase {
    uint32_t word;
    int32_t frame;
    Four shown;
};
const WordCase kWordCases[] = {
    {1, 0, kPlain},
    {1 | TILE_MIRROR, 0, {kGreen, kRed, kWhite, kBlue}},
    {1 | TILE_FLIP, 0, {kBlue, kWhite, kRed, kGreen}},
    {1 | TILE_MIRROR | TILE_FLIP, 0, {kWhite, kBlue, kGreen, kRed}},  // turned by 180 degrees
    {1 | TILE_ROTATE, 0, {kBlue, kRed, kWhite, kGreen}},               // a quarter turn clockwise
    {1 | TILE_ROTATE | TILE_MIRROR, 0, {kWhite, kGreen, kBlue, kRed}},  // mirrored, then turned
    {1, 1, kAllYellow},                                                // the animation's next frame
    {1, 3, kAllYellow},                                                // frames wrap
    {1, -1, kAllYellow},
    {0 | TILE_MIRROR, 0, kNothing},                                    // index 0
    {2, 0, kNothing},                                                  // the frame table's 0
    {2, 1, kPlain},
    {1 | 0x80000000u, 0, kPlain},                                      // bit 31 is no index bit
};

TEST_F(TilemapDrawGL, EachWordShowsItsTileTurnedAsItsBitsSayOnBothPaths) {
    for (int32_t tileset : {kFast, kTrimmed}) {
        SCOPED_TRACE(tileset);
        Clear();
        for (size_t i = 0; i < std::size(kWordCases); ++i)
            Draw_TileData(tileset, kWordCases[i].word, kWordCases[i].frame, float(16 + 16 * i), 16);
        const std::vector<uint32_t> screen = Screen();
        qxtest::KeepScreenshot(tileset == kFast ? "tile_words_fast" : "tile_words_general", screen, kWidth, kHeight);
        for (size_t i = 0; i < std::size(kWordCases); ++i)
            EXPECT_EQ(Quarters(screen, int32_t(16 + 16 * i), 16), kWordCases[i].shown) << "case " << i;
        // Nothing of the borders or of image tile 0 shows anywhere.
        EXPECT_EQ(Ink(screen).top, 16);
        EXPECT_EQ(Ink(screen).bottom, 24);
    }
}

TEST_F(TilemapDrawGL, TheGeneralPathTakesTheWordUnderTheGlobalMaskAndTheFastPathItsOwnBits) {
    Tilemap_GlobalMask = TILE_INDEX_MASK;
    Clear();
    Draw_TileData(kFast, 1 | TILE_MIRROR, 0, 16, 16);
    Draw_TileData(kTrimmed, 1 | TILE_MIRROR, 0, 32, 16);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(Quarters(screen, 16, 16), (Four{kGreen, kRed, kWhite, kBlue}));
    EXPECT_EQ(Quarters(screen, 32, 16), kPlain);
}

TEST_F(TilemapDrawGL, TilemapsOnBothPathsDrawTheSamePicture) {
    const uint32_t words[] = {1, 1 | TILE_MIRROR, 1 | TILE_FLIP, 1 | TILE_ROTATE, 0, 2, 3, 1 | TILE_MIRROR | TILE_FLIP};
    std::vector<uint32_t> screens[2];
    for (int32_t tileset : {kFast, kTrimmed}) {
        Fill(tileset, 4, 2, 0);
        std::copy(std::begin(words), std::end(words), tilemap_->tiles);
        Clear();
        Draw_TilemapElement(window_, nullptr, tilemap_, 40, 30, 0);
        screens[tileset] = Screen();
    }
    EXPECT_EQ(Ink(screens[kFast]), (Box{40, 30, 72, 46}));
    EXPECT_EQ(Quarters(screens[kFast], 40 + 8, 30), (Four{kGreen, kRed, kWhite, kBlue}));
    EXPECT_EQ(Quarters(screens[kFast], 40, 38), kNothing);      // word 0
    EXPECT_EQ(Quarters(screens[kFast], 40 + 8, 38), kNothing);  // tile 2 at frame 0
    EXPECT_TRUE(screens[kFast] == screens[kTrimmed]);
}

TEST_F(TilemapDrawGL, TheTilemapsFrameAndMasksChooseWhatItsCellsShow) {
    Fill(kFast, 2, 1, 0);
    tilemap_->tiles[0] = 1 | TILE_MIRROR;
    tilemap_->tiles[1] = 2;
    struct Case {
        int32_t frame;
        uint32_t mask, globalMask;
        Four first, second;
    };
    const Case cases[] = {
        {0, TILEMAP_DEFAULT_MASK, TILEMAP_DEFAULT_MASK, {kGreen, kRed, kWhite, kBlue}, kNothing},
        {1, TILEMAP_DEFAULT_MASK, TILEMAP_DEFAULT_MASK, kAllYellow, kPlain},
        {0, TILEMAP_DEFAULT_MASK, 0x0FFFFFFF, kPlain, kNothing},  // the transforms masked off
        {0, 0x7FFFFFFE, TILEMAP_DEFAULT_MASK, kNothing, kNothing},  // tile 1 becomes 0, tile 2 stays 2
        {1, 0x7FFFFFFE, TILEMAP_DEFAULT_MASK, kNothing, kPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        tilemap_->frame = c.frame;
        tilemap_->mask = c.mask;
        Tilemap_GlobalMask = c.globalMask;
        Clear();
        Draw_TilemapElement(window_, nullptr, tilemap_, 16, 16, 0);
        const std::vector<uint32_t> screen = Screen();
        EXPECT_EQ(Quarters(screen, 16, 16), c.first);
        EXPECT_EQ(Quarters(screen, 24, 16), c.second);
    }
}

TEST_F(TilemapDrawGL, WholeRowsAndColumnsOutsideTheViewAreLeftOut) {
    // 32-pixel tiles, the map's left edge 100 pixels left of the view: columns 0 to 2 lie wholly
    // outside, column 3 (from -4 to 28) is the first drawn.
    Fill(kBig, 30, 3, 1);
    Clear();
    const int64_t triangles = Triangles([&] { Draw_TilemapElement(window_, nullptr, tilemap_, -100, 0, 0); });
    // The last column drawn is the one the view's right edge falls in: (640 + 32 + 100) / 32 = 24.
    const int64_t columns = 24 - 3, rows = 3;
    EXPECT_EQ(triangles, 2 * columns * rows);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(Ink(screen), (Box{0, 0, kWidth, 96}));
    // Rows above and below, and columns to the right, are left out the same way.
    const int64_t culled = Triangles([&] { Draw_TilemapElement({0, 40, 64, 50}, nullptr, tilemap_, -100, 0, 0); });
    // Columns from (0 + 100) / 32 = 3 to (64 + 32 + 100) / 32 = 6; rows from 40 / 32 = 1 to (50 + 32) / 32 = 2.
    EXPECT_EQ(culled, 2 * (6 - 3) * (2 - 1));
    // A map wholly outside draws nothing.
    EXPECT_EQ(Triangles([&] { Draw_TilemapElement(window_, nullptr, tilemap_, float(kWidth + 1), 0, 0); }), 0);
}

TEST_F(TilemapDrawGL, LargeMapsFillTheBatchInChunksAndGiveBackWhatEmptyCellsLeave) {
    // 161 x 97 visible cells: more quads than one batch request may hold.
    Fill(kFast, 200, 100, 3);
    const GR_IntRect large{0, 0, 1280, 768};
    EXPECT_EQ(Triangles([&] { Draw_TilemapElement(large, nullptr, tilemap_, 0, 0, 0); }), 2 * 161 * 97);
    // Every third cell empty: the chunks were sized for every cell, the rest went back.
    int64_t drawn = 0;
    for (int32_t i = 0; i < 200 * 100; ++i) {
        const bool empty = i % 3 == 0 || (i % 200) >= 161 || i / 200 >= 97;
        tilemap_->tiles[i] = i % 3 == 0 ? 0 : 3;
        drawn += empty ? 0 : 1;
    }
    Clear();
    EXPECT_EQ(Triangles([&] { Draw_TilemapElement(large, nullptr, tilemap_, 0, 0, 0); }), 2 * drawn);
    // What follows in the batch lands where it should.
    Draw_TileData(kFast, 1, 0, 0, 0);
    EXPECT_EQ(Quarters(Screen(), 0, 0), kPlain);
}

TEST_F(TilemapDrawGL, OnALayerTheOriginIsTheLayersOffsetPlusTheElementsAndTheDepthTheDrawingDepth) {
    Fill(kFast, 1, 1, 3);
    CLayer layer;
    layer.x = 5;
    layer.y = 7;
    tilemap_->x = 3;
    tilemap_->y = 1;
    Clear();
    Draw_TilemapElement(window_, &layer, tilemap_, 100, 100, 0);
    EXPECT_EQ(Ink(Screen()), (Box{8, 8, 16, 16}));

    // Without a layer the vertices take the depth given; with one, the drawing depth. Requests
    // on one texture follow each other in the batch: an empty quad first shows where they go.
    TilesetTexCoords coords;
    ASSERT_TRUE(Tileset_GetTexCoords(*Background_Get(kFast), coords));
    GR_3D_SetDepth(250);
    GR_Batch_Flush();
    auto* start = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, coords.texture, GR_VERTEX_PRIM, 6));
    ASSERT_NE(start, nullptr);
    std::fill(start, start + 6, GR_PrimVertex{});
    Draw_TilemapElement(window_, nullptr, tilemap_, 0, 0, 40);
    Draw_TilemapElement(window_, &layer, tilemap_, 0, 0, 40);
    const GR_PrimVertex* tiles = start + 6;
    EXPECT_EQ(tiles[0].z, 40);
    EXPECT_EQ(tiles[6].z, 250);
    EXPECT_EQ(tiles[0].colour, kWhite);
    EXPECT_EQ(tiles[6].x, 8);
    GR_Batch_Flush();
    GR_3D_SetDepth(0);
}

// tilemap_draw draws a tilemap wherever it is told, at the caller's depth, whatever its layer:
// neither a hidden layer nor the layer's and the element's offsets matter.
TEST_F(TilemapDrawGL, TheBuiltinDrawsATilemapOfAHiddenLayerAtItsPlaceAndTheCallersDepth) {
    CRoom room;
    struct Current {
        explicit Current(CRoom* room) { Room_SetCurrent(room); }
        ~Current() { Room_SetCurrent(nullptr); }
    } current(&room);
    Layer_InitFunctions();
    CLayer* layer = Layer_Create(&room, 0, "Hidden");
    layer->visible = false;
    layer->x = 30;
    layer->y = 20;
    calltest::Call made("layer_tilemap_create", {Num(layer->id), Num(7), Num(9), Num(kFast), Num(2), Num(1)});
    ASSERT_GE(made.Real(), 0);
    calltest::Call("tilemap_clear", {made.Result(), Num(1)});
    const std::unique_ptr<CInstance> owner(new CInstance(0, 0, 100001, -1, false));
    CInstance* caller = owner.get();
    caller->depth = 77;

    Clear();
    calltest::Call("tilemap_draw", {made.Result(), Num(200), Num(100)}, caller);
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("tilemap_draw_hidden_layer", screen, kWidth, kHeight);
    EXPECT_EQ(Ink(screen), (Box{200, 100, 216, 108}));
    EXPECT_EQ(Quarters(screen, 208, 100), kPlain);

    // Not the drawing depth: an empty quad on the tileset's texture shows where the tiles go.
    TilesetTexCoords coords;
    ASSERT_TRUE(Tileset_GetTexCoords(*Background_Get(kFast), coords));
    GR_3D_SetDepth(250);
    auto* start = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, coords.texture, GR_VERTEX_PRIM, 6));
    ASSERT_NE(start, nullptr);
    std::fill(start, start + 6, GR_PrimVertex{});
    calltest::Call("tilemap_draw", {made.Result(), Num(200), Num(100)}, caller);
    EXPECT_EQ(start[6].z, 77);
    EXPECT_EQ(start[6].x, 200);
    EXPECT_EQ(start[6].y, 100);
    GR_Batch_Flush();
    GR_3D_SetDepth(0);
}

TEST_F(TilemapDrawGL, TilesetsWithoutTilesOrImageDrawNothing) {
    for (int32_t broken : {kBroken, kBroken + 1, kBroken + 2}) {
        Fill(broken, 4, 4, 1);
        EXPECT_EQ(Triangles([&] { Draw_TilemapElement(window_, nullptr, tilemap_, 0, 0, 0); }), 0) << broken;
        EXPECT_EQ(Triangles([&] { Draw_TileData(broken, 1, 0, 0, 0); }), 0) << broken;
    }
    Fill(99, 2, 2, 1);  // no such background
    EXPECT_EQ(Triangles([&] { Draw_TilemapElement(window_, nullptr, tilemap_, 0, 0, 0); }), 0);
    EXPECT_EQ(Triangles([&] { Draw_TileData(99, 1, 0, 0, 0); }), 0);
    EXPECT_EQ(Triangles([&] { Draw_TileData(-1, 1, 0, 0, 0); }), 0);
    // A tilemap of size 0 has no words.
    Tilemap_MakeWords(tilemap_, -1, 5);
    tilemap_->tileset = kFast;
    EXPECT_EQ(Triangles([&] { Draw_TilemapElement(window_, nullptr, tilemap_, 0, 0, 0); }), 0);
}

TEST(TilesetFrameTable, ImageTilesComeOnlyFromInsideTheTable) {
    BackgroundTileset t;
    t.framesPerTile = 2;
    t.tileIds = {0, 0, 5, 6, 0, 7};  // three tiles, the last one cut short
    struct Case {
        uint32_t index;
        int32_t frame;
        uint32_t shown;
    };
    const Case cases[] = {{1, 0, 5}, {1, 1, 6}, {2, 1, 7}, {0, 0, 0}, {1, 2, 0},
                          {1, -1, 0}, {3, 0, 0}, {TILE_INDEX_MASK, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(Tileset_ImageTile(t, c.index, c.frame), c.shown) << c.index << "/" << c.frame;
}

TEST_F(TilemapDrawGL, TexCoordsOfAnUntrimmedEntryStepOverTheBorders) {
    TilesetTexCoords fast, trimmed;
    ASSERT_TRUE(Tileset_GetTexCoords(*Background_Get(kFast), fast));
    ASSERT_TRUE(Tileset_GetTexCoords(*Background_Get(kTrimmed), trimmed));
    EXPECT_TRUE(fast.fast);
    EXPECT_FALSE(trimmed.fast);
    const TextureEntry* page = GR_Texture_Get(GR_TPE_PageSlot(*Background_Get(kFast)->GetPageEntry()));
    ASSERT_NE(page, nullptr);
    EXPECT_FLOAT_EQ(fast.du, kTile * page->invWidth);
    EXPECT_FLOAT_EQ(fast.uo, kBorder * page->invWidth);
    EXPECT_FLOAT_EQ(fast.su, kCell * page->invWidth);
    EXPECT_FLOAT_EQ(fast.vo, kBorder * page->invHeight);
    EXPECT_FLOAT_EQ(fast.s, 1);
    // A trimmed entry drawn at its own size keeps its source scale at 1.
    EXPECT_FLOAT_EQ(trimmed.s, 1);
    EXPECT_FLOAT_EQ(trimmed.t, 1);
}

}  // namespace
