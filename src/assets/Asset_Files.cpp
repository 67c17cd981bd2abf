/*
 * Copies a file's bytes into the caller's vector and frees the loader's buffer; on failure the
 * vector keeps what it held.
 */
#include "assets/Asset_Files.h"

#include "core/MemoryManager.h"
#include "data/LoadSave_Files.h"

bool Asset_ReadFile(const char* name, std::vector<uint8_t>& bytes) {
    if (!name) return false;
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadSaveFile(name, &size);
    if (!data) data = LoadSave_ReadBundleFile(name, &size);
    if (!data) return false;
    bytes.assign(data, data + size);
    MemoryManager_Free(data);
    return true;
}
