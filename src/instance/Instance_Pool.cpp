/*
 * Hands out instance memory from a free list first, then from the untouched rest of the newest
 * slab, and allocates another slab only when both are used up. A count of blocks in use decides
 * whether the slabs may be freed. Poisoning follows each block's state, so its order relative to
 * reads and writes of the block matters.
 */
#include "instance/Instance_Pool.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "instance/Instance_Core.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QX_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define QX_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define QX_POISON(block, size) ((void)(block), (void)(size))
#define QX_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace {

constexpr size_t kAlignment = 64;
// Rounded up to a multiple of 64 so that each block in a slab is aligned like the first: 500 bytes
// would become 512. It also makes the slab size a multiple of the alignment, as aligned_alloc
// expects.
constexpr size_t kBlockSize = (sizeof(CInstance) + kAlignment - 1) / kAlignment * kAlignment;
constexpr size_t kSlabBlocks = 256;  // 128 KB slabs for today's 512-byte instance

// The link is stored inside the free block itself, so the list needs no memory of its own.
struct FreeBlock {
    FreeBlock* next;
};

struct InstancePool {
    std::vector<void*> slabs;
    FreeBlock* free = nullptr;
    // The newest slab's blocks never taken yet, handed out in address order; a slab is not touched
    // before its blocks are.
    uint8_t* unused = nullptr;
    uint8_t* unusedEnd = nullptr;
    int64_t live = 0;
};

InstancePool g_pool;

void Push(void* block) {
    auto* entry = static_cast<FreeBlock*>(block);
    // Written before the block is poisoned; TakeBlock likewise unpoisons before it reads the link.
    entry->next = g_pool.free;
    g_pool.free = entry;
    QX_POISON(block, kBlockSize);
}

void Grow() {
    void* slab = std::aligned_alloc(kAlignment, kBlockSize * kSlabBlocks);
    if (!slab) throw std::bad_alloc();
    g_pool.slabs.push_back(slab);
    g_pool.unused = static_cast<uint8_t*>(slab);
    g_pool.unusedEnd = g_pool.unused + kBlockSize * kSlabBlocks;
    QX_POISON(slab, kBlockSize * kSlabBlocks);
}

void* TakeBlock() {
    if (FreeBlock* block = g_pool.free) {
        QX_UNPOISON(block, kBlockSize);
        g_pool.free = block->next;
        return block;
    }
    // Both pointers start null, so the very first take also lands here and allocates a slab.
    if (g_pool.unused == g_pool.unusedEnd) Grow();
    void* block = g_pool.unused;
    g_pool.unused += kBlockSize;
    QX_UNPOISON(block, kBlockSize);
    return block;
}

}  // namespace

void* InstancePool_Take(size_t size) {
    if (size > kBlockSize) throw std::bad_alloc();
    void* block = TakeBlock();
    ++g_pool.live;
    return block;
}

void InstancePool_Give(void* block) {
    if (!block) return;
    Push(block);
    --g_pool.live;
}

int64_t InstancePool_LiveCount() { return g_pool.live; }

bool InstancePool_Release() {
    if (g_pool.live != 0) return false;
    for (void* slab : g_pool.slabs) {
        QX_UNPOISON(slab, kBlockSize * kSlabBlocks);
        std::free(slab);
    }
    // Drops the free list and the unused range too, since both point into the slabs just freed.
    g_pool = InstancePool{};
    return true;
}
