// The allocator that every runtime object (strings, arrays, value payloads, ds structures,
// instances, buffers) comes from. Ordinary C++ containers may use the system allocator.
#pragma once
#include <cstdint>

void* MemoryManager_Alloc(uint32_t size, const char* file, int32_t line, bool clear);
void MemoryManager_Free(void* p);
void* MemoryManager_Realloc(void* p, uint32_t size, const char* file, int32_t line);
void* MemoryManager_ReallocInPlace(void** pp, uint32_t size, const char* file, int32_t line);
bool MemoryManager_IsAllocated(const void* p);
void MemoryManager_PrintTotal();

#define MM_Alloc(size, clear) MemoryManager_Alloc((size), __FILE__, __LINE__, (clear))
#define MM_Realloc(p, size) MemoryManager_Realloc((p), (size), __FILE__, __LINE__)
