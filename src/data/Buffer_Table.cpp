// The buffer table: an array of buffer pointers from the memory manager.
#include "data/Buffer_Table.h"

#include "core/MemoryManager.h"

namespace {
struct BufferTable {
    IBuffer** entries = nullptr;
    int32_t capacity = 0;
};

BufferTable& Table() {
    static BufferTable table;
    return table;
}

IBuffer* Make(int32_t size, int32_t type, int32_t alignment) {
    if (type == buffer_fast) return new Buffer_Fast(size, alignment);
    return new Buffer_Standard(size, type, alignment);
}
}  // namespace

// Finding an entry does not reserve it: until the caller stores a pointer there, the next call
// returns the same index.
int32_t Buffer_FindFreeSlot() {
    BufferTable& t = Table();
    for (int32_t i = 0; i < t.capacity; ++i) {
        if (!t.entries[i]) return i;
    }
    int32_t first = t.capacity;
    int32_t grown = t.capacity == 0 ? 32 : t.capacity * 2;
    MemoryManager_ReallocInPlace(reinterpret_cast<void**>(&t.entries), uint32_t(grown) * sizeof(IBuffer*), __FILE__,
                                 __LINE__);
    // The new tail must be nulled, since any non-null entry counts as a live buffer. When 32
    // entries are full, the table grows to 64, entries 32 to 63 are cleared and 32 is returned.
    for (int32_t i = first; i < grown; ++i) t.entries[i] = nullptr;
    t.capacity = grown;
    return first;
}

IBuffer* Buffer_Get(int32_t index) {
    const BufferTable& t = Table();
    return (index >= 0 && index < t.capacity) ? t.entries[index] : nullptr;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment) {
    int32_t index = Buffer_FindFreeSlot();
    // The slot search comes first because it may move the entries array; the table is then read
    // afresh for the store.
    if (type >= buffer_fixed && type <= buffer_vbuffer) Table().entries[index] = Make(size, type, alignment);
    return index;
}

int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool owns) {
    int32_t index = Buffer_FindFreeSlot();
    Table().entries[index] = new Buffer_Standard(memory, size, buffer_fixed, 1, owns);
    return index;
}

void Buffer_Free(int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return;
    delete buffer;
    // Without this, Buffer_Get would keep returning the deleted buffer and the entry would never
    // be reused.
    Table().entries[index] = nullptr;
}

void Buffer_Reset() {
    BufferTable& t = Table();
    for (int32_t i = 0; i < t.capacity; ++i) delete t.entries[i];
    MemoryManager_Free(t.entries);
    // Back to null and capacity 0, so the next creation allocates a fresh table of 32.
    t = BufferTable();
}
