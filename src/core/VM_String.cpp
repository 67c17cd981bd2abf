/*
 * Joins two C strings into one memory-manager block, measured first so that a single allocation
 * suffices.
 */
#include "core/VM_String.h"

#include <cstring>

#include "core/MemoryManager.h"

char* VM_StringConcat(const char* a, const char* b) {
    if (!a && !b) return nullptr;
    size_t lengthA = a ? std::strlen(a) : 0;
    size_t lengthB = b ? std::strlen(b) : 0;
    auto* joined = static_cast<char*>(MM_Alloc(uint32_t(lengthA + lengthB + 1), false));
    // A missing operand has length 0, so memcpy is never handed its null pointer.
    if (lengthA) std::memcpy(joined, a, lengthA);
    if (lengthB) std::memcpy(joined + lengthA, b, lengthB);
    joined[lengthA + lengthB] = '\0';
    return joined;
}
