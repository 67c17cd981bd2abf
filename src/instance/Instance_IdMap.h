// The map from instance id to live instance that every lookup by id goes through. Rooms enter the
// instances they make and take them out before deleting them.
#pragma once
#include <cstdint>

class CInstance;

// A later instance of the same id takes the id's entry.
void InstanceIdMap_Insert(CInstance* instance);
// Takes the instance's entry out; an entry that now names another instance stays.
void InstanceIdMap_Remove(CInstance* instance);
// Null for a negative id and for an id that names no instance.
CInstance* Instance_FindById(int32_t id);
// Deletes every instance still in the map and empties it (shut-down).
void Instance_FreeAll();
