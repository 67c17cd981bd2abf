// Finding the resources that the rooms work keeps (rooms, paths, time lines) by exact name, for
// the asset lookups.
//
// STAND-IN: these take the place of Room_Find, Path_Find and TimeLine_Find until the rooms work
// provides them: rooms are searched through Room_Number and Room_Name; there are no paths or time
// lines yet, so those find nothing.
#pragma once
#include <cstdint>

// The first room of exactly that name; -1 when none.
int32_t Resource_FindRoom(const char* name);
int32_t Resource_FindPath(const char* name);
int32_t Resource_FindTimeLine(const char* name);
