// The lists instances live in besides their objects: a room's active and deactivated lists, linked
// through the instances themselves, and the three lists of instances whose object, depth or
// activation changed during a frame stage, applied once the stage is over.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;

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
};

// An ordered set of instances: adding one that is already present changes nothing.
class InstanceArray {
public:
    // The instance's position, old or new.
    int32_t AddUnique(CInstance* instance);
    // Takes the instance out, keeping the order of the rest; nothing when absent.
    void Remove(CInstance* instance);
    void Clear() { m_items.clear(); }
    bool Empty() const { return m_items.empty(); }
    int32_t Count() const { return int32_t(m_items.size()); }
    const std::vector<CInstance*>& Items() const { return m_items; }

private:
    std::vector<CInstance*> m_items;
};

// Filled during a stage, emptied after it (Run_ProcessDeferred): instances whose object changed,
// whose depth changed, and that were activated or deactivated.
extern InstanceArray ObjectChangeList;
extern InstanceArray DepthChangeList;
extern InstanceArray ActivationChangeList;

// Instances destroyed since the last purge of the room's active list.
extern int32_t Instance_DestroyedCount;

// Takes an instance that is being deleted out of the three lists, so none of them keeps a
// pointer to it.
void InstanceLists_Forget(CInstance* instance);
// Empties the three lists and the destroyed count: the module's reset.
void InstanceLists_Reset();
