// Descriptor-relative file work below a root: the walk that opens each part with O_NOFOLLOW from
// the folder before it, reads that never block on pipes, synced replace-by-rename writes, and tree
// removal that a link swapped in meanwhile cannot redirect outside the tree.
#include "os/OS_FilesBelow.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "os/OS_Files.h"

namespace {
constexpr OS_DurableCalls kSystemCalls = {fsync, renameat};
OS_DurableCalls g_durable = kSystemCalls;

constexpr char kPendingPrefix[] = ".qxsave-";
constexpr size_t kPendingPrefixLength = sizeof(kPendingPrefix) - 1;
// Deeper trees are left as they are rather than risk the stack (the removal may run in a signal
// handler).
constexpr int kMaxTreeDepth = 128;

std::atomic<uint32_t> g_pendingSerial{0};

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int OpenSubfolderNoFollow(int folder, const char* name) {
    return openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

OS_Fd Duplicate(int fd) { return OS_Fd(fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

// The parts of a relative path, without empty and "." parts; false for a ".." part.
bool SplitParts(std::string_view rest, std::vector<std::string>& parts) {
    for (size_t start = 0; start <= rest.size();) {
        const size_t end = std::min(rest.find('/', start), rest.size());
        const std::string_view part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        parts.emplace_back(part);
    }
    return true;
}

bool EntryExists(int folder, const std::string& name) {
    struct stat st{};
    return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The entry equal to `name` ignoring ASCII case; the first in byte order when several match, so the
// choice does not depend on the folder's order. Empty when none matches.
std::string FindNoCase(int folder, const std::string& name) {
    std::string best;
    for (const std::string& entry : OS_ListFolder(folder)) {
        if (strcasecmp(entry.c_str(), name.c_str()) == 0 && (best.empty() || entry < best)) best = entry;
    }
    return best;
}

std::string EntryFor(int folder, const std::string& part, unsigned flags) {
    if (!(flags & eWalk_IgnoreCase) || EntryExists(folder, part)) return part;
    std::string other = FindNoCase(folder, part);
    return other.empty() ? part : other;
}

// Makes the folder and opens it; `made` tells whether this call made it (another may have been
// first).
int MakeSubfolder(int folder, const std::string& name, bool& made) {
    made = mkdirat(folder, name.c_str(), 0755) == 0;
    if (!made && errno != EEXIST) return -1;
    return OpenSubfolderNoFollow(folder, name.c_str());
}

int OpenSubfolder(int folder, const std::string& name, unsigned flags, bool& made) {
    made = false;
    const int fd = OpenSubfolderNoFollow(folder, name.c_str());
    if (fd >= 0 || errno != ENOENT || !(flags & eWalk_MakeFolders)) return fd;
    return MakeSubfolder(folder, name, made);
}

// A folder on the way, found as EntryFor finds it; the open itself tells whether the exact name is
// there, which saves a look-up on every walk.
int OpenOnTheWay(int folder, const std::string& part, unsigned flags, bool& made) {
    made = false;
    const int fd = OpenSubfolderNoFollow(folder, part.c_str());
    if (fd >= 0 || errno != ENOENT) return fd;
    if (flags & eWalk_IgnoreCase) {
        const std::string other = FindNoCase(folder, part);
        if (!other.empty()) return OpenSubfolderNoFollow(folder, other.c_str());
    }
    return (flags & eWalk_MakeFolders) ? MakeSubfolder(folder, part, made) : -1;
}

OS_Fd OpenRegular(int folder, const char* name, int extraFlags) {
    if (!name || !*name) return OS_Fd();
    OS_Fd fd(openat(folder, name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | extraFlags));
    struct stat st{};
    if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return OS_Fd();
    // O_NONBLOCK is the only one of the flags that F_SETFL changes that was set.
    fcntl(fd.Get(), F_SETFL, 0);
    return fd;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t put = write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += size_t(put);
    }
    return true;
}

// Calls `visit` with the name of each entry of the open folder from its listing position on, "."
// and ".." left out; false when the listing failed. System calls only, and no room taken from the
// heap: listings are frequent (each name looked up ignoring case lists its folder), and the tree
// removal may run in a signal handler.
template <typename Visit>
bool ForEachEntry(int folder, Visit&& visit) {
    alignas(dirent64) char buffer[1024];
    for (;;) {
        const ssize_t got = getdents64(folder, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (!IsDotEntry(entry->d_name)) visit(entry->d_name);
        }
    }
}

// ---- tree removal: system calls only ----

bool RemoveAt(int parent, const char* name, int depth);

// Removes what a listing of the folder shows; false when something could not be removed.
bool RemoveEntries(int folder, int depth) {
    bool ok = true;
    const bool listed = ForEachEntry(folder, [&](const char* name) { ok = RemoveAt(folder, name, depth + 1) && ok; });
    return ok && listed;
}

bool RemoveAt(int parent, const char* name, int depth) {
    struct stat st{};
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    if (depth >= kMaxTreeDepth) return false;
    // O_NOFOLLOW: if the folder was replaced by a link since the fstatat, the open fails.
    const int fd = OpenSubfolderNoFollow(parent, name);
    if (fd < 0) return false;
    // A folder made read-only (as games do to protect files) still has to be emptied.
    if ((st.st_mode & S_IRWXU) != S_IRWXU) fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    bool removed = false;
    // Removing entries while listing them may make the listing skip some; another pass finds them.
    for (int pass = 0; pass < 3 && !removed; ++pass) {
        lseek(fd, 0, SEEK_SET);
        RemoveEntries(fd, depth);
        removed = unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
        if (!removed && errno != ENOTEMPTY && errno != EEXIST) break;
    }
    close(fd);
    return removed;
}

// ---- pending files ----

bool AllDigits(const char* text) {
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    while (std::isdigit(static_cast<unsigned char>(*text))) ++text;
    return *text == '\0';
}

// ".qxsave-<pid>-<n>" of a process that is gone. A process that still runs (another copy of the
// game) may be writing it.
bool IsStalePendingName(const char* name) {
    if (std::strncmp(name, kPendingPrefix, kPendingPrefixLength) != 0) return false;
    const char* digits = name + kPendingPrefixLength;
    char* end = nullptr;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    const long pid = std::strtol(digits, &end, 10);
    if (*end != '-' || !AllDigits(end + 1) || pid <= 0 || pid > INT_MAX) return false;
    return pid_t(pid) != getpid() && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int RemoveStale(int folder, int depth) {
    int removed = 0;
    for (const std::string& name : OS_ListFolder(folder)) {
        struct stat st{};
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && IsStalePendingName(name.c_str())) {
            removed += unlinkat(folder, name.c_str(), 0) == 0 ? 1 : 0;
        } else if (S_ISDIR(st.st_mode) && depth < kMaxTreeDepth) {
            OS_Fd sub(OpenSubfolderNoFollow(folder, name.c_str()));
            if (sub.Valid()) removed += RemoveStale(sub.Get(), depth + 1);
        }
    }
    return removed;
}
}  // namespace

// ---- descriptors ----

OS_Fd& OS_Fd::operator=(OS_Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

OS_Fd::~OS_Fd() {
    if (fd_ >= 0) close(fd_);
}

int OS_Fd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// ---- walking below a root ----

std::optional<OS_PathAt> OS_WalkBelow(int root, std::string_view rest, unsigned flags) {
    std::vector<std::string> parts;
    if (!SplitParts(rest, parts) || parts.empty()) return std::nullopt;
    // The root is duplicated only where the result keeps it: most walks pass below it.
    OS_Fd folder;
    const auto reached = [&] { return folder.Valid() ? std::move(folder) : Duplicate(root); };
    std::vector<OS_Fd> newFolderParents;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        bool made = false;
        OS_Fd next(OpenOnTheWay(folder.Valid() ? folder.Get() : root, parts[i], flags, made));
        if (!next.Valid()) return std::nullopt;
        if (made) {
            newFolderParents.push_back(reached());
            if (!newFolderParents.back().Valid()) return std::nullopt;
        }
        folder = std::move(next);
    }
    folder = reached();
    if (!folder.Valid()) return std::nullopt;
    std::string name = EntryFor(folder.Get(), parts.back(), flags);
    return OS_PathAt{std::move(folder), std::move(name), std::move(newFolderParents)};
}

std::optional<OS_PathAt> OS_WalkBelow(const std::string& root, std::string_view rest, unsigned flags) {
    OS_Fd folder = OS_OpenFolder(root);
    if (!folder.Valid()) return std::nullopt;
    return OS_WalkBelow(folder.Get(), rest, flags);
}

OS_Fd OS_OpenFolderAt(const OS_PathAt& place, unsigned flags) {
    bool made = false;
    OS_Fd folder(OpenSubfolder(place.folder.Get(), place.name, flags, made));
    if (made) g_durable.sync(place.folder.Get());
    OS_SyncNewFolderParents(place.newFolderParents);
    return folder;
}

OS_Fd OS_OpenFolder(const std::string& path) {
    return OS_Fd(path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

OS_Fd OS_OpenRegularAt(const OS_PathAt& place) { return OpenRegular(place.folder.Get(), place.name.c_str(), O_NOFOLLOW); }

OS_Fd OS_OpenRegular(const char* path) { return OpenRegular(AT_FDCWD, path, 0); }

std::vector<std::string> OS_ListFolder(int folder) {
    std::vector<std::string> names;
    // A fresh open of the folder has a listing position of its own.
    const OS_Fd fd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) ForEachEntry(fd.Get(), [&names](const char* name) { names.emplace_back(name); });
    return names;
}

bool OS_RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) return false;
    return unlinkat(fromFolder, from.c_str(), 0) == 0;
}

bool OS_RemoveTreeAt(int folder, const char* name) { return name && *name && RemoveAt(folder, name, 0); }

bool OS_RemoveTree(const std::string& path) { return OS_RemoveTreeAt(AT_FDCWD, path.c_str()); }

// ---- pending files ----

OS_PendingFile::OS_PendingFile(const OS_PathAt& place, mode_t mode)
    : folder_(Duplicate(place.folder.Get())), target_(place.name) {
    if (!folder_.Valid()) return;
    for (const OS_Fd& parent : place.newFolderParents) newFolderParents_.push_back(Duplicate(parent.Get()));
    for (int attempt = 0; attempt < 16 && !file_.Valid(); ++attempt) {
        temp_ = kPendingPrefix + std::to_string(getpid()) + "-" + std::to_string(g_pendingSerial++);
        file_ = OS_Fd(openat(folder_.Get(), temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file_.Valid() && errno != EEXIST) break;
    }
    if (!file_.Valid()) temp_.clear();
}

OS_PendingFile::~OS_PendingFile() { Discard(); }

void OS_PendingFile::Discard() {
    file_ = OS_Fd();
    if (!temp_.empty()) unlinkat(folder_.Get(), temp_.c_str(), 0);
    temp_.clear();
}

bool OS_PendingFile::Write(const void* bytes, size_t size) {
    if (!file_.Valid()) return false;
    if (WriteAll(file_.Get(), static_cast<const uint8_t*>(bytes), size)) return true;
    Discard();
    return false;
}

bool OS_PendingFile::Commit() {
    if (!file_.Valid()) return false;
    bool ok = g_durable.sync(file_.Get()) == 0;
    ok = close(file_.Release()) == 0 && ok;
    ok = ok && g_durable.renameAt(folder_.Get(), temp_.c_str(), folder_.Get(), target_.c_str()) == 0;
    if (!ok) {
        Discard();
        return false;
    }
    temp_.clear();
    // The rename survives a power cut only once the folder holding it is on disk too, and a folder
    // made for the save only once its entry in the folder above is. Their failures go unreported:
    // the place holds the new file already.
    g_durable.sync(folder_.Get());
    OS_SyncNewFolderParents(newFolderParents_);
    return true;
}

void OS_SyncNewFolderParents(const std::vector<OS_Fd>& parents) {
    for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent) g_durable.sync(parent->Get());
}

int OS_RemoveStalePendingFiles(int root) { return RemoveStale(root, 0); }

// ---- test hooks ----

void OS_FilesBelow_SetDurableCalls(const OS_DurableCalls& calls) { g_durable = calls; }

void OS_FilesBelow_Reset() { g_durable = kSystemCalls; }
