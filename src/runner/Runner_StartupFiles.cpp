#include "runner/Runner_StartupFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// A name is a flat path only when none of its parts is empty, "." or "..".
bool SplitFlatName(const std::string& name, std::vector<std::string>& parts) {
    size_t start = 0;
    for (;;) {
        const size_t at = name.find('@', start);
        const std::string part = name.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (part.empty() || part == "." || part == "..") return false;
        parts.push_back(part);
        if (at == std::string::npos) return parts.size() > 1;
        start = at + 1;
    }
}

// Opens (making when missing) the folder `part` inside `parent`, refusing anything that is not a
// real folder. -1 on failure.
int OpenFolder(int parent, const std::string& part) {
    if (mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    return openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Moves without replacing: renameat2 where the file system has it, else a hard link and unlink
// (a link never replaces either).
bool MoveNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) return false;
    return unlinkat(fromFolder, from.c_str(), 0) == 0;
}

bool Movable(int folder, const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    struct stat info {};
    // A file without its owner's write bit is read-only, whoever runs the program.
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & S_IWUSR) != 0;
}

bool Unflatten(int root, const std::string& name) {
    std::vector<std::string> parts;
    if (!Movable(root, name) || !SplitFlatName(name, parts)) return false;
    int folder = dup(root);
    for (size_t i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
        const int next = OpenFolder(folder, parts[i]);
        close(folder);
        folder = next;
    }
    if (folder < 0) return false;
    const bool moved = MoveNoReplace(root, name, folder, parts.back());
    close(folder);
    return moved;
}

}  // namespace

int Runner_UnflattenAtNames(const std::string& folder) {
    const int root = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return 0;
    std::vector<std::string> names;
    const int listing = dup(root);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (dir) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.find('@') != std::string::npos) names.push_back(name);
        }
        closedir(dir);
    } else if (listing >= 0) {
        close(listing);
    }
    int moved = 0;
    for (const std::string& name : names) moved += Unflatten(root, name) ? 1 : 0;
    close(root);
    return moved;
}
