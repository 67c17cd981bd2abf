// Removing a folder below a trusted root, walked one part at a time.
#include "data/File_Directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "data/File_Names.h"
#include "os/OS_Files.h"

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
