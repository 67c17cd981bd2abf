// The layer lists of the "ROOM" chunk: u32 count, then count u32 offsets of layer records, each a
// common part followed by the fields of its kind (1 background, 2 instances, 3 assets, 4 tilemap;
// any other kind gives a layer without elements). Every record, list and count is checked
// against the chunk, the tile words included, so a damaged list fails the load.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "assets/Sprite_Table.h"
#include "image/Image_Reader.h"
#include "room/Layer_Core.h"
#include "room/Layer_Pool.h"
#include "room/Layer_Room.h"
#include "room/Room_ReadList.h"
#include "room/Room_Run.h"
#include "room/Tilemap_Data.h"

namespace {

// Sizes in bytes. The common part is nine four-byte fields (9 * 4 = 36), and the larger layer
// sizes include it: a background adds nine more for 72, an asset layer two for 44, a tilemap three
// for 48. The readers below must take fields in exactly this order and number.
constexpr uint32_t kCommonSize = 36;
constexpr uint32_t kBackgroundSize = 72;
constexpr uint32_t kAssetsSize = 44;
constexpr uint32_t kTilemapSize = 48;
constexpr uint32_t kTileRecordSize = 48;
constexpr uint32_t kSpriteRecordSize = 40;

// Kinds of layer record, not of element: an asset layer yields both tile and sprite elements. The
// values come straight from the image, so they can't be renumbered.
enum LayerKind : int32_t { kKindBackground = 1, kKindInstances = 2, kKindAssets = 3, kKindTilemap = 4 };

// A flag fills a whole four-byte word, and any non-zero value counts as true.
bool Flag(ImageReader& entry) { return entry.U32() != 0; }

// The stretched scales of a background over the room, when its sprite exists.
void Stretch(const CRoom& room, LayerBackgroundData& data) {
    // Without a valid sprite, or with a side of zero, the scale keeps its default, which also
    // avoids a division by zero. A room 1024 wide over a sprite 256 wide gives xscale 4.
    if (!Sprite_IsValid(data.sprite)) return;
    const CSprite* sprite = Sprite_Get(data.sprite);
    if (sprite->m_width > 0) data.xscale = float(double(room.width) / double(sprite->m_width));
    if (sprite->m_height > 0) data.yscale = float(double(room.height) / double(sprite->m_height));
}

void ReadBackground(CRoom* room, CLayer* layer, const ImageReader& body, uint32_t at) {
    ImageReader record = body.View(at, kBackgroundSize, "background layer");
    // The view starts at the layer record itself, so the common part that ReadLayer has already
    // read is stepped over.
    record.SeekInside(kCommonSize);
    auto* data = new LayerBackgroundData();
    data->visible = Flag(record);
    data->foreground = Flag(record);
    data->sprite = record.I32();
    data->htiled = Flag(record);
    data->vtiled = Flag(record);
    const bool stretch = Flag(record);
    const uint32_t colour = record.U32();
    data->blend = Room_BlendOf(colour);
    data->alpha = Room_AlphaOf(colour);
    data->imageIndex = record.F32();
    data->imageSpeed = record.F32();
    // Applied only once the record is read, since it needs the sprite index stored above.
    if (stretch) Stretch(*room, *data);
    CLayerBackgroundElement* element = Layer_BackgroundPool().Take();
    element->data = data;
    // The element shares the layer's name instead of copying it; CloneLayer recognises the shared
    // name and gives the clone's element the clone's name.
    element->name = layer->name;
    Layer_AddElement(room, layer, element, false);
}

void ReadInstances(CRoom* room, CLayer* layer, const ImageReader& body, uint32_t at) {
    // The number of ids isn't known yet, so the view runs to the end of the chunk. The min keeps
    // the unsigned subtraction from wrapping when `at` lies past the end: the length is then 0,
    // not a huge number.
    ImageReader record = body.View(at, body.End() - std::min(at, body.End()), "instance layer");
    record.SeekInside(kCommonSize);
    const uint32_t count = record.U32();
    // The count is checked before the loop, so a damaged one can't make it take elements for ids
    // that aren't there.
    if (!record.Fits(count, 4, "instance layer ids")) return;
    for (uint32_t i = 0; i < count; ++i) {
        CLayerInstanceElement* element = Layer_InstancePool().Take();
        // Only the id is stored. The instance itself is tied to the element later, when
        // Layer_RoomStart binds it.
        element->instanceId = record.I32();
        element->id = LayerElement_NextId++;
        Layer_AppendElement(room, layer, element);
    }
}

// The reader is taken by value: reading advances this copy, while the list in ReadAssets holds its
// readers const.
void ReadTile(CRoom* room, CLayer* layer, ImageReader record) {
    CLayerTileElement* tile = Layer_TilePool().Take();
    tile->x = float(record.I32());
    tile->y = float(record.I32());
    tile->sprite = record.I32();
    tile->left = record.I32();
    tile->top = record.I32();
    tile->width = record.I32();
    tile->height = record.I32();
    record.Skip(8);  // depth and tile id: not used on layers
    tile->xscale = record.F32();
    tile->yscale = record.F32();
    const uint32_t colour = record.U32();
    // One colour word supplies both the blend and the alpha.
    tile->blend = Room_BlendOf(colour);
    tile->alpha = Room_AlphaOf(colour);
    tile->visible = true;
    Layer_AddElement(room, layer, tile, false);
}

void ReadSprite(CRoom* room, CLayer* layer, ImageReader record) {
    CLayerSpriteElement* sprite = Layer_SpritePool().Take();
    sprite->name = record.String();
    sprite->sprite = record.I32();
    sprite->x = float(record.I32());
    sprite->y = float(record.I32());
    sprite->xscale = record.F32();
    sprite->yscale = record.F32();
    const uint32_t colour = record.U32();
    sprite->blend = Room_BlendOf(colour);
    sprite->alpha = Room_AlphaOf(colour);
    sprite->imageSpeed = record.F32();
    sprite->imageIndex = record.F32();
    sprite->angle = record.F32();
    // The id is set before the append, as in ReadInstances; ids come from one counter shared by
    // all layers.
    sprite->id = LayerElement_NextId++;
    Layer_AppendElement(room, layer, sprite);
}

void ReadAssets(CRoom* room, CLayer* layer, const ImageReader& body, uint32_t at) {
    ImageReader record = body.View(at, kAssetsSize, "asset layer");
    record.SeekInside(kCommonSize);
    // Both words are offsets of lists within the chunk, not counts; each list brings its own
    // count.
    const uint32_t tiles = record.U32();
    const uint32_t sprites = record.U32();
    if (!record.Ok()) return;
    for (const ImageReader& tile : Room_ReadList(body, tiles, kTileRecordSize, UINT32_MAX, "layer tiles")) {
        // The first bad tile ends the whole layer, sprites included; tiles already added stay on
        // it.
        if (!tile.Ok()) return;
        ReadTile(room, layer, tile);
    }
    for (const ImageReader& sprite : Room_ReadList(body, sprites, kSpriteRecordSize, UINT32_MAX, "layer sprites")) {
        if (!sprite.Ok()) return;
        ReadSprite(room, layer, sprite);
    }
}

// The room resource keeps its own copy of the tile words, which scripts edit through the target
// room: in the image they lie wherever the chunks before them end, on a word boundary or not.
void ReadTilemap(CRoom* room, CLayer* layer, const ImageReader& body, uint32_t at) {
    ImageReader record = body.View(at, kTilemapSize, "tilemap layer");
    record.SeekInside(kCommonSize);
    const int32_t tileset = record.I32();
    const int32_t width = record.I32();
    const int32_t height = record.I32();
    if (!record.Ok()) return;
    // The tile words follow the fixed record directly, four bytes a cell: a map of 20 by 15 has
    // 300 cells and takes 1200 bytes from at + 48.
    const int64_t cells = Tilemap_CellCount(width, height);
    const uint8_t* words = nullptr;
    if (cells > 0) {
        const ImageReader view = body.View(at + kTilemapSize, uint32_t(cells * 4), "tile words");
        // Leaving here, before an element is taken from the pool, means a failed read has nothing
        // to give back.
        if (!view.Ok()) return;
        words = view.Bytes();
    }
    CLayerTilemapElement* tilemap = Layer_TilemapPool().Take();
    tilemap->tileset = tileset;
    // A map without cells still gets its element, with its tileset and a size of 0 by 0.
    Tilemap_MakeWords(tilemap, words ? width : 0, words ? height : 0);
    // Copied as bytes because the source may not be aligned for reading as words.
    if (words) std::memcpy(tilemap->tiles, words, size_t(cells) * 4);
    tilemap->name = layer->name;
    Layer_AddElement(room, layer, tilemap, false);
}

void ReadElements(CRoom* room, CLayer* layer, int32_t kind, const ImageReader& body, uint32_t at) {
    switch (kind) {
        case kKindBackground: return ReadBackground(room, layer, body, at);
        case kKindInstances: return ReadInstances(room, layer, body, at);
        case kKindAssets: return ReadAssets(room, layer, body, at);
        case kKindTilemap: return ReadTilemap(room, layer, body, at);
        default: return;
    }
}

void ReadLayer(CRoom* room, const ImageReader& body, uint32_t at) {
    ImageReader record = body.View(at, kCommonSize, "layer record");
    const char* name = record.String();
    const int32_t id = record.I32();
    // The kind is not kept on the layer; it only chooses which reader handles the rest of the
    // record.
    const int32_t kind = record.I32();
    CLayer* layer = Layer_LayerPool().Take();
    layer->name = name;
    layer->id = id;
    layer->depth = record.I32();
    layer->x = record.F32();
    layer->y = record.F32();
    layer->hspeed = record.F32();
    layer->vspeed = record.F32();
    layer->visible = Flag(record);
    // In the room before its elements, so that a damaged record's elements go with the room.
    Layer_Insert(room, layer);
    // The highest id over all rooms loaded, until Layer_ResetState clears it: ids 3, 7 and 5 leave
    // 7.
    Layer_MaxLoadedId = std::max(Layer_MaxLoadedId, id);
    if (record.Ok()) ReadElements(room, layer, kind, body, at);
}

}  // namespace

// Reads layers in list order and stops at the first bad record; layers inserted before it stay in
// the room. A null room reads nothing.
void Layer_BuildRoomLayers(CRoom* room, const ImageReader& body, uint32_t listOffset) {
    if (!room) return;
    for (const ImageReader& record : Room_ReadList(body, listOffset, kCommonSize, UINT32_MAX, "layer list")) {
        if (!record.Ok()) return;
        // The position is passed on rather than the reader, because this view ends after the
        // common part and each kind needs a longer one from the same start.
        ReadLayer(room, body, record.Begin());
    }
}
