// Instances, objects and the current room's instance lists, as far as the compiled-code support,
// the with-statement and the error report use them.
//
// STAND-IN: instances, objects and rooms are built by their own modules. Until then this keeps
// the few fields and lists those users read, and lets tests and tools build a room by hand. The
// owners replace this file and keep the names that the users call (the CInstance fields, the
// lists, Instance_FindById, Object_FindByIndex, Object_GetName).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Object_Base.h"

class CInstance : public QxObjectBase {
public:
    // Registered in the global object table, as every instance is.
    CInstance(int32_t id, int32_t objectIndex);

    bool marked = false;       // destroyed, waiting for the purge
    bool deactivated = false;  // the list move waits for the end of the stage
    int32_t id;
    int32_t object_index;

    // The room's active (or deactivated) list.
    CInstance* m_pNext = nullptr;
    CInstance* m_pPrev = nullptr;
    // The with-statement's gathering list: an instance is gathered at most once.
    CInstance* m_pGatherNext = nullptr;
    bool m_gathered = false;
};

struct InstanceList {
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;
};

class CObject {
public:
    int32_t index = -1;
    std::string name;
    int32_t parentIndex = -1;
    // The instances of this object and of every object below it, in the order they joined.
    std::vector<CInstance*> descendants;
};

// The current room's active list, in list order.
const InstanceList& Room_ActiveInstances();
// Instances whose object changed, and instances whose activation changed, during this stage.
std::vector<CInstance*>& ObjectChangeList();
std::vector<CInstance*>& ActivationChangeList();

// Null for ids that name nothing.
CInstance* Instance_FindById(int32_t id);
CObject* Object_FindByIndex(int32_t index);
// "<undefined>" when there is no such object.
const char* Object_GetName(int32_t index);

// ---- building a room by hand ----

// A new object with the next index; its parent (or -1) must already exist.
int32_t Object_StandInAdd(const char* name, int32_t parentIndex);
// A new instance of the object with the next id (from 100001), at the tail of the active list
// and in the descendant lists of its object and the object's ancestors.
CInstance* Room_StandInAddInstance(int32_t objectIndex);
// Deletes every instance and object and empties the lists; ids start again from 100001.
void Instance_StandInReset();
