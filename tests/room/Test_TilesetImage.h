// The tileset the tilemap drawing tests draw from: 8 x 8 tiles with a 2-pixel cyan border, four
// to a row (48 x 12 pixels). Image tile 0 is magenta (never shown: 0 in the frame table is no
// tile), 1 has four quarters (red, green above; blue, white below), 2 is yellow, 3 grey. Tile 1
// animates image tiles 1, 2; tile 2 shows nothing, then 1; tile 3 is grey in both frames.
#pragma once
#include <cstdint>

#include "writer/Writer_Assets.h"
#include "writer/Writer_Pages.h"

namespace tilesettest {

// Straight RGBA as the writer takes it, and what the back buffer holds (0xAARRGGBB).
inline constexpr uint32_t kRedRGBA = 0xFF0000FF, kGreenRGBA = 0x00FF00FF, kBlueRGBA = 0x0000FFFF,
                          kWhiteRGBA = 0xFFFFFFFF, kYellowRGBA = 0xFFFF00FF, kGreyRGBA = 0x808080FF,
                          kMagentaRGBA = 0xFF00FFFF, kCyanRGBA = 0x00FFFFFF;
inline constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                          kYellow = 0xFFFFFF00, kGrey = 0xFF808080;

inline constexpr int32_t kTile = 8, kBorder = 2, kCell = kTile + 2 * kBorder, kColumns = 4;

inline void Put(qxwriter::Picture& p, uint32_t x, uint32_t y, uint32_t rgba) {
    for (uint32_t b = 0; b < 4; ++b) p.rgba[(y * p.width + x) * 4 + b] = uint8_t(rgba >> (24 - 8 * b));
}

inline uint32_t TilePixel(int32_t tile, int32_t x, int32_t y) {
    switch (tile) {
        case 0: return kMagentaRGBA;
        case 1: return y < kTile / 2 ? (x < kTile / 2 ? kRedRGBA : kGreenRGBA) : (x < kTile / 2 ? kBlueRGBA : kWhiteRGBA);
        case 2: return kYellowRGBA;
        default: return kGreyRGBA;
    }
}

// The tileset's image drawn into `p` with its top-left corner at (x0, y0).
inline void DrawTileset(qxwriter::Picture& p, uint32_t x0, uint32_t y0) {
    for (int32_t x = 0; x < kColumns * kCell; ++x)
        for (int32_t y = 0; y < kCell; ++y) {
            const int32_t tx = x % kCell - kBorder, ty = y - kBorder;
            const bool border = tx < 0 || tx >= kTile || ty < 0 || ty >= kTile;
            Put(p, x0 + uint32_t(x), y0 + uint32_t(y), border ? kCyanRGBA : TilePixel(x / kCell, tx, ty));
        }
}

inline qxwriter::Picture TilesetPicture() {
    qxwriter::Picture p;
    p.width = kColumns * kCell;
    p.height = kCell;
    p.rgba.assign(size_t(p.width) * p.height * 4, 0);
    DrawTileset(p, 0, 0);
    return p;
}

inline qxwriter::BackgroundTilesetInfo Tileset(uint64_t frameTime = 100000) {
    qxwriter::BackgroundTilesetInfo t;
    t.tileWidth = t.tileHeight = kTile;
    t.borderX = t.borderY = kBorder;
    t.columns = kColumns;
    t.framesPerTile = 2;
    t.tileCount = 4;
    t.frameTime = frameTime;
    t.tileIds = {0, 0, 1, 2, 0, 1, 3, 3};
    return t;
}

}  // namespace tilesettest
