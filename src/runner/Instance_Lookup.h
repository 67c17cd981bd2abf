// The walks over instances that variable access, the with-statement and the error report use:
// the current room's active list, an object's instances (its own and its descendants'), and the
// instances waiting for the end of the stage to change object or activation. Each visits in list
// order and stops when the visitor returns true.
//
// It also builds small worlds for tests of those users: objects by index and instances linked
// into a room of their own, on the real classes.
#pragma once
#include <cstdint>

#include "room/Room_Run.h"
#include "runner/Instance_Core.h"
#include "runner/Instance_IdMap.h"
#include "runner/Instance_List.h"
#include "runner/Object_Resource.h"
#include "runner/Runner_Loop.h"

template <typename Visit>
bool Room_ForEachActive(Visit&& visit) {
    for (CInstance* instance = Room_Current ? Room_Current->active.head : nullptr; instance;) {
        CInstance* next = instance->m_pNext;
        if (visit(instance)) return true;
        instance = next;
    }
    return false;
}

template <typename Visit>
bool Object_ForEachInstance(const CObject* object, Visit&& visit) {
    return object && object->m_instances.ForEach(visit);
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

// An object at `index` (replacing one there), its parent linked.
CObject* InstanceLookup_AddObject(int32_t index, const char* name, int32_t parentIndex);
// An instance at (0, 0) in the id map; when `linked`, in its object's lists and at the end of the
// current room's active list (a room is made when there is none).
CInstance* InstanceLookup_AddInstance(int32_t id, int32_t objectIndex, bool linked = true);
void InstanceLookup_AddObjectChange(CInstance* instance);
void InstanceLookup_AddActivationChange(CInstance* instance);
// Deletes every instance, object and room and empties every list.
void InstanceLookup_Reset();
