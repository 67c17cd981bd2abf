// The lists instances live in besides their objects: a room's active and deactivated lists, linked
// through the instances themselves, and the three lists of instances whose object, depth or
// activation changed during a frame stage, applied once the stage is over.
#pragma once
#include <cstdint>
#include <vector>

#include "instance/Instance_Walk.h"

class CInstance;
class CPhysicsWorld;

// A doubly linked list through CInstance::m_pNext and m_pPrev. The active list is kept in
// ascending list_depth from head to tail.
struct InstanceList {
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;

    // Links the instance after the last one (from the tail) whose list_depth is at most its depth,
    // so it follows every instance of equal depth; first when there is none. Its list_depth
    // becomes its depth.
    void InsertByDepth(CInstance* instance);
    void Append(CInstance* instance);
    // Takes a member out, mending its neighbours, the ends and the count.
    void Unlink(CInstance* instance);

    // The members side by side, for walks (Instance_ForEach in the instance header).
    LinkedOrder<CInstance> order;
};

// The room instances live in, as instances, objects and events see it: its two lists and the
// settings they read. The room layer's run-time room is one of these (it derives from it).
struct InstanceWorld {
    InstanceList active;       // in depth order
    InstanceList deactivated;
    int32_t speed = 30;
    bool persistent = false;
    CPhysicsWorld* physicsWorld = nullptr;  // the room's own
};

// The current room's part; null before the first room. The room layer sets it together with the
// current room (Room_SetCurrent).
extern InstanceWorld* World_Current;

// The change lists are ordered sets: adding an instance that is already present returns its
// position and adds nothing.
struct InstanceArray {
    static int32_t AddUnique(std::vector<CInstance*>& list, CInstance* instance);
    // Takes the instance out, keeping the order of the rest; nothing when absent.
    static void Remove(std::vector<CInstance*>& list, CInstance* instance);
};

// Filled during a stage, emptied after it (Run_ProcessDeferred): instances whose object changed,
// whose depth changed, and that were activated or deactivated.
std::vector<CInstance*>& ObjectChangeList();
std::vector<CInstance*>& DepthChangeList();
std::vector<CInstance*>& ActivationChangeList();

// Instances destroyed since the last purge of the room's active list.
extern int32_t Instance_DestroyedCount;
// Instances marked dead since the last purge other than by destruction: carried over, copied or
// loaded marked, activated while marked. While both counts are 0 the purge has nothing to find
// and skips its walk over the room.
extern int32_t Instance_OtherMarkedCount;

// Takes an instance that is being deleted out of the three lists, so none of them keeps a
// pointer to it.
void InstanceLists_Forget(CInstance* instance);
// Empties the three lists and the destroyed count: the module's reset.
void InstanceLists_Reset();
