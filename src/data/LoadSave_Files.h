// Whole-file reads and writes through the path mapping. `path` is a real path the runner trusts
// (its own files); `name` is a script-level name that is mapped first (data/LoadSave_Paths.h) and
// then found below its folder without following links (LoadSave_Resolve).
//
// Reads open with O_NONBLOCK and take regular files only, so a pipe or a device planted under a
// file's name cannot hang the game.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#include "os/OS_Files.h"

// Reads a regular file whole into a new zero-filled memory-manager block (one byte for an empty
// file) that the caller frees, and stores its size when asked. Null when the file cannot be
// opened, is not a regular file, or is too large for a buffer (over 2^31 - 1 bytes).
uint8_t* LoadSave_ReadWholeFile(const char* path, int32_t* outSize);
// The same from a file already open (see OS_OpenRegularAt); null for an invalid descriptor.
uint8_t* LoadSave_ReadOpenFile(const OS_Fd& fd, int32_t* outSize);
// True when LoadSave_ReadWholeFile would find a file there.
bool LoadSave_FileExists(const char* path);

// Map, then open or read. The bundle's copy, the save area's copy.
OS_Fd LoadSave_OpenBundleFile(const char* name);
OS_Fd LoadSave_OpenSaveFile(const char* name);
uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* outSize);
uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* outSize);
bool LoadSave_BundleFileExists(const char* name);
bool LoadSave_SaveFileExists(const char* name);

// The save mapping of `name`, found on disk (LoadSave_Resolve); nothing for a refused name.
std::optional<OS_PathAt> LoadSave_ResolveSave(const char* name, bool create);

// Who may read a written file: everyone (0644, less the umask), or only the user (0600) for
// files that hold protected saved data.
enum LoadSaveFileAccess : int32_t { eFileAccess_Shared, eFileAccess_Private };
mode_t LoadSave_FileMode(LoadSaveFileAccess access);

// Writes `size` bytes to the save mapping of `name`, making missing folders first. The file is
// written beside its final place, synced and renamed over it (OS_PendingFile), so a write that
// fails or is cut short by a crash leaves the old file whole. False when the name has no place in
// the save area or the file cannot be written.
bool LoadSave_WriteFile(const char* name, const void* data, int32_t size,
                        LoadSaveFileAccess access = eFileAccess_Shared);
// Deletes the save mapping of `name` (a link there is removed as a link); true when an entry
// was removed.
bool LoadSave_DeleteFile(const char* name);
// Opens a real path with the C library (no mapping: the caller maps).
FILE* LoadSave_OpenFile(const char* path, const char* mode);
