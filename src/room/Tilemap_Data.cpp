/*
 * Sizes, addresses and animates the word grid of a tilemap element. Tilemap_MakeWords sets the
 * array and its dimensions together, and the cell lookups then rely on those dimensions for their
 * bounds. A room position is turned into a column and row first, and those lead to a word through
 * Tilemap_Cell. The shown frame is worked out separately, from the layer's timer and the tileset's
 * timing.
 */
#include "room/Tilemap_Data.h"

#include <algorithm>
#include <cmath>

#include "assets/Background_Table.h"

uint32_t Tilemap_GlobalMask = TILEMAP_DEFAULT_MASK;

int64_t Tilemap_CellCount(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return 0;
    // In 32 bits 65536 x 65536 would wrap to 0. The cap itself is allowed: 4096 x 4096 passes,
    // 4097 x 4096 gives 0.
    const int64_t cells = int64_t(width) * int64_t(height);
    return cells > TILEMAP_MAX_CELLS ? 0 : cells;
}

void Tilemap_MakeWords(CLayerTilemapElement* tilemap, int32_t width, int32_t height) {
    // Words the tilemap does not own are only let go of, never freed. The pointer and flag are
    // reset before the size is judged, so a refused size leaves no pointer to freed words.
    if (tilemap->ownsTiles) delete[] tilemap->tiles;
    tilemap->tiles = nullptr;
    tilemap->ownsTiles = false;
    const int64_t cells = Tilemap_CellCount(width, height);
    // Both sides become 0 together, so 5 x 0 is stored as 0 x 0.
    tilemap->width = cells > 0 ? width : 0;
    tilemap->height = cells > 0 ? height : 0;
    if (cells == 0) return;
    tilemap->tiles = new uint32_t[size_t(cells)]();
    tilemap->ownsTiles = true;
}

bool Tilemap_CellExists(const CLayerTilemapElement& tilemap, int32_t cx, int32_t cy) {
    return cx >= 0 && cx < tilemap.width && cy >= 0 && cy < tilemap.height;
}

uint32_t* Tilemap_Cell(const CLayerTilemapElement& tilemap, int32_t cx, int32_t cy) {
    if (!tilemap.tiles || !Tilemap_CellExists(tilemap, cx, cy)) return nullptr;
    // Rows lie one after another: in a map 10 wide, cell (3, 2) is word 23.
    return tilemap.tiles + (int64_t(cy) * tilemap.width + cx);
}

void Tilemap_Clear(CLayerTilemapElement& tilemap, uint32_t word) {
    if (tilemap.tiles) std::fill_n(tilemap.tiles, Tilemap_CellCount(tilemap.width, tilemap.height), word);
}

bool Tilemap_PixelToCell(const CLayerTilemapElement& tilemap, float x, float y, int32_t tileWidth,
                         int32_t tileHeight, int32_t& cx, int32_t& cy) {
    if (tileWidth <= 0 || tileHeight <= 0) return false;
    const float layerX = tilemap.layer ? tilemap.layer->x : 0.0f;
    const float layerY = tilemap.layer ? tilemap.layer->y : 0.0f;
    const float px = x - (tilemap.x + layerX);
    const float py = y - (tilemap.y + layerY);
    // Written so that a NaN lies outside as well.
    if (!(px >= 0.0f && px < float(tilemap.width) * float(tileWidth))) return false;
    if (!(py >= 0.0f && py < float(tilemap.height) * float(tileHeight))) return false;
    const float xStep = 1.0f / float(tileWidth);
    const float yStep = 1.0f / float(tileHeight);
    // With tiles 16 wide, 40 pixels in gives 2.5 and so column 2. The rounded reciprocal can push
    // a point just short of the far edge up to the width itself, which is why
    // Tilemap_PixelToHeldCell clamps.
    cx = int32_t(std::floor(px * xStep));
    cy = int32_t(std::floor(py * yStep));
    return true;
}

bool Tilemap_PixelToHeldCell(const CLayerTilemapElement& tilemap, float x, float y, int32_t tileWidth,
                             int32_t tileHeight, int32_t& cx, int32_t& cy) {
    if (!Tilemap_PixelToCell(tilemap, x, y, tileWidth, tileHeight, cx, cy)) return false;
    // Success above means the map has at least one column and row, so the upper bounds are not
    // below 0.
    cx = std::clamp(cx, 0, tilemap.width - 1);
    cy = std::clamp(cy, 0, tilemap.height - 1);
    return true;
}

const BackgroundTileset* Tilemap_Tileset(int32_t index) {
    const CBackground* background = Background_Get(index);
    return background ? &background->GetTileset() : nullptr;
}

bool Tilemap_IndexInTileset(uint32_t word, const BackgroundTileset& tileset) {
    // Drawing bits are masked off first: 0x10000005 is judged as tile 5.
    return int64_t(word & TILE_INDEX_MASK) < int64_t(tileset.tileCount);
}

int32_t Tilemap_Frame(int64_t elapsed, int32_t framesPerTile, int64_t frameTime) {
    // Also keeps the division and the modulo below from a zero divisor.
    if (framesPerTile <= 0 || frameTime <= 0 || elapsed < 0) return 0;
    // At 100000 microseconds a frame and 4 frames, 250000 elapsed shows frame 2 and 450000 wraps
    // round to 0.
    return int32_t((elapsed / frameTime) % framesPerTile);
}

void Tilemap_UpdateFrame(CLayerTilemapElement& tilemap) {
    const CBackground* tileset = Background_Get(tilemap.tileset);
    // Without a tileset or a layer there is no timing to go by, so the last frame stays.
    if (!tileset || !tilemap.layer) return;
    const BackgroundTileset& words = tileset->GetTileset();
    tilemap.frame = Tilemap_Frame(tilemap.layer->timer.Accumulated(), words.framesPerTile, words.frameTime);
}
