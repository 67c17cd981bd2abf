// The walks over instances that variable access, the with-statement and the error report use:
// the current room's active list, an object's instances (its own and its descendants'), and the
// instances waiting for the end of the stage to change object or activation. Each visits in list
// order and stops when the visitor returns true.
#pragma once
#include <cstdint>

#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Instance_List.h"
#include "instance/Object_Resource.h"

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
