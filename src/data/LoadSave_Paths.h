// Where a file named by a script lives: reads come from the bundle (the program's folder) or the
// save area, writes always go to the save area.
//
// Names may use '\' or '/'. A relative name is taken against the current directory; "." parts
// and repeated separators are dropped, and each ".." part takes off the part before it, by the
// text alone. A name whose ".." climbs out of the folder it is mapped into is refused, even when
// it comes down inside again, so no name can reach past that folder. Folder tests respect
// path-component boundaries ("/a/bc" is not under "/a/b"). A path already inside the target
// folder maps to itself, so mapping twice gives the same place.
//
// A mapped name is then found on disk below its folder one part at a time (LoadSave_Resolve): no
// symbolic link below the folder is followed, whatever the access, so a link planted in the save
// area or the bundle leads nowhere.
//
// State: the three folders, the two whitelists and whether the save area was used yet;
// LoadSave_Reset forgets them all. Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/OS_Files.h"

// Mapped paths are refused when they would not fit a buffer of this many bytes, terminator included.
constexpr size_t LOADSAVE_MAX_PATH = 2048;

// The folders, set at start-up and when the game is loaded. Each is stored absolute and with a
// trailing '/'. An empty bundle means the program's folder; an empty save area (`SavePrePend`)
// means there is none, and every write is refused: the current directory never stands in for it.
// An empty working directory means none.
void LoadSave_SetBundleDirectory(std::string_view directory);
void LoadSave_SetWorkingDirectory(std::string_view directory);
void LoadSave_SetSavePrePend(std::string_view directory);
// The folders in effect (the defaults above filled in); empty when none applies.
std::string LoadSave_GetBundleDirectory();
std::string LoadSave_GetWorkingDirectory();
std::string LoadSave_GetSavePrePend();

// The two whitelists of places outside the usual folders.
enum LoadSaveWhitelist : int32_t {
    eWhitelist_Read,  // files the user chose in an open dialog
    eWhitelist_Save,  // files chosen in a save dialog, and folders asked for by the game
};

// Adds an entry. Exact entries (from file dialogs) are taken as they come; a prefix entry of the
// save list must name a folder inside the save area, since anything else would let a game write
// wherever it likes, and one of the read list may name any folder but the root (installed
// workshop items). False, and nothing added, for a refused entry or a name with a ".." part.
bool LoadSave_AddSaveWhitelistEntry(LoadSaveWhitelist list, const char* path, bool prefix);
// True when an entry matches the full path: exact entries compare byte for byte, prefix
// entries match the folder and everything under it.
bool LoadSave_IsWhitelistedSavePath(LoadSaveWhitelist list, const char* path);
// The same, counting prefix entries only.
bool LoadSave_IsWhitelistedPrefix(LoadSaveWhitelist list, const char* path);

// A mapped name as a folder and the part below it; the path is root + rest. A whitelisted file
// maps to itself as root with an empty rest. The rest is found on disk by LoadSave_Resolve.
struct LoadSaveMapping {
    std::string root;
    std::string rest;
    std::string Path() const { return root + rest; }
};
std::optional<LoadSaveMapping> LoadSave_MapBundle(const char* name);
// Prints "Error! not allowing save with filename '%s'" for a refused name, and the redirection
// warning for a whitelisted one that is mapped into the save area anyway.
std::optional<LoadSaveMapping> LoadSave_MapSave(const char* name);

// The mapped path, or the empty text when the name has no place there.
std::string LoadSave_MakeBundlePath(const char* name);
std::string LoadSave_MakeSavePath(const char* name);

// Where a mapping lies on disk: the folder holding it, opened below the mapping's root one part at
// a time (OS_WalkBelow), and its name there. A part missing under its exact name takes an entry
// equal to it ignoring case, for every access alike (reads, writes, renames, deletes, folders and
// searches), as games made on systems that ignore case expect. With `create`, missing folders are
// made, the save area's own folder (0700, with its parents) first. A whitelisted file's folder is
// taken as the user chose it. The first use of the save area removes the temporary files of saves
// that a killed process left. Nothing when the walk fails (a link, a ".." part, a missing folder).
std::optional<OS_PathAt> LoadSave_Resolve(const LoadSaveMapping& mapping, bool create);
// The folder a mapping names, the root itself included, opened (and made, with `create`) the
// same way; invalid when it is not there or not a folder.
OS_Fd LoadSave_OpenFolder(const LoadSaveMapping& mapping, bool create);

// The absolute, cleaned form of a name; nothing for an empty name, a ".." part, an unknown
// current directory or an over-long result.
std::optional<std::string> LoadSave_FullPath(const char* name);

// Forgets the folders and both whitelists.
void LoadSave_Reset();
