// The room resources by index, their names, the room order from the data image's header, and the
// counter from which new instance ids are handed out.
//
// STAND-IN: the rooms work brings the full "ROOM" reader, the room builtins and the rest of the
// table. Until then the reader takes each room's name, caption, size, speed, persistence,
// colour, creation code and instance records (no backgrounds, views, tiles, physics or layers),
// and the order comes from the header. The rooms work replaces this file and keeps these names.
#pragma once
#include <cstdint>
#include <vector>

class CRoom;
class ImageReader;

int32_t Room_Number();
CRoom* Room_Data(int32_t index);  // null outside the table
bool Room_Exists(int32_t index);
const char* Room_Name(int32_t index);  // "<undefined>" without a room

// The first and last rooms of the room order; -1 for an empty order.
int32_t Room_First();
int32_t Room_Last();
// The room before (after) `room` in the order; -1 with fewer than two rooms. A room missing from
// the order gives the second-to-last (second) entry. Callers test for the ends first.
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);
void Room_LoadOrder(const std::vector<uint32_t>& order);

// "ROOM": u32 count, then u32 offsets of room records (0 leaves the index empty). A damaged chunk
// records a fault on the reader.
void Room_Load(ImageReader& body);
// Replaces the room resources (the order stays).
void Room_SetTable(std::vector<CRoom*> rooms);

// The last instance id handed out; a new instance takes the next.
extern int32_t Room_NextInstanceId;
void Room_SetNextInstanceId(int32_t id);

// Empties the tables and the order (before the chunks are read).
void Room_Init();
// The same at shut-down and restart.
void Room_FreeAll();
bool Room_Prepare();
