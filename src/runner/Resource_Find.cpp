// STAND-IN for the rooms work's lookups by name; see the header.
#include "runner/Resource_Find.h"

#include <cstring>

#include "room/Room_Table.h"

int32_t Resource_FindRoom(const char* name) {
    for (int32_t i = 0, n = Room_Number(); name && i < n; ++i)
        if (Room_Exists(i) && std::strcmp(Room_Name(i), name) == 0) return i;
    return -1;
}

int32_t Resource_FindPath(const char*) { return -1; }
int32_t Resource_FindTimeLine(const char*) { return -1; }
