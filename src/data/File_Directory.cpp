// Directory helpers over stat and mkdir.
#include "data/File_Directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {
std::string WithSlashes(const char* path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool IsDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

bool File_Exists(const char* path) {
    struct stat st{};
    return path && *path && stat(WithSlashes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool File_DirectoryExists(const char* path) { return path && *path && IsDirectory(WithSlashes(path)); }

bool File_CreateDirectoryForPath(const char* path) {
    if (!path) return false;
    std::string text = WithSlashes(path);
    size_t slash = text.rfind('/');
    if (slash == std::string::npos) return false;
    return slash == 0 || File_CreateDirectoryTree(text.substr(0, slash).c_str());
}

bool File_CreateDirectoryTree(const char* path) {
    if (!path || !*path) return false;
    std::string dir = WithSlashes(path);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (IsDirectory(dir)) return true;
    // Each missing level from the top down; a level that exists is passed over.
    for (size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
        std::string level = dir.substr(0, end);
        if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (end == std::string::npos) break;
    }
    return IsDirectory(dir);
}
