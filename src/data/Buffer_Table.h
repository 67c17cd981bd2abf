// The table through which scripts and other subsystems reach buffers by index. Indices are never
// renumbered; a deleted buffer leaves its entry empty for the next buffer. Main thread only.
#pragma once
#include <cstdint>

#include "data/Buffer_Core.h"

// The first empty entry, growing the table (to 32 entries, then doubling) when none is free.
int32_t Buffer_FindFreeSlot();
// The buffer at an index; null for an index outside the table or an empty entry.
IBuffer* Buffer_Get(int32_t index);
// Takes a free entry and puts a new buffer there: a Buffer_Fast for buffer_fast, else a
// Buffer_Standard. For a type outside 0..4 the entry stays empty and its index is still
// returned; the caller reports the unknown type.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
// A buffer_fixed buffer with alignment 1 over existing memory (no copy), owning it when asked.
int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool owns);
// Deletes the buffer at an index and empties the entry; nothing for an invalid index.
void Buffer_Free(int32_t index);
// Deletes every buffer and the table.
void Buffer_Reset();
