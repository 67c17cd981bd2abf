/*
 * Passes block handling on to the memory manager, so a block allocated here can go back through
 * either of the two freeing calls. The text copies all end in the one routine that takes a length.
 * The remaining helpers keep no state of their own.
 */
#include "core/Code_Memory.h"

#include <cstring>

#include "core/MemoryManager.h"
#include "core/Object_Base.h"

char* Code_CopyText(const char* text, size_t length) {
    auto* copy = static_cast<char*>(MM_Alloc(uint32_t(length + 1), false));
    // Copies exactly `length` bytes without looking for a zero, so the source must hold that many.
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* Code_CopyText(const char* text) { return text ? Code_CopyText(text, std::strlen(text)) : nullptr; }

char* VM_StringCopy(const char* text) {
    if (!text) return nullptr;
    CallStack_Push("string copy");
    char* copy = Code_CopyText(text);
    CallStack_Pop();
    return copy;
}

void* Code_Main_Alloc(uint32_t size) { return MM_Alloc(size, false); }
void* Code_Main_Realloc(void* block, uint32_t size) { return MM_Realloc(block, size); }
void Code_Main_Free(void* block) { MemoryManager_Free(block); }
void VM_Free(void* block) { MemoryManager_Free(block); }

size_t String_BoundedLength(const char* text, size_t n) { return strnlen(text, n); }

int32_t VM_OperandSize(int32_t dataType) {
    // Only the low four bits count: 0x52 gives 2, hence 4 bytes.
    switch (dataType & 15) {
        case 0:
        case 3:
            return 8;
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
            return 4;
        default:
            return 0;
    }
}

QxObjectBase* VM_NewScopeObject(int32_t slotCount) { return QxObjectBase_Create(slotCount, VALUE_UNSET, true); }
