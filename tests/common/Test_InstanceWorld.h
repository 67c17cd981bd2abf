// Small worlds for tests on the real classes: objects, and instances linked into a room of their
// own.
#pragma once
#include <cstdint>

#include "instance/Instance_Lookup.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"

// Asks the instance builders for the next id: the last one handed out plus 1, from 100001.
constexpr int32_t INSTANCE_ID_NEXT = 0;

// A new object with the next index; a parent that does not exist yet (or -1) means none.
int32_t Object_StandInAdd(const char* name, int32_t parentIndex);
// A new instance of the object at (0, 0) in the id map only, as one that waits on a change list
// may be. A given id counts as handed out; the map then finds the newest instance of it.
CInstance* Instance_StandInAdd(int32_t objectIndex, int32_t id = INSTANCE_ID_NEXT);
// The same, then at the tail of the current room's active list (a room is made when there is
// none) and in its object's lists.
CInstance* Room_StandInAddInstance(int32_t objectIndex, int32_t id = INSTANCE_ID_NEXT);
// Deletes every instance, object and room and empties every list; ids start again from 100001.
void Instance_StandInReset();
