// The "ROOM" chunk reader. Every record, list and list entry is a view inside the chunk's body
// and every count is checked against the bytes that could hold it, so a damaged chunk fails the
// load with the reader's fault instead of reading elsewhere.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Code_Colours.h"
#include "core/Code_Support.h"
#include "core/Value_Convert.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "physics/Physics_Services.h"
#include "room/Layer_Room.h"
#include "room/Room_Camera.h"
#include "room/Room_ReadList.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"

namespace {

// Record layout: the fields every version has, the physics words from version 6 on, and the
// layer-list offset of the newer format.
constexpr uint32_t kRecordBaseSize = 56;
// The 32 bytes past the base hold eight words: the physics flag at 56, gravity at 76 and 80 and
// the scale at 84, with the four words from 60 to 75 left unread. The layer form adds one more
// word at 88, hence 92.
constexpr uint32_t kRecordPhysicsSize = 88;
constexpr uint32_t kRecordLayersSize = 92;
constexpr uint32_t kInstanceListAt = 48;
constexpr uint32_t kLayerListAt = 88;
constexpr uint32_t kPhysicsAt = 56;
constexpr uint32_t kGravityAt = 76;
constexpr uint8_t kPhysicsVersion = 6;
constexpr int16_t kLayerFormat = 2;

// Each size is the number of four-byte fields its reader consumes: 10 for a background, 14 for a
// view, 9 for an instance and 12 for a tile. A field added to a reader needs its size changed too.
constexpr uint32_t kBackgroundRecordSize = 40;
constexpr uint32_t kViewRecordSize = 56;
constexpr uint32_t kInstanceRecordSize = 36;
constexpr uint32_t kTileRecordSize = 48;

constexpr uint16_t kFlagViewsEnabled = 0x1;
constexpr uint16_t kFlagClearViewBackground = 0x2;
constexpr uint16_t kFlagKeepDisplay = 0x4;

// Takes the reader by reference because the read must advance the caller's position; any nonzero
// word counts as true.
bool Flag(ImageReader& entry) { return entry.U32() != 0; }

void ReadBackground(ImageReader entry, const CRoom& room, RoomBackground& slot) {
    slot.visible = Flag(entry);
    slot.foreground = Flag(entry);
    slot.index = entry.I32();
    slot.x = float(entry.I32());
    slot.y = float(entry.I32());
    slot.htiled = Flag(entry);
    slot.vtiled = Flag(entry);
    slot.hspeed = float(entry.I32());
    slot.vspeed = float(entry.I32());
    const bool stretch = Flag(entry);
    slot.blend = c_white;
    slot.alpha = 1;
    int32_t width = 0, height = 0;
    // Without stretching, or when the background's size can't be had, the slot keeps the scale it
    // already had. Otherwise the scale makes one copy span the room: a 1024-wide room over a
    // 256-wide background gives xscale 4. This needs the room's width and height to be read
    // beforehand, and the tests for zero prevent a division by zero.
    if (!stretch || !Room_BackgroundSize(slot.index, width, height)) return;
    if (width > 0) slot.xscale = float(double(room.width) / double(width));
    if (height > 0) slot.yscale = float(double(room.height) / double(height));
}

void ReadView(ImageReader entry, RoomView& slot) {
    slot.visible = Flag(entry);
    slot.xview = float(entry.I32());
    slot.yview = float(entry.I32());
    slot.wview = float(entry.I32());
    slot.hview = float(entry.I32());
    slot.xport = entry.I32();
    slot.yport = entry.I32();
    slot.wport = entry.I32();
    slot.hport = entry.I32();
    slot.hborder = entry.I32();
    slot.vborder = entry.I32();
    slot.hspeed = entry.I32();
    slot.vspeed = entry.I32();
    slot.object = entry.I32();
    // The record has no angle, so a view starts unrotated.
    slot.angle = 0;
}

RoomInstanceRecord ReadInstanceRecord(ImageReader entry) {
    RoomInstanceRecord record;
    record.x = entry.I32();
    record.y = entry.I32();
    record.object = entry.I32();
    record.id = entry.I32();
    const int32_t code = entry.I32();
    record.xscale = entry.F32();
    record.yscale = entry.F32();
    record.colour = entry.U32();
    record.rotation = entry.F32();
    // The code index sits in the middle of the record but is registered only once the whole entry
    // has been read, so a truncated entry adds no code.
    if (entry.Ok()) record.creationCode = Code_Main_AddCode(code, 0);
    return record;
}

RoomTileRecord ReadTileRecord(ImageReader entry) {
    RoomTileRecord record;
    record.x = entry.I32();
    record.y = entry.I32();
    record.background = entry.I32();
    record.left = entry.I32();
    record.top = entry.I32();
    record.width = entry.I32();
    record.height = entry.I32();
    record.depth = entry.I32();
    record.id = entry.I32();
    record.xscale = entry.F32();
    record.yscale = entry.F32();
    record.colour = entry.U32();
    return record;
}

// The physics words: the flag, gravity and scale. A room with physics gets its world here, stepping
// at the header's game speed in the newer format, else at the room's speed.
void ReadPhysics(ImageReader record, uint32_t offset, const RoomImageFormat& format, CRoom& room) {
    // Seek counts from the start of the chunk's body, not of the record, which is why the record's
    // offset is added to each field position.
    record.Seek(offset + kPhysicsAt);
    room.physics = record.U32() != 0;
    record.Seek(offset + kGravityAt);
    const float gravityX = record.F32();
    const float gravityY = record.F32();
    // The room keeps gravity converted to integers, while the world below receives the unconverted
    // floats.
    room.gravityX = Value_RealToInt32(gravityX);
    room.gravityY = Value_RealToInt32(gravityY);
    room.pixelsToMetres = record.F32();
    // The flag, gravity and scale are stored even for a room without physics; only the world is
    // skipped.
    if (!room.physics || !record.Ok()) return;
    const int32_t updateSpeed = format.layers ? Value_RealToInt32(format.gameSpeed) : room.speed;
    room.physicsWorld = new CPhysicsWorld(room.pixelsToMetres, updateSpeed);
    room.physicsWorld->SetGravity(gravityX, gravityY);
}

// The lists of a record: backgrounds, views (each with its camera in the layer format),
// instances and tiles.
void ReadLists(const ImageReader& body, ImageReader record, uint32_t offset, bool layers, CRoom& room) {
    // Four consecutive words at 40, 44, 48 and 52; the third is the one kInstanceListAt names.
    record.Seek(offset + 40);
    const uint32_t backgroundList = record.U32();
    const uint32_t viewList = record.U32();
    const uint32_t instanceList = record.U32();
    const uint32_t tileList = record.U32();
    if (!record.Ok()) return;
    // The slot limit matters because k indexes the room's background slots directly; the views
    // below rely on it in the same way. Instances and tiles go into growing vectors, so they pass
    // no real limit.
    const auto backgrounds = Room_ReadList(body, backgroundList, kBackgroundRecordSize, ROOM_SLOT_COUNT, "room backgrounds");
    for (size_t k = 0; k < backgrounds.size(); ++k) ReadBackground(backgrounds[k], room, room.backgrounds[k]);
    const auto views = Room_ReadList(body, viewList, kViewRecordSize, ROOM_SLOT_COUNT, "room views");
    for (size_t k = 0; k < views.size(); ++k) {
        ReadView(views[k], room.views[k]);
        // The camera is built from the view's fields, so the view has to be read first.
        if (layers) room.views[k].camera = CCameraManager::CreateFromView(room.views[k])->id;
    }
    for (const ImageReader& entry : Room_ReadList(body, instanceList, kInstanceRecordSize, UINT32_MAX, "room instances"))
        room.instanceRecords.push_back(ReadInstanceRecord(entry));
    // An empty instance list is dropped, in the record as well.
    if (instanceList != 0 && room.instanceRecords.empty()) record.PutU32At(offset + kInstanceListAt, 0);
    // Records that a list was present, not that it had entries: a nonzero offset to an empty list
    // gives true with no tile records.
    room.hasTileList = tileList != 0;
    for (const ImageReader& entry : Room_ReadList(body, tileList, kTileRecordSize, UINT32_MAX, "room tiles"))
        room.tileRecords.push_back(ReadTileRecord(entry));
}

// One record into a new room; its name goes to `name`.
std::unique_ptr<CRoom> ReadRoom(const ImageReader& body, uint32_t offset, const RoomImageFormat& format,
                                std::string& name) {
    // The record is viewed twice. The base size is enough to reach the format word at byte 38,
    // which helps decide how many bytes the full view must cover: 56 for version 5, 88 from
    // version 6, and 92 whenever the word is 2 or more.
    ImageReader header = body.View(offset, kRecordBaseSize, "room record");
    header.Skip(38);
    const bool layers = header.I16() >= kLayerFormat;
    uint32_t size = format.version >= kPhysicsVersion ? kRecordPhysicsSize : kRecordBaseSize;
    if (layers) size = kRecordLayersSize;
    ImageReader record = body.View(offset, size, "room record");
    auto room = std::make_unique<CRoom>();
    room->hasRecord = true;
    const char* text = record.String();
    const char* caption = record.String();
    // A null string becomes an empty one, since a std::string can't be built from null.
    name = text ? text : "";
    room->name = name;
    room->caption = caption ? caption : "";
    room->width = record.I32();
    room->height = record.I32();
    room->speed = record.I32();
    room->persistent = Flag(record);
    room->colour = record.U32();
    room->showColour = Flag(record);
    const int32_t code = record.I32();
    const uint16_t flags = record.U16();
    // Tested before any code object or physics world is made from these fields. The room returned
    // here is only partly filled, and Room_LoadChunk drops it when the body has failed.
    if (!record.Ok()) return room;
    // An index of -1 means the room has no creation code.
    if (Code_GameHasCode() && code != -1) {
        room->creationCode = new CCode(code, 0);
        room->ownsCreationCode = true;
    }
    room->viewsEnabled = (flags & kFlagViewsEnabled) != 0;
    room->clearViewBackground = (flags & kFlagClearViewBackground) != 0;
    // This bit is stored inverted: flags of 5 enable views and leave clearDisplay false, while
    // flags of 0 set clearDisplay.
    room->clearDisplay = (flags & kFlagKeepDisplay) == 0;
    if (format.version >= kPhysicsVersion) ReadPhysics(record, offset, format, *room);
    ReadLists(body, record, offset, format.layers, *room);
    // Runs last, so the room already has its size, views and instance records. The word at 88 lies
    // inside the view only when the 92-byte size was chosen.
    if (layers) Layer_BuildRoomLayers(room.get(), body, record.U32At(offset + kLayerListAt));
    return room;
}

}  // namespace

void Room_LoadChunk(ImageReader& body, const RoomImageFormat& format) {
    const uint32_t count = body.U32();
    // Each room needs a four-byte offset, so 10 rooms need 40 bytes. Checking this before the
    // vectors are sized keeps a damaged count from causing a huge allocation.
    if (!body.Fits(count, 4, "rooms")) return;
    std::vector<std::unique_ptr<CRoom>> rooms(count);
    std::vector<std::string> names(count);
    for (uint32_t i = 0; i < count && body.Ok(); ++i) {
        const uint32_t offset = body.U32();
        // A zero offset leaves a null room and an empty name in place, so later rooms keep their
        // index.
        if (offset != 0) rooms[i] = ReadRoom(body, offset, format, names[i]);
    }
    // The table is replaced only after every record has been read without a fault; on failure
    // Room_SetTable isn't called and the rooms read so far are destroyed with the vector.
    if (!body.Ok()) return;
    Room_SetTable(std::move(rooms), std::move(names));
}

void Room_Load(ImageReader& body) {
    const DataImage& image = Runner_Image();
    // The format is filled by position: version, layer format, then game speed.
    Room_LoadChunk(body, {image.header.version, image.version2, image.header.gameSpeed});
}
