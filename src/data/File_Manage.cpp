#include "data/File_Manage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "data/File_Directory.h"
#include "data/File_Names.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {
// Moves a file without replacing an existing target. Kernels or file systems without the
// no-replace rename fall back to a hard link, which refuses an existing target just as well.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

std::string File_FoundPath(const char* name) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_MakeSavePath(name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_MakeBundlePath(name);
    return {};
}

uint8_t* File_ReadFound(const char* name, int32_t* size) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, size);
    if (LoadSave_BundleFileExists(name)) return LoadSave_ReadBundleFile(name, size);
    return nullptr;
}

bool File_NameExists(const char* name) { return LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name); }

bool File_NameDelete(const char* name) { return LoadSave_SaveFileExists(name) && LoadSave_DeleteFile(name); }

bool File_NameRename(const char* oldName, const char* newName) {
    if (!LoadSave_SaveFileExists(oldName)) return false;
    std::string from = LoadSave_MakeSavePath(oldName);
    std::string to = LoadSave_MakeSavePath(newName);
    return !from.empty() && !to.empty() && RenameNoReplace(from, to);
}

int32_t File_NameCopy(const char* source, const char* destination) {
    int32_t size = 0;
    uint8_t* bytes = File_ReadFound(source, &size);
    if (!bytes) {
        dbg_printf("Unable to open source file %s\n", source ? source : "");
        return -1;
    }
    bool written = LoadSave_WriteFile(destination, bytes, size);
    MemoryManager_Free(bytes);
    if (!written) {
        dbg_printf("Unable to open destination file %s\n", destination ? destination : "");
        return -1;
    }
    return 0;
}

bool File_NameDirectoryExists(const char* name) {
    if (!name || !*name) return false;
    std::optional<LoadSaveMapping> save = LoadSave_MapSave(name);
    if (save && File_DirectoryExists(save->Path().c_str())) return true;
    std::optional<LoadSaveMapping> bundle = LoadSave_MapBundle(name);
    return bundle && File_DirectoryExists(bundle->Path().c_str());
}

bool File_NameDirectoryCreate(const char* name) {
    std::string path = LoadSave_MakeSavePath(name);
    return !path.empty() && File_CreateDirectoryTree(path.c_str());
}

bool File_NameDirectoryDestroy(const char* name) {
    std::optional<LoadSaveMapping> save = LoadSave_MapSave(name);
    return save && File_DeleteDirectoryTree(save->root, save->rest);
}

int32_t File_PathAttributes(const char* path) {
    struct stat st{};
    if (!path || !*path || lstat(path, &st) != 0) return 0;
    int32_t bits = 0;
    if ((st.st_mode & S_IWUSR) == 0) bits |= 1;
    if (File_GetName(path).starts_with('.')) bits |= 2;
    if (S_ISDIR(st.st_mode)) {
        bits |= 16;
    } else if (S_ISREG(st.st_mode)) {
        bits |= 32;
    } else {
        bits |= 4;
    }
    return bits & 0x37;
}

int32_t File_NameAttributes(const char* name) { return File_PathAttributes(File_FoundPath(name).c_str()); }
