// The walks over instances that variable access, the with-statement and the error report use:
// the current room's active list, an object's instances (its own and its descendants'), and the
// instances waiting for the end of the stage to change object or activation. Each visits in list
// order and stops when the visitor returns true.
//
// It also builds small worlds for the tests of those users on the real classes: objects, and
// instances linked into a room of their own.
#pragma once
#include <cstdint>

#include "room/Room_Run.h"
#include "runner/Instance_Core.h"
#include "runner/Instance_IdMap.h"
#include "runner/Instance_List.h"
#include "runner/Object_Resource.h"
#include "runner/Runner_Loop.h"

// The current room's active list (an empty one without a room).
const InstanceList& Room_ActiveInstances();

template <typename Visit>
bool Room_ForEachActive(Visit&& visit) {
    for (CInstance* instance = Room_ActiveInstances().head; instance;) {
        CInstance* next = instance->m_pNext;
        if (visit(instance)) return true;
        instance = next;
    }
    return false;
}

// The instances of an object and of the objects below it; none for a null object.
template <typename Visit>
bool Object_ForEachInstance(const CObject* object, Visit&& visit) {
    return object && object->m_descendants.ForEach(visit);
}

template <typename Visit>
bool ObjectChangeList_ForEach(Visit&& visit) {
    for (CInstance* instance : ObjectChangeList())
        if (visit(instance)) return true;
    return false;
}

template <typename Visit>
bool ActivationChangeList_ForEach(Visit&& visit) {
    for (CInstance* instance : ActivationChangeList())
        if (visit(instance)) return true;
    return false;
}

// ---- test worlds ----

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
