// Directory helpers over stat and mkdir.
#include "data/File_Directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "os/OS_Files.h"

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

bool File_DeleteDirectoryTree(const std::string& root, const std::string& rest) {
    if (root.empty() || rest.empty()) return false;
    std::string path = root;
    std::string clean = WithSlashes(rest.c_str());
    // Each part is checked with lstat before the next is entered, so no link on the way is
    // followed out of the root.
    for (size_t start = 0; start < clean.size();) {
        size_t end = std::min(clean.find('/', start), clean.size());
        std::string part = clean.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        if (path.back() != '/') path += '/';
        path += part;
        struct stat st{};
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    if (path.size() <= root.size()) return false;
    return OS_RemoveTree(path);
}

std::string File_GetCurrentDirectory() {
    std::string buffer(4096, '\0');
    if (!getcwd(buffer.data(), buffer.size())) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}
