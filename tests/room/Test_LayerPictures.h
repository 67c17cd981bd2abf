// Pictures and layers of the layer-format test games: sprites of solid frames packed onto a page,
// layer records, and the room of four layers that the save tests play in and read pixels of.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "assets/Test_AssetImage.h"
#include "room/Test_TilesetImage.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Pages.h"
#include "writer/Writer_Room.h"

namespace layertest {

inline qxwriter::SpriteInfo SpriteOf(const std::string& name, qxwriter::TexturePacker& packer,
                                     std::vector<qxwriter::Picture> frames) {
    qxwriter::SpriteInfo s;
    s.name = name;
    s.width = int32_t(frames[0].width);
    s.height = int32_t(frames[0].height);
    s.bbox = {0, 0, s.width - 1, s.height - 1};
    for (qxwriter::Picture& frame : frames) s.frames.push_back(packer.Add(std::move(frame)));
    return s;
}

inline qxwriter::RoomLayerInfo Layer(const char* name, int32_t id, int32_t kind, int32_t depth) {
    qxwriter::RoomLayerInfo l;
    l.name = name;
    l.id = id;
    l.kind = kind;
    l.depth = depth;
    return l;
}

// The save room's sprite colours as the screen holds them (0xAARRGGBB).
inline constexpr uint32_t kSaveNavy = 0xFF000080, kSaveOrange = 0xFFFF8000;

// Sprite 0 navy 16 x 16, sprite 1 orange 20 x 20, and the tileset, whose first frame stays for a
// day; `pad` bytes end the texture chunk.
inline void AddSavePictures(qxwriter::ImageWriter& w, int32_t pad = 0) {
    qxwriter::TexturePacker packer(w, 256);
    qxwriter::AddSpriteChunk(w, {SpriteOf("spr_back", packer, {assettest::Solid(16, 16, 0x000080FF)}),
                                 SpriteOf("spr_mark", packer, {assettest::Solid(20, 20, 0xFF8000FF)})},
                             true);
    qxwriter::BackgroundInfo tileset;
    tileset.name = "ts_tiles";
    tileset.page = packer.Add(tilesettest::TilesetPicture());
    tileset.tileset = tilesettest::Tileset(86400000000);
    qxwriter::AddBackgroundChunk(w, {tileset});
    packer.AddPageEntryChunk();
    qxwriter::ChunkBody& pages = packer.AddTextureChunk();
    for (int32_t i = 0; i < pad; ++i) pages.U8(0);
}

// Back (id 1) tiles sprite 0 over the room; Tiles (2) has tiles 1, 3, 3, 1 at (100, 100); Assets
// (3) shows sprite 1 at (200, 100); Instances (4) holds `instance`. Deepest last.
inline std::vector<qxwriter::RoomLayerInfo> SaveRoomLayers(int32_t instance) {
    qxwriter::RoomLayerInfo back = Layer("Back", 1, 1, 1000);
    back.sprite = 0;
    back.htiled = back.vtiled = true;
    qxwriter::RoomLayerInfo tiles = Layer("Tiles", 2, 4, 800);
    tiles.x = tiles.y = 100;
    tiles.width = 4;
    tiles.height = 1;
    tiles.words = {1, 3, 3, 1};
    qxwriter::RoomLayerInfo assets = Layer("Assets", 3, 3, 600);
    qxwriter::RoomLayerSpriteInfo mark;
    mark.sprite = 1;
    mark.x = 200;
    mark.y = 100;
    assets.sprites = std::vector{mark};
    qxwriter::RoomLayerInfo instances = Layer("Instances", 4, 2, 400);
    instances.instances = {instance};
    return {instances, assets, tiles, back};
}

}  // namespace layertest
