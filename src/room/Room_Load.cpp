// STAND-IN for the "ROOM" reader: the fields the runner uses. See room/Room_Table.h.
#include <utility>
#include <vector>

#include "core/Code_Support.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"
#include "runner/Runner_ImageReader.h"

namespace {

constexpr uint32_t kInstanceListAt = 48;
constexpr uint32_t kInstanceRecordSize = 36;

// The instance records of a room: at the list's offset a count and the records' offsets.
void ReadInstances(CRoom& room, ImageReader record, uint32_t listOffset) {
    if (listOffset == 0) return;
    ImageReader list = record.Whole();
    list.Seek(listOffset);
    const uint32_t count = list.U32();
    if (!list.Fits(count, 4, "room instances")) return;
    for (uint32_t i = 0; i < count && list.Ok(); ++i) {
        ImageReader entry = list.View(list.U32(), kInstanceRecordSize, "room instance");
        RoomInstanceRecord instance;
        instance.x = float(entry.I32());
        instance.y = float(entry.I32());
        instance.object = entry.I32();
        instance.id = entry.I32();
        const int32_t code = entry.I32();
        instance.xscale = entry.F32();
        instance.yscale = entry.F32();
        instance.colour = entry.U32();
        instance.rotation = entry.F32();
        if (!entry.Ok()) return;
        instance.creationCode = code == -1 ? -1 : Code_Main_AddCode(code, 0);
        room.instanceRecords.push_back(instance);
    }
}

void ReadRoom(CRoom& room, ImageReader record, uint32_t offset) {
    const char* name = record.String();
    const char* caption = record.String();
    room.name = name ? name : "";
    room.caption = caption ? caption : "";
    room.width = record.I32();
    room.height = record.I32();
    room.speed = record.I32();
    room.persistent = record.U32() != 0;
    room.colour = record.U32();
    room.showColour = record.U32() != 0;
    const int32_t code = record.I32();
    room.viewsEnabled = (record.U16() & 1) != 0;
    if (!record.Ok()) return;
    if (code != -1 && Code_GameHasCode()) {
        room.creationCode = new CCode(code, 0);
        room.ownsCreationCode = true;
    }
    ReadInstances(room, record, record.U32At(offset + kInstanceListAt));
}

}  // namespace

void Room_Load(ImageReader& body) {
    const uint32_t count = body.U32();
    if (!body.Fits(count, 4, "rooms")) return;
    std::vector<CRoom*> rooms(count, nullptr);
    for (uint32_t i = 0; i < count && body.Ok(); ++i) {
        const uint32_t offset = body.U32();
        if (offset == 0) continue;
        rooms[i] = new CRoom();
        ImageReader record = body.Whole();
        record.Seek(offset);
        ReadRoom(*rooms[i], record, offset);
    }
    Room_SetTable(std::move(rooms));
}
