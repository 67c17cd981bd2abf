#include "runner/Runner_StartupFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "os/OS_Files.h"

namespace {

// A name is a flat path only when none of its parts is empty, "." or "..". The parts joined by
// '/' are the path below the folder.
bool FlatNamePath(const std::string& name, std::string& path) {
    size_t start = 0;
    for (int parts = 1;; ++parts) {
        const size_t at = name.find('@', start);
        const std::string part = name.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (part.empty() || part == "." || part == "..") return false;
        path += part;
        if (at == std::string::npos) return parts > 1;
        path += '/';
        start = at + 1;
    }
}

bool Movable(int folder, const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    struct stat info {};
    // A file without its owner's write bit is read-only, whoever runs the program.
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & S_IWUSR) != 0;
}

bool Unflatten(int root, const std::string& name) {
    std::string path;
    if (!Movable(root, name) || !FlatNamePath(name, path)) return false;
    // The walk makes the folders and refuses any that exists as a link or as anything but a folder.
    std::optional<OS_PathAt> place = OS_WalkBelow(root, path, eWalk_MakeFolders);
    return place && OS_RenameNoReplaceAt(root, name, place->folder.Get(), place->name);
}

}  // namespace

int Runner_UnflattenAtNames(const std::string& folder) {
    const OS_Fd root = OS_OpenFolder(folder);
    if (!root.Valid()) return 0;
    int moved = 0;
    for (const std::string& name : OS_ListFolder(root.Get())) {
        if (name.find('@') != std::string::npos) moved += Unflatten(root.Get(), name) ? 1 : 0;
    }
    return moved;
}
