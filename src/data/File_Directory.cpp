// Directory helpers over stat and mkdir.
#include "data/File_Directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "data/File_Names.h"
#include "os/OS_Files.h"

namespace {
bool IsDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

bool File_Exists(const char* path) {
    struct stat st{};
    return path && *path && stat(File_WithSlashes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool File_DirectoryExists(const char* path) { return path && *path && IsDirectory(File_WithSlashes(path)); }

bool File_CreateDirectoryForPath(const char* path) {
    if (!path) return false;
    std::string text = File_WithSlashes(path);
    size_t slash = text.rfind('/');
    if (slash == std::string::npos) return false;
    return slash == 0 || File_CreateDirectoryTree(text.substr(0, slash).c_str());
}

bool File_CreateDirectoryTree(const char* path) {
    if (!path || !*path) return false;
    std::string dir = File_WithSlashes(path);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return IsDirectory(dir) || OS_MakeFolderTree(dir, 0755);
}

bool File_DeleteDirectoryTree(const std::string& root, const std::string& rest) {
    if (root.empty()) return false;
    // The walk refuses ".." parts and links on the way; the last part must be a real folder.
    std::optional<OS_PathAt> place = OS_WalkBelow(root, File_WithSlashes(rest), eWalk_IgnoreCase);
    struct stat st{};
    if (!place || fstatat(place->folder.Get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode))
        return false;
    return OS_RemoveTreeAt(place->folder.Get(), place->name.c_str());
}
