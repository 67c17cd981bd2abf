// STAND-IN for the room table and order; see the header.
#include "room/Room_Table.h"

#include <utility>

#include "room/Room_Run.h"

int32_t Room_NextInstanceId = 0;

namespace {
std::vector<CRoom*> g_rooms;
std::vector<int32_t> g_order;
}  // namespace

int32_t Room_Number() { return int32_t(g_rooms.size()); }

CRoom* Room_Data(int32_t index) {
    return index >= 0 && size_t(index) < g_rooms.size() ? g_rooms[size_t(index)] : nullptr;
}

const char* Room_Name(int32_t index) {
    const CRoom* room = Room_Data(index);
    return room ? room->name.c_str() : "<undefined>";
}

bool Room_Exists(int32_t index) { return Room_Data(index) != nullptr; }

int32_t Room_First() { return g_order.empty() ? -1 : g_order.front(); }

int32_t Room_Last() { return g_order.empty() ? -1 : g_order.back(); }

int32_t Room_Previous(int32_t room) {
    const size_t n = g_order.size();
    if (n < 2) return -1;
    for (size_t i = 1; i < n; ++i)
        if (g_order[i] == room) return g_order[i - 1];
    return g_order[n - 2];
}

int32_t Room_Next(int32_t room) {
    const size_t n = g_order.size();
    if (n < 2) return -1;
    for (size_t i = n - 1; i-- > 0;)
        if (g_order[i] == room) return g_order[i + 1];
    return g_order[1];
}

void Room_LoadOrder(const std::vector<uint32_t>& order) {
    g_order.clear();
    for (uint32_t room : order) g_order.push_back(int32_t(room));
}

void Room_SetNextInstanceId(int32_t id) { Room_NextInstanceId = id; }

void Room_SetTable(std::vector<CRoom*> rooms) {
    for (CRoom* room : g_rooms) delete room;
    g_rooms = std::move(rooms);
}

void Room_Init() { Room_FreeAll(); }

void Room_FreeAll() {
    Room_SetTable({});
    g_order.clear();
}

bool Room_Prepare() { return true; }
