/*
 * Builds the target array for a with-statement over an object. Live instances are queued on one
 * global list threaded through the instances themselves, then drained into a newly allocated
 * array. Queuing marks an instance and draining clears the mark, so one that is met in several
 * source lists is queued once. Since the list is shared, a new gather first empties it.
 */
#include "instance/VM_Collect.h"

#include <vector>

#include "core/MemoryManager.h"
#include "instance/Code_With.h"
#include "instance/Instance_Lookup.h"

namespace {
struct GatherList {
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;
};
GatherList g_gathered;

// Takes the first instance off the list.
CInstance* PopGathered() {
    // The list must not be empty here, since head is followed without a test; callers check head
    // or count pops.
    CInstance* instance = g_gathered.head;
    g_gathered.head = instance->m_pGatherNext;
    if (!g_gathered.head) g_gathered.tail = nullptr;
    instance->m_pGatherNext = nullptr;
    instance->m_gathered = false;
    --g_gathered.count;
    return instance;
}

void ClearGathered() {
    while (g_gathered.head) PopGathered();
}

void Gather(CInstance* instance) {
    if (instance->m_gathered || !WithIterator_IsLiveTarget(instance)) return;
    instance->m_gathered = true;
    if (g_gathered.tail) {
        g_gathered.tail->m_pGatherNext = instance;
    } else {
        g_gathered.head = instance;
    }
    g_gathered.tail = instance;
    ++g_gathered.count;
}

void GatherPending(const std::vector<CInstance*>& pending, int32_t objectIndex) {
    for (CInstance* instance : pending) {
        if (instance->object_index == objectIndex) Gather(instance);
    }
}
}  // namespace

int32_t VM_CollectObjectInstances(WithIterator& it, CInstance*& self, CInstance*& other, int32_t objectIndex) {
    const CObject* object = Object_FindByIndex(objectIndex);
    if (!object) return 0;
    ClearGathered();
    for (CInstance* instance : object->m_descendants) Gather(instance);
    GatherPending(ObjectChangeList(), objectIndex);
    GatherPending(ActivationChangeList(), objectIndex);
    // Read before VM_WithListToArray, whose pops bring the shared count down to 0.
    const int32_t count = g_gathered.count;
    if (count == 0) return 0;
    auto** array = static_cast<CInstance**>(MM_Alloc(uint32_t(size_t(count) * sizeof(CInstance*)), true));
    CInstance* last = VM_WithListToArray(array, it);
    other = self;
    self = last;
    return count;
}

CInstance* VM_WithListToArray(CInstance** array, WithIterator& it) {
    const int32_t count = g_gathered.count;
    array[0] = nullptr;
    CInstance* last = nullptr;
    // With a, b and c gathered, the array becomes {null, a, b}, c is returned and the cursor is
    // array + 3, one past b.
    for (int32_t k = 1; k <= count; ++k) {
        CInstance* instance = PopGathered();
        if (k < count) array[k] = instance;
        last = instance;
    }
    it.targets = array;
    it.cursor = array + (count > 0 ? count : 1);
    return last;
}
