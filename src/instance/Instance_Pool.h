// Where instances live. Every CInstance is a block of one size cut from slabs of consecutive
// blocks, so that instances made one after another lie one after another in memory: the frame's
// walks, which go through them in creation order when depths are equal, then read memory in an
// even stride that the processor fetches ahead on its own. Taking a block is popping a free list,
// where the general heap's aligned allocation searches its bins, which costs microseconds once the
// heap is fragmented.
//
// Blocks given back are reused first (the most recent first); slabs stay until the pool is
// released with no instance alive. Under AddressSanitizer free blocks are poisoned, so a use after
// delete is still caught. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// A block of `size` bytes (at most the block size), aligned to 64; throws std::bad_alloc when no
// slab can be had.
void* InstancePool_Take(size_t size);
void InstancePool_Give(void* block);
// Blocks taken and not given back.
int64_t InstancePool_LiveCount();
// Frees the slabs when no block is taken; otherwise keeps them (an instance still alive owns its
// block). Answers whether it freed them.
bool InstancePool_Release();
