#include "os/OS_Memory.h"

#include <malloc.h>
#include <string.h>

namespace {
// Blocks up to this size come from the heap rather than from mappings of their own (32 MiB is the
// most the C library takes): a mapping is handed back on free, and each use of a new one faults
// in every page it touches.
constexpr int kMapThreshold = 32 << 20;
// Free memory at the heap's top that stays with the process: what a game lets go of between
// rooms it will most likely take again.
constexpr int kTrimThreshold = 256 << 20;
}  // namespace

void OS_Memory_Configure() {
    // Each call fails only on an out-of-range value; the allocator then keeps its own setting.
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

void OS_WipeText(std::string& text) {
    if (!text.empty()) explicit_bzero(text.data(), text.size());
    text.clear();
}
