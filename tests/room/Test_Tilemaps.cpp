// Tile words and tilemap cells: the word's bits, the masks, cells by coordinates and by room
// pixel in single precision, clearing, the animation frame, and sizes that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "room/Layer_Pool.h"
#include "room/Tilemap_Data.h"

namespace {

// Each test borrows one element from the tilemap pool and hands it back at the end. The tests
// build its words themselves with Tilemap_MakeWords.
class TilemapTest : public ::testing::Test {
protected:
    TilemapTest() { tilemap_ = Layer_TilemapPool().Take(); }
    ~TilemapTest() override {
        // Words are freed only if the element owns them, and the pointer is cleared before the
        // element returns to the pool. The global mask outlives the fixture, so without the reset
        // below one test's mask would reach the next.
        if (tilemap_->ownsTiles) delete[] tilemap_->tiles;
        tilemap_->tiles = nullptr;
        Layer_TilemapPool().Return(tilemap_);
        Tilemap_GlobalMask = TILEMAP_DEFAULT_MASK;
    }
    CLayerTilemapElement* tilemap_;
};

TEST_F(TilemapTest, TheWordsBitsNameTheTileAndItsTransforms) {
    struct Case {
        uint32_t word;
        bool empty;
        int32_t index;
        bool mirror, flip, rotate;
    };
    // The index is the low 19 bits, so 0x7FFFF is the largest and must survive next to a transform
    // bit.
    const Case cases[] = {
        {5 | TILE_MIRROR | TILE_FLIP, false, 5, true, true, false},
        {TILE_MIRROR, true, 0, true, false, false},  // transform bits alone make no tile
        {0x7FFFF | TILE_ROTATE, false, 0x7FFFF, false, false, true},
        {0x80000 | 0x80000000u, true, 0, false, false, false},  // bits 19 and 31 are no index
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tile_IsEmpty(c.word), c.empty) << std::hex << c.word;
        EXPECT_EQ(Tile_Index(c.word), c.index) << std::hex << c.word;
        EXPECT_EQ((c.word & TILE_MIRROR) != 0, c.mirror);
        EXPECT_EQ((c.word & TILE_FLIP) != 0, c.flip);
        EXPECT_EQ((c.word & TILE_ROTATE) != 0, c.rotate);
    }
}

TEST_F(TilemapTest, TheGlobalMaskHidesTransformsWithoutChangingTheWords) {
    Tilemap_MakeWords(tilemap_, 2, 1);
    const uint32_t word = 7 | TILE_MIRROR | TILE_FLIP | TILE_ROTATE;
    *Tilemap_Cell(*tilemap_, 1, 0) = word;
    EXPECT_EQ(Tilemap_EffectiveMask(*tilemap_), 0x7FFFFFFFu);
    Tilemap_GlobalMask = 0x0FFFFFFF;
    // The mask is applied to a copy when the word is read; the stored word keeps its transforms,
    // as the check after this shows.
    const uint32_t drawn = word & Tilemap_EffectiveMask(*tilemap_);
    EXPECT_EQ(drawn, 7u);
    EXPECT_EQ(*Tilemap_Cell(*tilemap_, 1, 0), word);
    // 0x7FFF0 drops the low four bits, and with them all of index 7, and it holds no transform bit
    // either, so nothing is left.
    tilemap_->mask = 0x7FFF0;  // the tilemap's own mask narrows further
    EXPECT_EQ(word & Tilemap_EffectiveMask(*tilemap_), 0u);
}

