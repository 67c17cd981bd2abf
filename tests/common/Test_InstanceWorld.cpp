/*
 * Builds objects, instances and rooms straight on the runtime's global tables, without a data
 * image. The builders share one id counter, and the reset empties the tables and rewinds it.
 */
#include "common/Test_InstanceWorld.h"

#include "runner/Runner_LoopState.h"

namespace {
constexpr int32_t kFirstInstanceId = 100001;
int32_t g_lastId = kFirstInstanceId - 1;
}  // namespace

int32_t Object_StandInAdd(const char* name, int32_t parentIndex) {
    auto* object = new CObject(Object_Count());
    object->SetName(name);
    // Checked before the insert, so an object that names its own coming index as parent gets -1.
    object->m_parentIndex = Object_Exists(parentIndex) ? parentIndex : -1;
    Object_Insert(object);
    Object_LinkParents();
    return object->m_index;
}

CInstance* Instance_StandInAdd(int32_t objectIndex, int32_t id) {
    if (id == INSTANCE_ID_NEXT) id = g_lastId + 1;
    // A given id of 100010 makes the next automatic one 100011; a lower id than the last leaves
    // the counter alone.
    if (id > g_lastId) g_lastId = id;
    auto* instance = new CInstance(0, 0, id, objectIndex, false);
    InstanceIdMap_Insert(instance);
    return instance;
}

CInstance* Room_StandInAddInstance(int32_t objectIndex, int32_t id) {
    CInstance* instance = Instance_StandInAdd(objectIndex, id);
    if (!Room_Current()) {
        RoomTable::SetLength(1);
        Room_SetCurrent(new CRoom());
        RoomTable::Put(0, Room_Current());
    }
    Room_Current()->active.Append(instance);
    if (instance->m_pObject) instance->m_pObject->AddInstance(instance);
    return instance;
}

void Instance_StandInReset() {
    Run_ResetRooms();
    Instance_FreeAll();
    InstanceLists_Reset();
    Object_FreeAll();
    g_lastId = kFirstInstanceId - 1;
}
