// The room resources by index with their names, the room order from the data image's header,
// the counters from which instance and tile ids are handed out, and rooms made at run time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRoom;
class ImageReader;

int32_t Room_Number();
CRoom* Room_Data(int32_t index);  // null outside the table and for an empty slot
bool Room_Exists(int32_t index);
const char* Room_Name(int32_t index);  // "<undefined>" without a room
// The first index in ascending order whose room's name is exactly `name`; -1 when none.
int32_t Room_Find(const char* name);

// The first and last rooms of the room order; -1 for an empty order.
int32_t Room_First();
int32_t Room_Last();
// The room before (after) `room` in the order; -1 with fewer than two rooms. A room missing from
// the order gives the second-to-last (second) entry. Callers test for the ends first.
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);
void Room_LoadOrder(const std::vector<uint32_t>& order);

// What the "ROOM" reader needs of the image's header.
struct RoomImageFormat {
    uint8_t version = 0;    // the header's bytecode version: physics words from 6 on
    bool layers = false;    // the newer format
    double gameSpeed = 0;   // the header's game speed (newer format)
};
// "ROOM": u32 count, then u32 offsets of room records (0 leaves the index empty). Every record,
// list and entry must lie inside the chunk and every count must fit in it; otherwise a fault is
// recorded on the reader, which fails the load with a console line, and the table stays empty.
void Room_LoadChunk(ImageReader& body, const RoomImageFormat& format);
// The chunk handler: Room_LoadChunk with the loaded image's header.
void Room_Load(ImageReader& body);
// Replaces the room resources and their names (one name per slot).
void Room_SetTable(std::vector<std::unique_ptr<CRoom>> rooms, std::vector<std::string> names);

// A new room at the end of the table, named "__newroom<index>", with an own empty record; its
// index.
int32_t Room_Add();
// A new room like Room_Add, filled as a copy of `source` with its own copy of the source's
// records (no live instances); -1 when `source` holds no room.
int32_t Room_Duplicate(int32_t source);
// Replaces the room at `index` by a copy of `source` made as Room_Duplicate makes one; the
// room it replaces is kept until the table is freed. False unless both hold rooms.
bool Room_Assign(int32_t index, int32_t source);

// The last instance id and tile id handed out; new ones take the next.
extern int32_t Room_NextInstanceId;
extern int32_t Room_NextTileId;
void Room_SetNextInstanceId(int32_t id);
void Room_SetNextTileId(int32_t id);
// Advances a counter and returns the new id.
int32_t Room_TakeNextInstanceId();
int32_t Room_TakeNextTileId();

// What rooms ask of the background table, installed by the assets when they land; without it no
// background exists.
struct RoomServices {
    // The size of an existing background; false when the index names none.
    bool (*backgroundSize)(int32_t index, int32_t& width, int32_t& height) = nullptr;
};
void Room_SetServices(const RoomServices& services);
bool Room_BackgroundSize(int32_t index, int32_t& width, int32_t& height);

// Empties the table, the names and the order (before the chunks are read).
void Room_Init();
// The same at shut-down and restart; the counters go back to 0.
void Room_FreeAll();
bool Room_Prepare();
