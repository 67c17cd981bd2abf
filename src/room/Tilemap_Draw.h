// Drawing tilemaps and single tile words from a tileset (a background with tileset words).
// Draw_TilemapElement and Draw_TileData are declared in Room_Draw.h, where the room's drawing and
// the tilemap builtins find them.
//
// The fast path writes each tile's two triangles straight into the vertex batch, reserving room
// in large chunks, after culling whole rows and columns against the visible area; it serves
// tilesets whose image is a whole texture or an untrimmed texture-page entry. A trimmed entry
// takes the general path, a general quad per tile, without culling. A tileset without a usable
// image or with sizes that address no tile (a tile size, column count or frame count not above 0)
// draws nothing. Main thread only.
#pragma once
#include <cstdint>

class CBackground;
struct BackgroundTileset;
struct DeviceTexture;

// Where a tileset's tiles lie in its texture, in texture coordinates: a tile's size (du, dv),
// the first tile's corner (uo, vo), the step from tile to tile (su, sv), and the scale of the
// source image to its untrimmed size (s, t).
struct TilesetTexCoords {
    DeviceTexture* texture = nullptr;
    float du = 0, dv = 0, uo = 0, vo = 0, su = 0, sv = 0;
    float s = 1, t = 1;
    bool fast = false;
};

// False when there is nothing to draw the tileset from.
bool Tileset_GetTexCoords(const CBackground& tileset, TilesetTexCoords& out);

// The image tile that tile `index` shows at `frame` (0: nothing), from the tileset's frame table;
// 0 for a frame or index the table does not hold.
uint32_t Tileset_ImageTile(const BackgroundTileset& tileset, uint32_t index, int32_t frame);
