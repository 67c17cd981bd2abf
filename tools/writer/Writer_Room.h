// The builder of the rooms chunk "ROOM": per room its settings, background and view slots, the
// instances and tiles it builds on entry, (bytecode version 6 and later, and in the layer format)
// its physics words, and in the layer format its layer list: background, instance, asset and
// tilemap layers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

struct RoomBackgroundInfo {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    int32_t x = 0, y = 0;
    bool htiled = true, vtiled = true;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};

struct RoomViewInfo {
    bool visible = false;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
};

struct RoomInstanceInfo {
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 0;
    int32_t creationCode = -1;  // code index, -1 none
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float rotation = 0;
};

struct RoomTileInfo {
    int32_t x = 0, y = 0;
    int32_t background = 0;
    int32_t left = 0, top = 0, width = 16, height = 16;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
};

// One sprite of an asset layer.
struct RoomLayerSpriteInfo {
    std::string name;  // empty: no name
    int32_t sprite = 0;
    int32_t x = 0, y = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1, imageIndex = 0;
    float rotation = 0;
};

// One layer. `kind` says which of the kind's fields are written: 1 background, 2 instances,
// 3 assets, 4 tilemap; any other kind writes the common part only.
struct RoomLayerInfo {
    std::string name;  // empty: no name
    int32_t id = 0;
    int32_t kind = 2;
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    // kind 1
    bool backgroundVisible = true, foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0, imageSpeed = 0;
    // kind 2
    std::vector<int32_t> instances;
    // kind 3; `tiles` and `sprites` absent write an offset of 0
    std::optional<std::vector<RoomTileInfo>> tiles;
    std::optional<std::vector<RoomLayerSpriteInfo>> sprites;
    // kind 4: width x height words follow, taken from `words` and padded with 0
    int32_t tileset = 0;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> words;
};

struct RoomInfo {
    std::string name;
    std::string caption;  // empty: no caption
    int32_t width = 640, height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    int32_t creationCode = -1;
    uint16_t flags = 0;  // bit 0 views enabled, bit 1 clear view background, bit 2 keep the display
    std::vector<RoomBackgroundInfo> backgrounds;  // at most 8 are read
    std::vector<RoomViewInfo> views;
    std::vector<RoomInstanceInfo> instances;
    std::vector<RoomTileInfo> tiles;
    bool layerFormat = false;  // the newer record, which ends with a layer list
    std::vector<RoomLayerInfo> layers;
    bool physics = false;
    float gravityX = 0, gravityY = 10;
    float pixelsToMetres = 0.1f;
};

// A missing room leaves its index empty (offset 0). `version` is the header's bytecode version.
ChunkBody& AddRoomChunk(ImageWriter& image, const std::vector<std::optional<RoomInfo>>& rooms, uint8_t version);

}  // namespace qxwriter
