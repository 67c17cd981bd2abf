// Instances, objects and the current room's instance lists, as far as variable access, the
// compiled-code support, the with-statement and the error report use them: the instance id map,
// each object's descendant list, the room's active list, and the lists of instances waiting to
// move to another object or to change activation.
//
// STAND-IN: instances, objects and rooms are built by their own modules. Until they land, this
// keeps the few fields and lists those users read, and lets tests build a room by hand through
// the *_StandIn* calls below. The owners replace this file and keep the names the users call: the
// CInstance fields and links, CObject with HasAncestor and its descendant list, the lists and
// their ForEach walks, Instance_FindById, Object_FindByIndex and Object_GetName.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Object_Base.h"

class CInstance : public QxObjectBase {
public:
    // Slots as the instance-variable name table counts them, unset until written; a slot in the
    // global object table, as every instance has; object kind "instance".
    CInstance(int32_t id, int32_t objectIndex);

    bool marked = false;       // destroyed, waiting for the purge
    bool deactivated = false;  // the list move waits for the end of the stage
    int32_t id;
    int32_t object_index;

    // The room's active list.
    CInstance* m_pNext = nullptr;
    CInstance* m_pPrev = nullptr;
    // The with-statement's gathering list: an instance is gathered at most once.
    CInstance* m_pGatherNext = nullptr;
    bool m_gathered = false;
};

// A list linked through the instances' m_pNext and m_pPrev.
struct InstanceList {
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;
};

class CObject {
public:
    // Walks the parent indices from this object's parent upward; the object itself does not count.
    bool HasAncestor(int32_t index) const;

    int32_t m_index = -1;
    std::string m_name;
    int32_t m_parentIndex = -1;  // -1 none
    // The instances of this object and of every object below it, in the order they joined.
    std::vector<CInstance*> m_descendants;
};

// Null for ids that name nothing.
CInstance* Instance_FindById(int32_t id);
CObject* Object_FindByIndex(int32_t index);
// "<undefined>" when there is no such object.
const char* Object_GetName(int32_t index);

// The current room's active list, in list order (empty without a room).
const InstanceList& Room_ActiveInstances();
// Instances whose object changed this stage, not yet relinked into their new object's lists.
std::vector<CInstance*>& ObjectChangeList();
// Instances whose activation changed this stage, not yet moved between the room's lists.
std::vector<CInstance*>& ActivationChangeList();

// The walks visit in list order and stop when the visitor returns true; they return whether it
// did. The successor is taken before each visit.
template <typename Visit>
bool InstanceList_ForEach(const InstanceList& list, Visit&& visit) {
    for (CInstance* instance = list.head; instance;) {
        CInstance* next = instance->m_pNext;
        if (visit(instance)) return true;
        instance = next;
    }
    return false;
}
template <typename Visit>
bool InstanceList_ForEach(const std::vector<CInstance*>& list, Visit&& visit) {
    for (CInstance* instance : list)
        if (visit(instance)) return true;
    return false;
}

template <typename Visit>
bool Room_ForEachActive(Visit&& visit) {
    return InstanceList_ForEach(Room_ActiveInstances(), visit);
}
// The instances of an object and of the objects below it; none for a null object.
template <typename Visit>
bool Object_ForEachInstance(const CObject* object, Visit&& visit) {
    return object && InstanceList_ForEach(object->m_descendants, visit);
}
template <typename Visit>
bool ObjectChangeList_ForEach(Visit&& visit) {
    return InstanceList_ForEach(ObjectChangeList(), visit);
}
template <typename Visit>
bool ActivationChangeList_ForEach(Visit&& visit) {
    return InstanceList_ForEach(ActivationChangeList(), visit);
}

// ---- building a room by hand ----

// Asks the instance builders for the next id: the last one handed out plus 1, from 100001.
constexpr int32_t INSTANCE_ID_NEXT = 0;

// A new object with the next index; a parent that does not exist yet (or -1) means none.
int32_t Object_StandInAdd(const char* name, int32_t parentIndex);
// A new instance of the object in the id map only, as one that waits on a change list may be.
// A given id counts as handed out; the map then finds the newest instance of it.
CInstance* Instance_StandInAdd(int32_t objectIndex, int32_t id = INSTANCE_ID_NEXT);
// The same, then at the tail of the room's active list and in the descendant lists of its object
// and of the object's ancestors.
CInstance* Room_StandInAddInstance(int32_t objectIndex, int32_t id = INSTANCE_ID_NEXT);
// Deletes every instance and object and empties every list; ids start again from 100001.
void Instance_StandInReset();