TEST_F(TilemapTest, PixelsFindCellsFromTheTilemapAndLayerOrigin) {
    CLayer layer;
    layer.x = 16;
    Tilemap_MakeWords(tilemap_, 4, 2);
    tilemap_->x = 16;
    tilemap_->layer = &layer;
    struct Case {
        float x, y;
        bool inside;
        int32_t cx, cy;
    };
    // The origin is 16 + 16 = 32, so x = 64 gives (64 - 32) / 32 = column 1, and x = 160 gives 4,
    // the width, which is outside. Points just left of or above the origin must be refused, since
    // truncating -0.1 / 32 would yield cell 0.
    const Case cases[] = {
        {40, 0, true, 0, 0},    {64, 33, true, 1, 1},    {31.9f, 0, false, 0, 0}, {32, -0.5f, false, 0, 0},
        {160, 0, false, 0, 0},  {159.5f, 63.9f, true, 3, 1}, {std::numeric_limits<float>::quiet_NaN(), 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 keeps an output that was left unwritten from passing for cell 0.
        int32_t cx = -1, cy = -1;
        ASSERT_EQ(Tilemap_PixelToCell(*tilemap_, c.x, c.y, 32, 32, cx, cy), c.inside) << c.x << "," << c.y;
        if (!c.inside) continue;
        EXPECT_EQ(cx, c.cx) << c.x;
        EXPECT_EQ(cy, c.cy) << c.y;
    }
    int32_t cx = 0, cy = 0;
    EXPECT_FALSE(Tilemap_PixelToCell(*tilemap_, 40, 0, 0, 32, cx, cy));  // no tile size
}

TEST_F(TilemapTest, TheFarEdgeRoundsToTheWidthAndIsHeldForReadingAndWriting) {
    Tilemap_MakeWords(tilemap_, 10, 1);
    // The largest float below 30, the map's right edge at 10 cells of 3 pixels. The pixel counts
    // as inside, yet its column comes out as 10, one past the last; the held variant brings it
    // back to 9 so that it can index the words.
    const float x = std::nextafter(30.0f, 0.0f);
    EXPECT_EQ(x, 29.999998f);
    int32_t cx = 0, cy = 0;
    ASSERT_TRUE(Tilemap_PixelToCell(*tilemap_, x, 0, 3, 3, cx, cy));
    EXPECT_EQ(cx, 10);
    ASSERT_TRUE(Tilemap_PixelToHeldCell(*tilemap_, x, 0, 3, 3, cx, cy));
    EXPECT_EQ(cx, 9);
    EXPECT_EQ(cy, 0);
}

TEST_F(TilemapTest, CellsExistInsideTheMapOnly) {
    Tilemap_MakeWords(tilemap_, 3, 2);
    *Tilemap_Cell(*tilemap_, 2, 1) = 9;
    EXPECT_EQ(tilemap_->tiles[2 + 1 * 3], 9u);
    // One step past each side. Column 3 of row 0 would be word 3, which is cell (0, 1), so
    // checking the flat index alone would not catch it.
    for (auto [cx, cy] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        EXPECT_FALSE(Tilemap_CellExists(*tilemap_, cx, cy));
        EXPECT_EQ(Tilemap_Cell(*tilemap_, cx, cy), nullptr);
    }
}

TEST_F(TilemapTest, ClearingFillsEveryCellWhateverTheTilesetHolds) {
    Tilemap_MakeWords(tilemap_, 4, 3);
    // 1000000 is above the largest index, 0x7FFFF = 524287, and must be stored whole, neither
    // masked nor limited.
    Tilemap_Clear(*tilemap_, 1000000);
    for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(tilemap_->tiles[k], 1000000u);
}

TEST_F(TilemapTest, SizesThatCannotBeMadeGiveTheTilemapOfSizeZero) {
    struct Case {
        int32_t width, height;
        int64_t cells;
    };
    const Case cases[] = {
        {4, 3, 12},
        {0, 5, 0},
        {-2, -2, 0},                       // a positive product of two negative sides
        {-1, 7, 0},
        {65536, 65536, 0},                 // 2^32 cells: 0 in 32 bits
        {46341, 46341, 0},                 // past 2^31 in 32 bits
        {int32_t(TILEMAP_MAX_CELLS), 1, TILEMAP_MAX_CELLS},
        {int32_t(TILEMAP_MAX_CELLS) + 1, 1, 0},
    };
    // The same element is resized each time, so a size that fails must also drop the words of the
    // size before it: 0 x 5 follows 4 x 3.
    for (const Case& c : cases) {
        EXPECT_EQ(Tilemap_CellCount(c.width, c.height), c.cells) << c.width << " x " << c.height;
        // Large counts are only computed, not allocated.
        if (c.cells > 1000) continue;
        Tilemap_MakeWords(tilemap_, c.width, c.height);
        EXPECT_EQ(tilemap_->tiles != nullptr, c.cells > 0);
        EXPECT_EQ(int64_t(tilemap_->width) * tilemap_->height, c.cells);
        EXPECT_EQ(Tilemap_Cell(*tilemap_, 0, 0) != nullptr, c.cells > 0);
    }
}

TEST_F(TilemapTest, TheFrameFollowsTheLayerClockAndTilesetsThatCannotAnimateShowFrameZero) {
    struct Case {
        int64_t elapsed;
        int32_t framesPerTile;
        int64_t frameTime;
        int32_t frame;
    };
    // The frame is elapsed / frameTime modulo framesPerTile: 999999 / 100000 = 9, and 9 % 4 = 1.
    // For 2^40 / 7 the quotient exceeds 32 bits, so the remainder must be taken before narrowing.
    // A zero divisor or a negative count gives frame 0.
    const Case cases[] = {
        {0, 4, 100000, 0},      {250000, 4, 100000, 2},   {999999, 4, 100000, 1},
        {int64_t(1) << 40, 3, 7, int32_t(((int64_t(1) << 40) / 7) % 3)},
        {500000, 0, 100000, 0}, {500000, 4, 0, 0},        {500000, -1, 100000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tilemap_Frame(c.elapsed, c.framesPerTile, c.frameTime), c.frame) << c.elapsed << " " << c.framesPerTile;
}

}  // namespace
