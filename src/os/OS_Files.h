// Folders the runner takes from the system (its own folder, the XDG save area, a private temporary
// folder) and the file operations that keep a game's files inside a root folder: paths are walked
// below the root one part at a time without following symbolic links, files are opened without
// waiting on pipes or devices, writes are synced and renamed into place, and trees are removed
// without following links.
// Cannot: map script paths to roots (the file layer does that on top), or find the program's
// folder where /proc is not mounted.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- the system's folders ----

// The process's current directory, absolute; empty when it cannot be read or lies out of reach.
std::string OS_CurrentDirectory();

// The folder holding the running program, from /proc/self/exe, without a trailing '/' ("/" for a
// program at the root); empty when the link cannot be read.
std::string OS_ProgramDirectory();

// The root the save folders live under: $XDG_DATA_HOME, else ~/.local/share; with `roaming`,
// $XDG_CONFIG_HOME, else ~/.config. A relative or empty XDG value is ignored, as the XDG rules ask.
// No trailing '/'; empty when no home folder is known.
std::string OS_SaveAreaRoot(bool roaming);

// True for a name that can be one folder: not empty, ".", or "..", no '/', '\' or NUL, and at
// most 255 bytes.
bool OS_IsUsableFolderName(std::string_view name);

// The save folder for a game's display name under OS_SaveAreaRoot, with a trailing '/'. Nothing
// is made: the file layer makes it when a file is first written. Empty for a name that
// OS_IsUsableFolderName refuses, and when no root is known.
std::string OS_SaveFolder(std::string_view displayName, bool roaming);

// Makes a folder and every missing parent, the missing ones with `mode` (less the umask), and puts
// their entries on disk (OS_SyncNewFolderParents). True when a folder (or a link to one) is there
// afterwards.
bool OS_MakeFolderTree(const std::string& path, mode_t mode);

// The process's private temporary folder: made on first use with mkdtemp under $TMPDIR (or /tmp),
// the same text on every call, removed when the process exits, and also when SIGINT or SIGTERM
// ends the process before the window system takes those signals over (OS_Files_ReleaseSignals).
// No trailing '/'; empty when it cannot be made.
std::string OS_TempDirectory();

// Gives SIGINT and SIGTERM back to their default action where the temporary folder's clean-up
// holds them, so that the window system, which takes only signals nobody handles, can turn them
// into a quit (the quit path removes the folder).
void OS_Files_ReleaseSignals();

// Removes the temporary folder with everything in it; the next OS_TempDirectory makes a new one.
// Only the process that made the folder removes it. Safe to call any number of times.
void OS_Files_Shutdown();

// Removes the temporary folder and forgets every cached folder, so tests start clean.
void OS_Files_Reset();

// ---- descriptors and places below a root ----

// An open file descriptor, closed when its holder dies or takes another.
class OS_Fd {
public:
    OS_Fd() = default;
    explicit OS_Fd(int fd) : fd_(fd) {}
    OS_Fd(OS_Fd&& other) noexcept : fd_(other.Release()) {}
    OS_Fd& operator=(OS_Fd&& other) noexcept;
    OS_Fd(const OS_Fd&) = delete;
    OS_Fd& operator=(const OS_Fd&) = delete;
    ~OS_Fd();
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Hands the descriptor over; this holder is empty afterwards.
    int Release();

private:
    int fd_ = -1;
};

// A place below a root: the folder that holds it, open, and its name in that folder (one part,
// never empty, "." or ".."). A walk that made folders on the way keeps, outermost first, each
// folder it made one in, so that a save there can put the new folders' entries on disk too.
struct OS_PathAt {
    OS_Fd folder;
    std::string name;
    std::vector<OS_Fd> newFolderParents;
};

enum OS_WalkFlags : unsigned {
    eWalk_MakeFolders = 1,  // folders missing on the way are made (0755, less the umask)
    eWalk_IgnoreCase = 2,   // a part without an entry of its exact name takes the entry equal to it
                            // ignoring ASCII case (the first in byte order), the last part too
};

