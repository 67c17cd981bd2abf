/*
 * Gathers the instances a with-block runs for and hands them out one by one. Begin saves the
 * caller's self and other, turns the target number into the first self plus an array of the
 * remaining targets, and leaves the cursor just past the last of them. Next walks the cursor down
 * until it meets the null at index 0. End frees the array and puts the saved pair back, so a Begin
 * is paired with one End.
 */
#include "instance/Code_With.h"

#include "core/MemoryManager.h"
#include "instance/Instance_Lookup.h"
#include "instance/VM_Collect.h"

namespace {
constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetAll = -3;
constexpr int32_t kTargetNoone = -4;
constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kTargetBuiltin = -6;  // the same as self here
constexpr int32_t kTargetLocal = -7;
constexpr int32_t kLastObjectIndex = 99999;
constexpr int32_t kFirstInstanceId = 100000;

// An array of `count` slots, all null: the first stays null as the end marker.
CInstance** NewTargets(int32_t count) {
    return static_cast<CInstance**>(MM_Alloc(uint32_t(size_t(count) * sizeof(CInstance*)), true));
}

// One target, already in self: the array holds only the end marker.
int32_t StartSingle(WithIterator& it) {
    it.targets = NewTargets(1);
    // Next steps from here straight onto the null and returns false, so the block runs once.
    it.cursor = it.targets + 1;
    return 1;
}

// The room's live instances in list order; the last one runs first.
int32_t BeginAll(WithIterator& it, CInstance*& self, CInstance*& other) {
    int32_t count = 0;
    for (CInstance* i = Room_ActiveInstances().head; i; i = i->m_pNext) count += WithIterator_IsLiveTarget(i) ? 1 : 0;
    if (count == 0) return 0;
    it.targets = NewTargets(count);
    CInstance** slot = it.targets + 1;
    CInstance* last = nullptr;
    for (CInstance* i = Room_ActiveInstances().head; i; i = i->m_pNext) {
        if (!WithIterator_IsLiveTarget(i)) continue;
        // An instance is stored only when a later live one turns up, which keeps the final one out
        // of the array for self. With A, B and C the slots hold null, A, B, the cursor starts at
        // targets + 3, and Next yields B, then A.
        if (last) *slot++ = last;
        last = i;
    }
    it.cursor = it.targets + count;
    // The old self has to reach other before the next line overwrites it.
    other = self;
    self = last;
    return count;
}
}  // namespace

bool WithIterator_IsLiveTarget(const CInstance* instance) {
    return instance && !instance->marked && !instance->deactivated;
}

int32_t WithIterator::Begin(CInstance*& self, CInstance*& other, int32_t target) {
    savedSelf = self;
    savedOther = other;
    // Targets without an instance leave both pointers null, which Next reads as finished.
    targets = cursor = nullptr;
    switch (target) {
        case kTargetSelf:
        case kTargetBuiltin:
            other = savedSelf;
            return StartSingle(*this);
        case kTargetOther:
            self = savedOther;
            other = savedSelf;
            return StartSingle(*this);
        case kTargetAll:
            return BeginAll(*this, self, other);
        case kTargetNoone:
        case kTargetGlobal:
        case kTargetLocal:
            return -1;
        default:
            break;
    }
    if (target >= 0 && target <= kLastObjectIndex) return VM_CollectObjectInstances(*this, self, other, target);
    if (target >= kFirstInstanceId) {
        CInstance* instance = Instance_FindById(target);
        if (!WithIterator_IsLiveTarget(instance)) return 0;
        other = savedSelf;
        self = instance;
        return StartSingle(*this);
    }
    return 0;
}

bool WithIterator::Next(CInstance*& self) {
    // Once the cursor is on the end marker it stays there.
    if (!targets || cursor == targets) return false;
    --cursor;
    if (!*cursor) return false;
    self = *cursor;
    return true;
}

void WithIterator::End(CInstance*& self, CInstance*& other) {
    MemoryManager_Free(targets);
    targets = cursor = nullptr;
    self = savedSelf;
    other = savedOther;
}
