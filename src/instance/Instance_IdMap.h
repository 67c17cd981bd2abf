// The map from instance id to live instance that every lookup by id goes through. Rooms enter the
// instances they make and take them out before deleting them.
#pragma once
#include <cstdint>

class CInstance;

// Enters the instance; an id may be entered more than once.
void InstanceIdMap_Insert(CInstance* instance);
// Takes the instance's entry out; other instances of its id stay.
void InstanceIdMap_Remove(CInstance* instance);
// The oldest entered instance of the id still in the map; null for a negative id and for an id
// that names no instance.
CInstance* Instance_FindById(int32_t id);
// Deletes every instance still in the map and empties it (shut-down).
void Instance_FreeAll();
