// Temporary system-allocator implementation; the pooled manager replaces this file.
#include "core/MemoryManager.h"

#include <cstdlib>
#include <cstring>

namespace {
struct Header {
    uint64_t size;
    uint64_t marker;
};
constexpr uint64_t kMarker = 0xDEADC0DEBAADB00Bull;
Header* HeaderOf(const void* p) { return (Header*)((char*)p - sizeof(Header)); }
}  // namespace

void* MemoryManager_Alloc(uint32_t size, const char*, int32_t, bool clear) {
    if (size == 0) return nullptr;
    auto* h = (Header*)(clear ? std::calloc(1, sizeof(Header) + size) : std::malloc(sizeof(Header) + size));
    if (!h) std::abort();
    h->size = size;
    h->marker = kMarker;
    return h + 1;
}

void MemoryManager_Free(void* p) {
    if (p) std::free(HeaderOf(p));
}

void* MemoryManager_Realloc(void* p, uint32_t size, const char* file, int32_t line) {
    if (!p) return MemoryManager_Alloc(size, file, line, true);
    uint32_t old = uint32_t(HeaderOf(p)->size);
    void* n = MemoryManager_Alloc(size, file, line, true);
    if (n) std::memcpy(n, p, old < size ? old : size);
    MemoryManager_Free(p);
    return n;
}

void* MemoryManager_ReallocInPlace(void** pp, uint32_t size, const char* file, int32_t line) {
    *pp = MemoryManager_Realloc(*pp, size, file, line);
    return *pp;
}

bool MemoryManager_IsAllocated(const void* p) { return p && HeaderOf(p)->marker == kMarker; }

void MemoryManager_PrintTotal() {}
