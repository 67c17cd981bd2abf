// Whole-file reads and writes. Reads take one regular file whole; writes go to a private
// temporary name in the target folder first and are renamed into place.
#include "data/LoadSave_Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "core/MemoryManager.h"
#include "data/Buffer_Types.h"
#include "data/File_Directory.h"
#include "data/LoadSave_Paths.h"

namespace {
// Opens a regular file for reading and gives its size; -1 for anything else.
int OpenRegular(const char* path, int64_t& size) {
    if (!path || !*path) return -1;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

// Reads up to `size` bytes; a file that shrank meanwhile leaves the rest zero.
bool ReadFully(int fd, uint8_t* block, int64_t size) {
    for (int64_t done = 0; done < size;) {
        ssize_t got = read(fd, block + done, size_t(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        done += got;
    }
    return true;
}

bool WriteFully(int fd, const uint8_t* bytes, int64_t size) {
    for (int64_t done = 0; done < size;) {
        ssize_t put = write(fd, bytes + done, size_t(size - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += put;
    }
    return true;
}

// The entry of `directory` equal to `name` ignoring ASCII case; the first in byte order when
// several match, so the choice does not depend on the directory's order.
std::string FindEntryNoCase(const std::string& directory, const std::string& name) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0 && (best.empty() || best > entry->d_name)) {
            best = entry->d_name;
        }
    }
    closedir(dir);
    return best;
}

// The mapped path with each missing part below the root replaced by a case-insensitive match;
// empty when a part has none. The root itself is taken as it is.
std::string ResolveNoCase(const LoadSaveMapping& mapping) {
    if (mapping.rest.empty()) return {};
    std::string current = mapping.root;
    for (size_t start = 0; start < mapping.rest.size();) {
        size_t end = std::min(mapping.rest.find('/', start), mapping.rest.size());
        std::string part = mapping.rest.substr(start, end - start);
        struct stat st{};
        if (lstat((current + part).c_str(), &st) != 0) {
            part = FindEntryNoCase(current, part);
            if (part.empty()) return {};
        }
        current += part;
        if (end < mapping.rest.size()) current += '/';
        start = end + 1;
    }
    return current;
}

uint8_t* ReadMapped(const std::optional<LoadSaveMapping>& mapping, int32_t* outSize) {
    if (!mapping) return nullptr;
    if (uint8_t* data = LoadSave_ReadWholeFile(mapping->Path().c_str(), outSize)) return data;
    std::string other = ResolveNoCase(*mapping);
    return other.empty() ? nullptr : LoadSave_ReadWholeFile(other.c_str(), outSize);
}

bool ExistsMapped(const std::optional<LoadSaveMapping>& mapping) {
    if (!mapping) return false;
    if (LoadSave_FileExists(mapping->Path().c_str())) return true;
    std::string other = ResolveNoCase(*mapping);
    return !other.empty() && LoadSave_FileExists(other.c_str());
}

// Writes a new file beside `path` and renames it over `path`.
bool WriteReplacing(const std::string& path, const uint8_t* bytes, int64_t size, mode_t mode) {
    static uint32_t s_serial = 0;
    std::string folder = path.substr(0, path.rfind('/') + 1);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temp = folder + ".qxsave-" + std::to_string(getpid()) + "-" + std::to_string(s_serial++);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteFully(fd, bytes, size);
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}
}  // namespace

uint8_t* LoadSave_ReadWholeFile(const char* path, int32_t* outSize) {
    int64_t size = 0;
    int fd = OpenRegular(path, size);
    if (fd < 0) return nullptr;
    uint8_t* block = nullptr;
    if (size <= BUFFER_MAX_SIZE) {
        block = static_cast<uint8_t*>(MM_Alloc(uint32_t(size > 0 ? size : 1), true));
        if (!ReadFully(fd, block, size)) {
            MemoryManager_Free(block);
            block = nullptr;
        }
    }
    close(fd);
    if (block && outSize) *outSize = int32_t(size);
    return block;
}

bool LoadSave_FileExists(const char* path) {
    int64_t size = 0;
    int fd = OpenRegular(path, size);
    if (fd < 0) return false;
    close(fd);
    return true;
}

uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* outSize) {
    return ReadMapped(LoadSave_MapBundle(name), outSize);
}

uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* outSize) { return ReadMapped(LoadSave_MapSave(name), outSize); }

bool LoadSave_BundleFileExists(const char* name) { return ExistsMapped(LoadSave_MapBundle(name)); }

bool LoadSave_SaveFileExists(const char* name) { return ExistsMapped(LoadSave_MapSave(name)); }

bool LoadSave_WriteFile(const char* name, const void* data, int32_t size, LoadSaveFileAccess access) {
    if (size < 0 || (size > 0 && !data)) return false;
    std::optional<LoadSaveMapping> mapping = LoadSave_MapSave(name);
    if (!mapping) return false;
    std::string path = mapping->Path();
    File_CreateDirectoryForPath(path.c_str());
    return WriteReplacing(path, static_cast<const uint8_t*>(data), size,
                          access == eFileAccess_Private ? 0600 : 0644);
}

bool LoadSave_DeleteFile(const char* name) {
    std::optional<LoadSaveMapping> mapping = LoadSave_MapSave(name);
    return mapping && unlink(mapping->Path().c_str()) == 0;
}

FILE* LoadSave_OpenFile(const char* path, const char* mode) {
    return (path && *path && mode) ? std::fopen(path, mode) : nullptr;
}
