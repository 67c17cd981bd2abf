/*
 * Answers questions about files by name and changes them. A name can stand for a copy in the save
 * area and another in the bundle; lookups that need one copy ask the save area first, so a saved
 * copy hides the bundled one. Changes go through the save mapping alone. No state is kept between
 * calls: each call maps its names afresh.
 */
#include "data/File_Manage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "data/File_Directory.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {
// The place that reads find: the save area's copy when it has one, else the bundle's.
std::optional<OS_PathAt> FoundPlace(const char* name) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_ResolveSave(name, false);
    std::optional<LoadSaveMapping> bundle = LoadSave_MapBundle(name);
    if (bundle && LoadSave_BundleFileExists(name)) return LoadSave_Resolve(*bundle, false);
    return std::nullopt;
}

bool FolderThere(const std::optional<LoadSaveMapping>& mapping) {
    return mapping && LoadSave_OpenFolder(*mapping, false).Valid();
}
}  // namespace

std::string File_FoundPath(const char* name) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_MakeSavePath(name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_MakeBundlePath(name);
    return {};
}

OS_Fd File_OpenFound(const char* name) {
    // Opening is itself the test here, so nothing can change between a check and the open.
    OS_Fd fd = LoadSave_OpenSaveFile(name);
    return fd.Valid() ? std::move(fd) : LoadSave_OpenBundleFile(name);
}

uint8_t* File_ReadFound(const char* name, int32_t* size) { return LoadSave_ReadOpenFile(File_OpenFound(name), size); }

bool File_NameExists(const char* name) { return LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name); }

// A name that exists in the bundle alone gives false here, although File_NameExists gives true for
// it.
bool File_NameDelete(const char* name) { return LoadSave_SaveFileExists(name) && LoadSave_DeleteFile(name); }

bool File_NameRename(const char* oldName, const char* newName) {
    if (!LoadSave_SaveFileExists(oldName)) return false;
    std::optional<OS_PathAt> from = LoadSave_ResolveSave(oldName, false);
    std::optional<OS_PathAt> to = LoadSave_ResolveSave(newName, false);
    return from && to && OS_RenameNoReplaceAt(from->folder.Get(), from->name, to->folder.Get(), to->name);
}

int32_t File_NameCopy(const char* source, const char* destination) {
    int32_t size = 0;
    // The whole source is in memory before the destination is opened, so both names may mean the
    // same file.
    uint8_t* bytes = File_ReadFound(source, &size);
    if (!bytes) {
        dbg_printf("Unable to open source file %s\n", source ? source : "");
        return -1;
    }
    bool written = LoadSave_WriteFile(destination, bytes, size);
    // Freed before the result is looked at, so both ways out release the block.
    MemoryManager_Free(bytes);
    if (!written) {
        dbg_printf("Unable to open destination file %s\n", destination ? destination : "");
        return -1;
    }
    return 0;
}

bool File_NameDirectoryExists(const char* name) {
    if (!name || !*name) return false;
    return FolderThere(LoadSave_MapSave(name)) || FolderThere(LoadSave_MapBundle(name));
}

bool File_NameDirectoryCreate(const char* name) {
    std::optional<LoadSaveMapping> save = LoadSave_MapSave(name);
    return save && LoadSave_OpenFolder(*save, true).Valid();
}

bool File_NameDirectoryDestroy(const char* name) {
    std::optional<LoadSaveMapping> save = LoadSave_MapSave(name);
    return save && File_DeleteDirectoryTree(save->root, save->rest);
}

int32_t File_AttributesAt(int folder, const std::string& name) {
    struct stat st{};
    if (name.empty() || fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    int32_t bits = 0;
    if ((st.st_mode & S_IWUSR) == 0) bits |= 1;
    if (name.starts_with('.')) bits |= 2;
    if (S_ISDIR(st.st_mode)) {
        bits |= 16;
    } else if (S_ISREG(st.st_mode)) {
        bits |= 32;
    } else {
        // Because links are not followed, a symbolic link lands here, even one that points to a
        // directory.
        bits |= 4;
    }
    // 0x37 is 1 + 2 + 4 + 16 + 32, the bits used above. A regular file ".cfg" without the owner's
    // write bit gives 1 + 2 + 32 = 35.
    return bits & 0x37;
}

int32_t File_NameAttributes(const char* name) {
    std::optional<OS_PathAt> place = FoundPlace(name);
    // `place` has to outlive the call, since it holds the folder that the descriptor belongs to.
    return place ? File_AttributesAt(place->folder.Get(), place->name) : 0;
}
