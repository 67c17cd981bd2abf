// Buffers saved to and loaded from files through the file layer.
#include <cstring>

#include "core/MemoryManager.h"
#include "data/Buffer_Core.h"
#include "data/LoadSave_Files.h"

// CopyRange hands over a block that Save must release, so the free runs whether or not the write
// succeeded.
bool IBuffer::Save(const char* name, int32_t offset, int32_t size) {
    int32_t length = 0;
    uint8_t* bytes = CopyRange(offset, size, &length);
    bool written = LoadSave_WriteFile(name, bytes, length);
    MemoryManager_Free(bytes);
    return written;
}

bool IBuffer::Load(const char* name, int32_t srcOffset, int32_t size, int32_t dstOffset) {
    // The comparison is case-sensitive and looks only at the start of the name.
    if (!name || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0) return false;
    int32_t length = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(name, &length);
    // A saved file hides a bundled one of the same name.
    if (!bytes) bytes = LoadSave_ReadBundleFile(name, &length);
    if (!bytes) return false;
    LoadFromMemory(bytes, length, srcOffset, size, dstOffset);
    MemoryManager_Free(bytes);
    return true;
}
