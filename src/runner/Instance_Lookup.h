// Instances, objects and the lists that variable access walks: the instance id map, each
// object's list of its own and its descendants' instances, the current room's active list, and
// the lists of instances waiting to move to another object or to change activation.
//
// STAND-IN: instances, objects and rooms are not built yet. This holds just the fields and lists
// that variable access reads, kept in plain vectors, with InstanceLookup_ calls that tests use to
// build a small world. The instance, object and room work replaces this file and keeps the
// lookups (Instance_FindById, Object_FindByIndex, Object_GetName, CObject::HasAncestor) and the
// ForEach walks, which visit in list order and stop when the visitor returns true.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Object_Base.h"

class CObject;

class CInstance : public QxObjectBase {
public:
    // Slots as the instance-variable name table counts them, unset until written; a slot in the
    // global object table; object kind "instance".
    CInstance(int32_t id, int32_t objectIndex);

    bool marked = false;       // destroyed, waiting for the purge
    bool deactivated = false;
    int32_t id;
    int32_t object_index;
    CObject* m_pObject = nullptr;  // null when the index names no object
};

class CObject {
public:
    CObject(int32_t index, const char* name, int32_t parentIndex) : m_index(index), m_name(name), m_parentIndex(parentIndex) {}

    // Walks the parent indices from this object's parent upward; the object itself does not count.
    bool HasAncestor(int32_t index) const;

    int32_t m_index;
    std::string m_name;
    int32_t m_parentIndex;  // -1 none
    std::vector<CInstance*> m_instances;  // its own and its descendants' instances, in joining order
};

CInstance* Instance_FindById(int32_t id);  // null for a negative or unknown id
CObject* Object_FindByIndex(int32_t index);
const char* Object_GetName(int32_t index);  // "<undefined>" when absent

template <typename Visit>
bool InstanceList_ForEach(const std::vector<CInstance*>& list, Visit&& visit) {
    for (CInstance* instance : list)
        if (visit(instance)) return true;
    return false;
}

const std::vector<CInstance*>& InstanceLookup_RoomActive();
const std::vector<CInstance*>& InstanceLookup_ObjectChanges();
const std::vector<CInstance*>& InstanceLookup_ActivationChanges();

// The current room's active list (none without a room).
template <typename Visit>
bool Room_ForEachActive(Visit&& visit) {
    return InstanceList_ForEach(InstanceLookup_RoomActive(), visit);
}
// The instances of an object and of the objects below it.
template <typename Visit>
bool Object_ForEachInstance(const CObject* object, Visit&& visit) {
    return object && InstanceList_ForEach(object->m_instances, visit);
}
// Instances whose object changed this stage, not yet relinked into their new object's lists.
template <typename Visit>
bool ObjectChangeList_ForEach(Visit&& visit) {
    return InstanceList_ForEach(InstanceLookup_ObjectChanges(), visit);
}
// Instances whose activation changed this stage, not yet moved between the room's lists.
template <typename Visit>
bool ActivationChangeList_ForEach(Visit&& visit) {
    return InstanceList_ForEach(InstanceLookup_ActivationChanges(), visit);
}

// ---- stand-in world building ----

CObject* InstanceLookup_AddObject(int32_t index, const char* name, int32_t parentIndex);
// A new instance in the id map and, when `linked`, in its object's and its ancestors' lists and
// at the end of the room's active list.
CInstance* InstanceLookup_AddInstance(int32_t id, int32_t objectIndex, bool linked = true);
void InstanceLookup_AddObjectChange(CInstance* instance);
void InstanceLookup_AddActivationChange(CInstance* instance);
// Deletes every instance and object and empties every list.
void InstanceLookup_Reset();
