// Linux folders: /proc/self/exe for the program, the XDG base directories for saves, mkdtemp for
// the temporary folder, and descriptor-relative removal so that a link swapped in while a tree is
// being removed cannot redirect the removal outside it.
#include "os/OS_Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "os/OS_Exit.h"

namespace {
struct FilesState {
    std::mutex lock;
    bool programDirRead = false;
    std::string programDir;
    std::string tempDir;
    pid_t tempOwner = 0;  // a forked child must not remove its parent's folder
    bool exitHooked = false;
};

FilesState& State() {
    static FilesState state;
    return state;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An environment value usable as a base folder: set, and absolute.
const char* AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && value[0] == '/') ? value : nullptr;
}

std::string HomeDirectory() {
    if (const char* home = AbsoluteEnv("HOME")) return WithoutTrailingSlashes(home);
    const passwd* pw = getpwuid(getuid());
    return (pw && pw->pw_dir && pw->pw_dir[0] == '/') ? WithoutTrailingSlashes(pw->pw_dir) : std::string();
}

bool IsDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; parts that are missing are made 0700 as the XDG rules ask for base folders.
bool MakeDirectories(const std::string& path) {
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string part = path.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (end == std::string::npos) break;
    }
    return IsDirectory(path);
}

bool IsAcceptedDisplayName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool RemoveAt(int parentFd, const char* name);

// Empties the directory open as `dirFd` and closes it.
bool RemoveEntries(int dirFd) {
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = readdir(dir)) {
        if (!IsDotEntry(entry->d_name)) ok = RemoveAt(dirfd(dir), entry->d_name) && ok;
    }
    closedir(dir);
    return ok;
}

bool RemoveAt(int parentFd, const char* name) {
    struct stat st{};
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    // O_NOFOLLOW: if the directory was replaced by a link since the fstatat, the open fails.
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // A directory made read-only (as games do to protect files) still has to be emptied.
    if ((st.st_mode & S_IRWXU) != S_IRWXU) fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    bool ok = RemoveEntries(fd);
    return (unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

std::string TempBase() {
    const char* base = AbsoluteEnv("TMPDIR");
    return WithoutTrailingSlashes(base ? base : "/tmp");
}

void RemoveTempLocked(FilesState& s) {
    if (!s.tempDir.empty() && s.tempOwner == getpid()) OS_RemoveTree(s.tempDir);
    s.tempDir.clear();
    s.tempOwner = 0;
}

// The flush covers OS_Exit and the return from main; atexit covers programs that end without
// the flush (tests, tools) and std::exit calls made elsewhere.
void HookExitLocked(FilesState& s) {
    if (s.exitHooked) return;
    s.exitHooked = true;
    OS_AddExitFlush(OS_Files_Shutdown);
    std::atexit(OS_Files_Shutdown);
}
}  // namespace

std::string OS_ProgramDirectory() {
    FilesState& s = State();
    std::lock_guard guard(s.lock);
    if (!s.programDirRead) {
        std::error_code ec;
        std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        size_t slash = exe.rfind('/');
        if (!ec && slash != std::string::npos) s.programDir = slash == 0 ? "/" : exe.substr(0, slash);
        s.programDirRead = true;
    }
    return s.programDir;
}

std::string OS_SaveAreaRoot(bool roaming) {
    if (const char* xdg = AbsoluteEnv(roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME")) {
        return WithoutTrailingSlashes(xdg);
    }
    std::string home = HomeDirectory();
    if (home.empty()) return home;
    if (home == "/") home.clear();
    return home + (roaming ? "/.config" : "/.local/share");
}

std::string OS_MakeSaveFolder(std::string_view displayName, bool roaming) {
    if (!IsAcceptedDisplayName(displayName)) return {};
    std::string root = OS_SaveAreaRoot(roaming);
    if (root.empty()) return {};
    std::string folder = (root == "/" ? "" : root) + "/" + std::string(displayName);
    return MakeDirectories(folder) ? folder + "/" : std::string();
}

std::string OS_TempDirectory() {
    FilesState& s = State();
    std::lock_guard guard(s.lock);
    if (s.tempDir.empty()) {
        std::string name = TempBase() + "/runner-XXXXXX";
        if (!mkdtemp(name.data())) return {};
        s.tempDir = name;
        s.tempOwner = getpid();
        HookExitLocked(s);
    }
    return s.tempDir;
}

void OS_Files_Shutdown() {
    FilesState& s = State();
    std::lock_guard guard(s.lock);
    RemoveTempLocked(s);
}

void OS_Files_Reset() {
    FilesState& s = State();
    std::lock_guard guard(s.lock);
    RemoveTempLocked(s);
    s.programDirRead = false;
    s.programDir.clear();
}

bool OS_RemoveTree(const std::string& path) { return !path.empty() && RemoveAt(AT_FDCWD, path.c_str()); }
