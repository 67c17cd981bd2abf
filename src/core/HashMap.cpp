/*
 * Pairs calloc with free for map slots; an oversized count skips the allocation and takes the same
 * fatal path as a failed one.
 */
#include "core/HashMap.h"

#include <cstdlib>

#include "core/Console.h"
#include "os/OS_Exit.h"

void* HashMap_AllocSlots(uint64_t count, size_t slotSize) {
    void* slots = count <= kHashMap_MaxCapacity ? std::calloc(count, slotSize) : nullptr;
    if (!slots) {
        out_printf("Out of Memory allocating %lld bytes\n", (long long)(count * slotSize));
        OS_Exit(-1);
    }
    return slots;
}

void HashMap_FreeSlots(void* slots) { std::free(slots); }
