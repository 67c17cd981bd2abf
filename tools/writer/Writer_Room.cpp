/*
 * Writes each room as a header of fixed fields and list offsets, followed by the lists in the same
 * order. WriteRoom makes the list labels first, references them in the header, and WriteList marks
 * each one where its list starts. Lists are offset tables of their own, so every entry is reached
 * through a second offset. Rooms in the layer format carry one more list, whose entries hold a
 * payload chosen by the layer's kind.
 */
#include "writer/Writer_Room.h"

#include "writer/Writer_Records.h"

namespace qxwriter {

namespace {

constexpr uint8_t kPhysicsVersion = 6;
constexpr int16_t kLayerFormat = 2;

void Flag(ChunkBody& body, bool value) { body.U32(value ? 1 : 0); }

// u32 count, then a label reference per entry; the labels for the entries to mark.
std::vector<Label> References(ImageWriter& image, ChunkBody& body, size_t count) {
    // One new label per entry, in entry order. The caller has to mark every one of them, or Build
    // will throw for a reference without a mark.
    std::vector<Label> labels;
    body.U32(uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        labels.push_back(image.NewLabel());
        body.Ref(labels.back());
    }
    return labels;
}

void WriteBackground(ChunkBody& body, const RoomBackgroundInfo& b) {
    Flag(body, b.visible);
    Flag(body, b.foreground);
    // The order of names in these brace lists is the order of the words in the record, here and in
    // the writers below, so rearranging them changes the format.
    for (int32_t v : {b.index, b.x, b.y}) body.I32(v);
    Flag(body, b.htiled);
    Flag(body, b.vtiled);
    body.I32(b.hspeed);
    body.I32(b.vspeed);
    Flag(body, b.stretch);
}

void WriteView(ChunkBody& body, const RoomViewInfo& v) {
    Flag(body, v.visible);
    for (int32_t w : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport, v.hborder, v.vborder,
                      v.hspeed, v.vspeed, v.object})
        body.I32(w);
}

void WriteInstance(ChunkBody& body, const RoomInstanceInfo& i) {
    for (int32_t v : {i.x, i.y, i.object, i.id, i.creationCode}) body.I32(v);
    body.F32(i.xscale);
    body.F32(i.yscale);
    body.U32(i.colour);
    body.F32(i.rotation);
}

void WriteTile(ChunkBody& body, const RoomTileInfo& t) {
    for (int32_t v : {t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.depth, t.id}) body.I32(v);
    body.F32(t.xscale);
    body.F32(t.yscale);
    body.U32(t.colour);
}

// A list of entries, each written by `write`, at the label `at`.
template <typename Entry, typename Write>
void WriteList(ImageWriter& image, ChunkBody& body, Label at, const std::vector<Entry>& entries, Write write) {
    // The mark comes before the count, so an offset to a list leads to its count. An empty list
    // still has a valid offset, to a single word 0.
    body.Mark(at);
    const std::vector<Label> labels = References(image, body, entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        body.Mark(labels[k]);
        write(body, entries[k]);
    }
}

// An empty text becomes the no-string entry instead of a reference to an empty pooled string. The
// room's own name does not go through here and is always a reference.
void OptionalString(ChunkBody& body, const std::string& text) {
    if (text.empty()) body.NoString();
    else body.StringRef(text);
}

void WriteLayerSprite(ChunkBody& body, const RoomLayerSpriteInfo& s) {
    OptionalString(body, s.name);
    for (int32_t v : {s.sprite, s.x, s.y}) body.I32(v);
    body.F32(s.xscale);
    body.F32(s.yscale);
    body.U32(s.colour);
    for (float v : {s.imageSpeed, s.imageIndex, s.rotation}) body.F32(v);
}

void WriteBackgroundLayer(ChunkBody& body, const RoomLayerInfo& l) {
    Flag(body, l.backgroundVisible);
    Flag(body, l.foreground);
    body.I32(l.sprite);
    for (bool v : {l.htiled, l.vtiled, l.stretch}) Flag(body, v);
    body.U32(l.colour);
    body.F32(l.imageIndex);
    body.F32(l.imageSpeed);
}

void WriteInstanceLayer(ChunkBody& body, const RoomLayerInfo& l) {
    // Instances are given here by id alone, as plain words after the count, with no offsets or
    // labels.
    body.U32(uint32_t(l.instances.size()));
    for (int32_t id : l.instances) body.I32(id);
}

void WriteTilemapLayer(ChunkBody& body, const RoomLayerInfo& l) {
    for (int32_t v : {l.tileset, l.width, l.height}) body.I32(v);
    // The product is taken in 64 bits, since 70000 x 70000 is 4,900,000,000 and would overflow 32.
    // A width or height of zero or less gives no cells.
    const int64_t cells = l.width > 0 && l.height > 0 ? int64_t(l.width) * l.height : 0;
    // The number of words always matches the written width and height: missing ones are filled
    // with 0 and extra ones dropped. A 3 x 2 map given 4 words gets two zeros at its end.
    for (int64_t k = 0; k < cells; ++k) body.U32(size_t(k) < l.words.size() ? l.words[size_t(k)] : 0);
}

// An asset layer's two lists: their offsets in the record, the lists after it.
template <typename Entry, typename Write>
void WriteOptionalList(ImageWriter& image, ChunkBody& body, Label at, const std::optional<std::vector<Entry>>& list,
                       Write write) {
    // Nothing is written or marked for a missing list. That is allowed because its offset was
    // written as a plain 0, not as a reference to the label.
    if (list) WriteList(image, body, at, *list, write);
}

void WriteLayer(ImageWriter& image, ChunkBody& body, const RoomLayerInfo& l) {
    OptionalString(body, l.name);
    for (int32_t v : {l.id, l.kind, l.depth}) body.I32(v);
    for (float v : {l.x, l.y, l.hspeed, l.vspeed}) body.F32(v);
    Flag(body, l.visible);
    // The payload follows the common fields directly and has no length of its own, so a reader
    // must go by the kind. A kind other than 1 to 4 ends after the visible flag.
    if (l.kind == 1) WriteBackgroundLayer(body, l);
    else if (l.kind == 2) WriteInstanceLayer(body, l);
    else if (l.kind == 4) WriteTilemapLayer(body, l);
    if (l.kind != 3) return;
    const Label tiles = image.NewLabel(), sprites = image.NewLabel();
    // A missing list and an empty one differ in the image: the first is offset 0, the second an
    // offset to a count of 0. Both offsets come before either list, so the record's fixed part
    // stays together.
    if (l.tiles) body.Ref(tiles);
    else body.U32(0);
    if (l.sprites) body.Ref(sprites);
    else body.U32(0);
    WriteOptionalList(image, body, tiles, l.tiles, WriteTile);
    WriteOptionalList(image, body, sprites, l.sprites, WriteLayerSprite);
}

void WriteLayers(ImageWriter& image, ChunkBody& body, Label at, const std::vector<RoomLayerInfo>& layers) {
    WriteList(image, body, at, layers, [&](ChunkBody& out, const RoomLayerInfo& layer) { WriteLayer(image, out, layer); });
}

void WriteRoom(ImageWriter& image, ChunkBody& body, const RoomInfo& room, uint8_t version) {
    // The labels are needed before the lists exist, because the header holds the offsets. `layers`
    // goes unused for a room without the layer format, which is harmless: only referenced labels
    // have to be marked.
    const Label backgrounds = image.NewLabel(), views = image.NewLabel(), instances = image.NewLabel(),
                tiles = image.NewLabel(), layers = image.NewLabel();
    body.StringRef(room.name);
    OptionalString(body, room.caption);
    for (int32_t v : {room.width, room.height, room.speed}) body.I32(v);
    Flag(body, room.persistent);
    body.U32(room.colour);
    Flag(body, room.showColour);
    body.I32(room.creationCode);
    body.U16(room.flags);
    // This halfword and the flags before it fill one 32-bit word, so the offsets that follow keep
    // to four-byte steps.
    body.I16(room.layerFormat ? kLayerFormat : 0);
    for (Label list : {backgrounds, views, instances, tiles}) body.Ref(list);
    // The layer-format record always has room for the physics words.
    if (version >= kPhysicsVersion || room.layerFormat) {
        Flag(body, room.physics);
        for (int word = 0; word < 4; ++word) body.U32(0);
        body.F32(room.gravityX);
        body.F32(room.gravityY);
        body.F32(room.pixelsToMetres);
    }
    // The layers offset sits behind the physics words, not with the other four, so dropping those
    // words for a layer-format room would move it.
    if (room.layerFormat) body.Ref(layers);
    WriteList(image, body, backgrounds, room.backgrounds, WriteBackground);
    WriteList(image, body, views, room.views, WriteView);
    WriteList(image, body, instances, room.instances, WriteInstance);
    WriteList(image, body, tiles, room.tiles, WriteTile);
    // This must have the same condition as the reference above: a reference without the list would
    // leave its label unmarked and make Build throw.
    if (room.layerFormat) WriteLayers(image, body, layers, room.layers);
}

}  // namespace

ChunkBody& AddRoomChunk(ImageWriter& image, const std::vector<std::optional<RoomInfo>>& rooms, uint8_t version) {
    // The version is captured here because the table writer passes on only the body and the
    // record.
    return AddRecordTableChunk(image, "ROOM", rooms, [&](ChunkBody& body, const RoomInfo& record) {
        WriteRoom(image, body, record, version);
    });
}

}  // namespace qxwriter