// Walks `rest` (parts separated by '/'; empty and "." parts skipped) below the open folder `root`
// one part at a time, each folder opened with O_NOFOLLOW from the one before: no symbolic link on
// the way is followed, so nothing outside `root` is ever reached. The last part is only named, not
// opened. Nothing for a ".." part, a rest without parts, and a part on the way that is a link, is
// not a folder or is missing (and not made).
std::optional<OS_PathAt> OS_WalkBelow(int root, std::string_view rest, unsigned flags);
// The same below a root given as a path; the root itself is trusted and may be reached through
// links. Nothing when it is no folder.
std::optional<OS_PathAt> OS_WalkBelow(const std::string& root, std::string_view rest, unsigned flags);

// Opens the folder at a place; invalid when it is a link or anything but a folder. With
// eWalk_MakeFolders it is made first, and its entry and those of the folders the walk made are put
// on disk (OS_SyncNewFolderParents).
OS_Fd OS_OpenFolderAt(const OS_PathAt& place, unsigned flags);
// Opens a folder given as a trusted path (links followed).
OS_Fd OS_OpenFolder(const std::string& path);

// Opens a regular file for reading, never waiting on a pipe or a device: anything but a regular
// file gives an invalid descriptor. The At form refuses a symbolic link; the path form is for
// paths the runner trusts (its own files) and follows links.
OS_Fd OS_OpenRegularAt(const OS_PathAt& place);
OS_Fd OS_OpenRegular(const char* path);

// The names in an open folder, "." and ".." left out, in the folder's order.
std::vector<std::string> OS_ListFolder(int folder);

// Moves an entry without ever replacing one at the target: renameat2 with RENAME_NOREPLACE where
// the file system has it, else a hard link and unlink (a link never replaces either).
bool OS_RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// Removes the entry `name` of the open folder and, for a folder, everything under it. Symbolic
// links are removed as links: nothing they point to is touched, wherever it lies. True when
// nothing is left there. Only system calls are used, so a signal handler may call it too.
bool OS_RemoveTreeAt(int folder, const char* name);
// The same for a path; a link at the path itself is removed as a link.
bool OS_RemoveTree(const std::string& path);

// ---- writes that survive a crash ----

// A file written beside its final place under the hidden name ".qxsave-<pid>-<n>" and put in
// place only when complete: Commit syncs it, renames it over the place, syncs the folder and then
// the folder above each folder that the walk to the place made, so after a crash or a power cut
// the place holds either the old file or the whole new one. A pending file never committed is
// removed when its holder dies; one left by a killed process is removed by
// OS_RemoveStalePendingFiles.
class OS_PendingFile {
public:
    OS_PendingFile(const OS_PathAt& place, mode_t mode);
    ~OS_PendingFile();
    OS_PendingFile(const OS_PendingFile&) = delete;
    OS_PendingFile& operator=(const OS_PendingFile&) = delete;
    bool Valid() const { return file_.Valid(); }
    // False, and the file is given up, when the bytes could not all be written.
    bool Write(const void* bytes, size_t size);
    // False, with the place left as it was, when anything failed.
    bool Commit();

private:
    void Discard();
    OS_Fd folder_;
    OS_Fd file_;
    std::vector<OS_Fd> newFolderParents_;
    std::string temp_;
    std::string target_;
};

// Syncs each folder that a new folder was made in, innermost first (`parents` lists them outermost
// first, as a walk keeps them): a new folder survives a power cut only once its entry in the folder
// above is on disk, and that folder's own entry if it is new too, up to a folder that was there
// before. Failures go unreported: the folders are there either way.
void OS_SyncNewFolderParents(const std::vector<OS_Fd>& parents);

// Removes, in the open folder and every folder below it (links not followed), the pending files
// of processes that no longer run. Returns how many were removed.
int OS_RemoveStalePendingFiles(int root);
