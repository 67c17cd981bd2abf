/*
 * Builds objects and instances on the real classes, queues instances on the change lists, and
 * takes that world down again.
 */
#include "runner/Instance_Lookup.h"

#include "room/Room_Table.h"
#include "runner/Runner_LoopState.h"

CObject* InstanceLookup_AddObject(int32_t index, const char* name, int32_t parentIndex) {
    auto* object = new CObject(index);
    object->SetName(name);
    object->m_parentIndex = parentIndex;
    Object_Insert(object);
    Object_LinkParents();
    return object;
}

CInstance* InstanceLookup_AddInstance(int32_t id, int32_t objectIndex, bool linked) {
    auto* instance = new CInstance(0, 0, id, objectIndex, linked);
    InstanceIdMap_Insert(instance);
    // An unlinked instance goes no further than the id map, so no room is made for it.
    if (!linked) return instance;
    // Without a current room, a new one goes in slot 0 of a one-room table; later linked instances
    // join it.
    if (!Room_Current) {
        RoomTable::SetLength(1);
        Room_Current = new CRoom();
        RoomTable::Put(0, Room_Current);
    }
    Room_Current->active.Append(instance);
    return instance;
}

void InstanceLookup_AddObjectChange(CInstance* instance) { InstanceArray::AddUnique(ObjectChangeList(), instance); }

void InstanceLookup_AddActivationChange(CInstance* instance) {
    InstanceArray::AddUnique(ActivationChangeList(), instance);
}

void InstanceLookup_Reset() {
    Run_ResetRooms();
    Instance_FreeAll();
    InstanceLists_Reset();
    Object_FreeAll();
}
