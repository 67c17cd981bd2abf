// Whole-file reads and writes. Reads take one regular file whole; writes go to a private
// temporary name in the target folder first, are synced and renamed into place.
#include "data/LoadSave_Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/MemoryManager.h"
#include "data/Buffer_Types.h"
#include "data/LoadSave_Paths.h"

namespace {
// Reads up to `size` bytes; a file that shrank meanwhile leaves the rest zero.
bool ReadFully(int fd, uint8_t* block, int64_t size) {
    // One read may deliver less than asked, so the loop continues at block + done: for 10 bytes, a
    // first read of 6 leaves 4 to fetch at offset 6.
    for (int64_t done = 0; done < size;) {
        ssize_t got = read(fd, block + done, size_t(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        // End of file before `size` still counts as success: the caller's zero-filled block
        // supplies the tail, and the reported size stays the one fstat gave.
        if (got == 0) break;
        done += got;
    }
    return true;
}

OS_Fd OpenMapped(const std::optional<LoadSaveMapping>& mapping) {
    // Without `create`, a lookup for reading makes no folders.
    std::optional<OS_PathAt> place = mapping ? LoadSave_Resolve(*mapping, false) : std::nullopt;
    return place ? OS_OpenRegularAt(*place) : OS_Fd();
}
}  // namespace

uint8_t* LoadSave_ReadOpenFile(const OS_Fd& fd, int32_t* outSize) {
    struct stat st{};
    // The upper bound keeps the later casts to uint32_t and int32_t lossless.
    if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || st.st_size > BUFFER_MAX_SIZE) return nullptr;
    const int64_t size = st.st_size;
    // An empty file still gets one byte, so a null result means failure and not emptiness.
    auto* block = static_cast<uint8_t*>(MM_Alloc(uint32_t(size > 0 ? size : 1), true));
    if (!ReadFully(fd.Get(), block, size)) {
        MemoryManager_Free(block);
        return nullptr;
    }
    // Stored on success only; after a null result the caller's variable is unchanged.
    if (outSize) *outSize = int32_t(size);
    return block;
}

uint8_t* LoadSave_ReadWholeFile(const char* path, int32_t* outSize) {
    // The temporary descriptor lives until the full expression ends, so it stays open throughout
    // the read.
    return LoadSave_ReadOpenFile(OS_OpenRegular(path), outSize);
}

bool LoadSave_FileExists(const char* path) { return OS_OpenRegular(path).Valid(); }

OS_Fd LoadSave_OpenBundleFile(const char* name) { return OpenMapped(LoadSave_MapBundle(name)); }

OS_Fd LoadSave_OpenSaveFile(const char* name) { return OpenMapped(LoadSave_MapSave(name)); }

uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* outSize) {
    return LoadSave_ReadOpenFile(LoadSave_OpenBundleFile(name), outSize);
}

uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* outSize) {
    return LoadSave_ReadOpenFile(LoadSave_OpenSaveFile(name), outSize);
}

bool LoadSave_BundleFileExists(const char* name) { return LoadSave_OpenBundleFile(name).Valid(); }

bool LoadSave_SaveFileExists(const char* name) { return LoadSave_OpenSaveFile(name).Valid(); }

std::optional<OS_PathAt> LoadSave_ResolveSave(const char* name, bool create) {
    std::optional<LoadSaveMapping> mapping = LoadSave_MapSave(name);
    return mapping ? LoadSave_Resolve(*mapping, create) : std::nullopt;
}

mode_t LoadSave_FileMode(LoadSaveFileAccess access) { return access == eFileAccess_Private ? 0600 : 0644; }

bool LoadSave_WriteFile(const char* name, const void* data, int32_t size, LoadSaveFileAccess access) {
    // A negative size would turn into a huge size_t below. Null data is accepted with size 0,
    // which writes an empty file.
    if (size < 0 || (size > 0 && !data)) return false;
    std::optional<OS_PathAt> place = LoadSave_ResolveSave(name, true);
    if (!place) return false;
    OS_PendingFile file(*place, LoadSave_FileMode(access));
    // Commit runs only after a complete Write, so a failed write never replaces the old file.
    return file.Write(data, size_t(size)) && file.Commit();
}

bool LoadSave_DeleteFile(const char* name) {
    std::optional<OS_PathAt> place = LoadSave_ResolveSave(name, false);
    // Flag 0 makes unlinkat refuse folders; the name is looked up relative to the folder already
    // opened.
    return place && unlinkat(place->folder.Get(), place->name.c_str(), 0) == 0;
}

FILE* LoadSave_OpenFile(const char* path, const char* mode) {
    return (path && *path && mode) ? std::fopen(path, mode) : nullptr;
}
