// Tile words and the rules that address a tilemap's cells: by cell, by room pixel, through the
// masks, and the animation frame a tilemap shows.
//
// A tile word names a tile of the tileset (bits 0-18, 0 = empty) and how it is drawn: bit 28
// mirrored, bit 29 flipped, bit 30 rotated a quarter turn. The other bits are kept as they are.
#pragma once
#include <cstdint>

#include "room/Layer_Types.h"

struct BackgroundTileset;

constexpr uint32_t TILE_INDEX_MASK = 0x7FFFF;
constexpr uint32_t TILE_MIRROR = 0x10000000;
constexpr uint32_t TILE_FLIP = 0x20000000;
constexpr uint32_t TILE_ROTATE = 0x40000000;
constexpr uint32_t TILEMAP_DEFAULT_MASK = 0x7FFFFFFF;

// Shared by every tilemap; ANDed with each tilemap's own mask when cells are drawn.
extern uint32_t Tilemap_GlobalMask;

// The most cells a tilemap may have: more could not be drawn or kept sensibly, and a size taken
// from a script or a damaged image must not ask for gigabytes.
constexpr int64_t TILEMAP_MAX_CELLS = int64_t(1) << 24;

// width x height formed in 64 bits; 0 when either is negative or the product passes the cap.
int64_t Tilemap_CellCount(int32_t width, int32_t height);
// Gives the tilemap an owned array of width x height zero words. An impossible size (see
// Tilemap_CellCount) gives the tilemap of size 0: width and height 0 and no words.
void Tilemap_MakeWords(CLayerTilemapElement* tilemap, int32_t width, int32_t height);

inline bool Tile_IsEmpty(uint32_t word) { return (word & TILE_INDEX_MASK) == 0; }
inline int32_t Tile_Index(uint32_t word) { return int32_t(word & TILE_INDEX_MASK); }
// The tilemap's own mask AND the global one.
inline uint32_t Tilemap_EffectiveMask(const CLayerTilemapElement& tilemap) {
    return tilemap.mask & Tilemap_GlobalMask;
}

// Whether cell (cx, cy) exists; its word, or null when it does not or the map has no words.
bool Tilemap_CellExists(const CLayerTilemapElement& tilemap, int32_t cx, int32_t cy);
uint32_t* Tilemap_Cell(const CLayerTilemapElement& tilemap, int32_t cx, int32_t cy);
// Every cell set to `word`, whatever the tileset holds.
void Tilemap_Clear(CLayerTilemapElement& tilemap, uint32_t word);

// The cell under room pixel (x, y), in single precision from the tilemap's origin (its position
// plus its layer's). False when the point lies outside the map or the tile size is not positive.
// The column and row are those of the rule (the far edge may round to width or height); the
// Held variant then holds them to the map for reading and writing.
bool Tilemap_PixelToCell(const CLayerTilemapElement& tilemap, float x, float y, int32_t tileWidth,
                         int32_t tileHeight, int32_t& cx, int32_t& cy);
bool Tilemap_PixelToHeldCell(const CLayerTilemapElement& tilemap, float x, float y, int32_t tileWidth,
                             int32_t tileHeight, int32_t& cx, int32_t& cy);

// The tileset words of background `index`; null when there is no such background.
const BackgroundTileset* Tilemap_Tileset(int32_t index);
// Whether the word's index names a tile of the tileset (below its tile count).
bool Tilemap_IndexInTileset(uint32_t word, const BackgroundTileset& tileset);

// The frame a tileset shows after `elapsed` microseconds: (elapsed / frame time) modulo frames
// per tile, in 64 bits. A tileset that cannot animate (either 0 or less) shows frame 0.
int32_t Tilemap_Frame(int64_t elapsed, int32_t framesPerTile, int64_t frameTime);
// Sets the tilemap's frame from its layer's timer and its tileset; a missing tileset keeps it.
void Tilemap_UpdateFrame(CLayerTilemapElement& tilemap);
