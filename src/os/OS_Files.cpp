// Linux folders: /proc/self/exe for the program, the XDG base directories for saves, mkdtemp for
// the temporary folder, with a SIGINT/SIGTERM handler that removes it when the process is ended
// before the window system handles those signals.
#include "os/OS_Files.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// What the signal handler may read: fixed storage, set before the handler can see it.
volatile sig_atomic_t g_signalArmed = 0;
pid_t g_signalOwner = 0;
char g_signalTemp[PATH_MAX];
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM};

// Removes the temporary folder, then ends the process by the signal's default action, so the
// parent still sees the process killed by that signal.
void OnTerminatingSignal(int sig) {
    const int savedErrno = errno;
    if (g_signalArmed && getpid() == g_signalOwner) OS_RemoveTreeAt(AT_FDCWD, g_signalTemp);
    signal(sig, SIG_DFL);
    raise(sig);  // delivered once the handler returns and the signal is unblocked
    errno = savedErrno;
}

bool HandlerIs(int sig, void (*handler)(int)) {
    struct sigaction current{};
    return sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == handler;
}

// Only signals nobody handles yet are taken: a handler already there (the window system's, which
// turns them into a quit) ends the process through the normal path, which removes the folder.
void ArmSignalsLocked(const std::string& temp) {
    g_signalArmed = 0;
    if (temp.size() >= sizeof(g_signalTemp)) return;
    std::memcpy(g_signalTemp, temp.c_str(), temp.size() + 1);
    g_signalOwner = getpid();
    g_signalArmed = 1;
    for (int sig : kCleanedSignals) {
        if (!HandlerIs(sig, SIG_DFL)) continue;
        struct sigaction action{};
        action.sa_handler = OnTerminatingSignal;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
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

// The folder holding a path's last part: "." for a relative path of one part.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TempBase() {
    const char* base = AbsoluteEnv("TMPDIR");
    return WithoutTrailingSlashes(base ? base : "/tmp");
}

void RemoveTempLocked(FilesState& s) {
    g_signalArmed = 0;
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

// Every path the file layer maps asks for it, so the room for the answer is on the stack.
std::string OS_CurrentDirectory() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer) || buffer[0] != '/') return {};
    return buffer;
}

std::string OS_ProgramDirectory() {
    FilesState& s = State();
    std::lock_guard guard(s.lock);
    if (!s.programDirRead) {
        std::error_code ec;
        std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        if (!ec && exe.starts_with('/')) s.programDir = ParentOf(exe);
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

bool OS_IsUsableFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > NAME_MAX) return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string OS_SaveFolder(std::string_view displayName, bool roaming) {
    if (!OS_IsUsableFolderName(displayName)) return {};
    std::string root = OS_SaveAreaRoot(roaming);
    if (root.empty()) return {};
    return (root == "/" ? "" : root) + "/" + std::string(displayName) + "/";
}

bool OS_MakeFolderTree(const std::string& path, mode_t mode) {
    if (path.empty()) return false;
    std::vector<OS_Fd> newFolderParents;
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (mkdir(part.c_str(), mode) == 0) {
            newFolderParents.push_back(OS_OpenFolder(ParentOf(part)));
        } else if (errno != EEXIST) {
            break;
        }
        if (end == std::string::npos) break;
    }
    OS_SyncNewFolderParents(newFolderParents);
    return IsDirectory(path);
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
        ArmSignalsLocked(name);
    }
    return s.tempDir;
}

void OS_Files_ReleaseSignals() {
    for (int sig : kCleanedSignals) {
        if (HandlerIs(sig, OnTerminatingSignal)) signal(sig, SIG_DFL);
    }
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
