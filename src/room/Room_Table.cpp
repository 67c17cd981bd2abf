// The room table, names and order, and rooms made at run time.
#include "room/Room_Table.h"

#include <memory>
#include <string>
#include <utility>

#include "core/Value_Convert.h"
#include "render/GR_Transform.h"
#include "room/Room_Camera.h"
#include "room/Room_Draw.h"
#include "room/Room_Run.h"

// Both counters hold the last id given out, so after a reset to 0 the first id taken is 1.
int32_t Room_NextInstanceId = 0;
int32_t Room_NextTileId = 0;

namespace {

// The room resources and their names, kept the same length. A slot may be empty.
struct RoomResources {
    std::vector<std::unique_ptr<CRoom>> rooms;
    std::vector<std::string> names;
    // Rooms replaced by Room_Assign: run-time rooms made from them may still share their
    // creation code, so they live until the table is freed.
    std::vector<std::unique_ptr<CRoom>> retired;
    // Room indices as loaded, not checked against the table, so an entry can name an empty slot.
    std::vector<int32_t> order;
    RoomServices services;
};
RoomResources g_rooms;

bool InTable(int32_t index) { return index >= 0 && size_t(index) < g_rooms.rooms.size(); }

// A new room with an own empty record, appended under the name "__newroom<index>".
CRoom* AppendNewRoom() {
    // Taken before either push, so the number in the name is the new room's own index: with three
    // rooms present, "__newroom3" sits at index 3.
    const size_t index = g_rooms.rooms.size();
    g_rooms.names.push_back("__newroom" + std::to_string(index));
    g_rooms.rooms.push_back(std::make_unique<CRoom>());
    CRoom* room = g_rooms.rooms.back().get();
    room->MakeEmptyRecord();
    return room;
}

}  // namespace

int32_t Room_Number() { return int32_t(g_rooms.rooms.size()); }

CRoom* Room_Data(int32_t index) { return InTable(index) ? g_rooms.rooms[size_t(index)].get() : nullptr; }

bool Room_Exists(int32_t index) { return Room_Data(index) != nullptr; }

const char* Room_Name(int32_t index) {
    return Room_Exists(index) ? g_rooms.names[size_t(index)].c_str() : "<undefined>";
}

// A slot without a room is passed over even when its name matches, so an index returned here has a
// room behind it.
int32_t Room_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < g_rooms.rooms.size(); ++i)
        if (g_rooms.rooms[i] && g_rooms.names[i] == name) return int32_t(i);
    return -1;
}

// ---- the room order ----

int32_t Room_First() { return g_rooms.order.empty() ? -1 : g_rooms.order.front(); }

int32_t Room_Last() { return g_rooms.order.empty() ? -1 : g_rooms.order.back(); }

// The scan starts at entry 1, since entry 0 has nothing before it. The first room and a missing
// one therefore both fall through to the last line: in the order 4, 7, 9, room 9 gives 7 and room
// 4 gives 7 too.
int32_t Room_Previous(int32_t room) {
    const std::vector<int32_t>& order = g_rooms.order;
    const size_t n = order.size();
    if (n < 2) return -1;
    for (size_t i = 1; i < n; ++i)
        if (order[i] == room) return order[i - 1];
    return order[n - 2];
}

int32_t Room_Next(int32_t room) {
    const std::vector<int32_t>& order = g_rooms.order;
    const size_t n = order.size();
    if (n < 2) return -1;
    // Runs from the second-to-last entry down to 0, so order[i + 1] exists. In the order 4, 7, 9,
    // room 4 gives 7, while room 9 is not matched and gets order[1], also 7. A room listed twice
    // is matched at its later place.
    for (size_t i = n - 1; i-- > 0;)
        if (order[i] == room) return order[i + 1];
    return order[1];
}

void Room_LoadOrder(const std::vector<uint32_t>& order) {
    g_rooms.order.clear();
    for (uint32_t room : order) g_rooms.order.push_back(int32_t(room));
}

// ---- the chunk's rooms ----

void Room_SetTable(std::vector<std::unique_ptr<CRoom>> rooms, std::vector<std::string> names) {
    // Must come before the moves, while rooms still has its size. Extra names are dropped and
    // missing ones become empty strings.
    names.resize(rooms.size());
    // The rooms held until now are destroyed here, so pointers got earlier from Room_Data must not
    // be used afterwards.
    g_rooms.rooms = std::move(rooms);
    g_rooms.names = std::move(names);
}

// ---- rooms made at run time ----

int32_t Room_Add() {
    AppendNewRoom();
    return Room_Number() - 1;
}

int32_t Room_Duplicate(int32_t source) {
    const CRoom* from = Room_Data(source);
    if (!from) return -1;
    // Appending may move the table's storage, but only the owning pointers move, not the rooms, so
    // `from` still points at the source.
    AppendNewRoom()->CreateFromTemplate(from, false);
    return Room_Number() - 1;
}

bool Room_Assign(int32_t index, int32_t source) {
    const CRoom* from = Room_Data(source);
    if (!from || !Room_Exists(index)) return false;
    // The copy is finished before the slot is touched, so a room can be assigned to itself: the
    // source is still in place while it is read.
    auto copy = std::make_unique<CRoom>();
    copy->MakeEmptyRecord();
    copy->CreateFromTemplate(from, false);
    // The slot's name is left alone, so the new room answers to the name of the one it replaces.
    g_rooms.retired.push_back(std::move(g_rooms.rooms[size_t(index)]));
    g_rooms.rooms[size_t(index)] = std::move(copy);
    return true;
}

// ---- ids ----

void Room_SetNextInstanceId(int32_t id) { Room_NextInstanceId = id; }
void Room_SetNextTileId(int32_t id) { Room_NextTileId = id; }

// The counter moves first and its new value is the id: after Room_SetNextInstanceId(100) the next
// id is 101.
int32_t Room_TakeNextInstanceId() { return Room_NextInstanceId = Value_WrapAdd32(Room_NextInstanceId, 1); }
int32_t Room_TakeNextTileId() { return Room_NextTileId = Value_WrapAdd32(Room_NextTileId, 1); }

// ---- services ----

void Room_SetServices(const RoomServices& services) { g_rooms.services = services; }

bool Room_BackgroundSize(int32_t index, int32_t& width, int32_t& height) {
    // Zeroed before the service is tried, so with none installed the caller gets false and a size
    // of 0 by 0.
    width = height = 0;
    return g_rooms.services.backgroundSize && g_rooms.services.backgroundSize(index, width, height);
}

// ---- lifetime ----

void Room_Init() {
    Room_FreeAll();
    RoomDraw_ResetState();
    Camera_PrepareForImage(Layers_InUse);
}

// The installed services are kept, so Room_BackgroundSize goes on working without another
// Room_SetServices.
void Room_FreeAll() {
    g_rooms.rooms.clear();
    g_rooms.names.clear();
    g_rooms.retired.clear();
    g_rooms.order.clear();
    Room_NextInstanceId = 0;
    Room_NextTileId = 0;
}

bool Room_Prepare() { return true; }
