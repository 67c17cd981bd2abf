// Whole-file reads and writes through the path mapping. `path` is a real path; `name` is a
// script-level name that is mapped first (data/LoadSave_Paths.h).
#pragma once
#include <cstdint>
#include <cstdio>

// Reads a regular file whole into a new zero-filled memory-manager block (one byte for an empty
// file) that the caller frees, and stores its size when asked. Null when the file cannot be
// opened, is not a regular file, or is too large for a buffer (over 2^31 - 1 bytes).
uint8_t* LoadSave_ReadWholeFile(const char* path, int32_t* outSize);
// True when LoadSave_ReadWholeFile would find a file there.
bool LoadSave_FileExists(const char* path);

// Map, then read. A name that misses is looked for once more below the mapped folder ignoring
// letter case, as games made on systems that ignore case expect.
uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* outSize);
uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* outSize);
bool LoadSave_BundleFileExists(const char* name);
bool LoadSave_SaveFileExists(const char* name);

// Who may read a written file: everyone (0644, less the umask), or only the user (0600) for
// files that hold protected saved data.
enum LoadSaveFileAccess : int32_t { eFileAccess_Shared, eFileAccess_Private };

// Writes `size` bytes to the save mapping of `name`, making missing folders first. The file is
// written beside its final place and renamed over it, so a failed write leaves the old file
// whole. False when the name has no place in the save area or the file cannot be written.
bool LoadSave_WriteFile(const char* name, const void* data, int32_t size,
                        LoadSaveFileAccess access = eFileAccess_Shared);
// Deletes the save mapping of `name`; true when a file was removed.
bool LoadSave_DeleteFile(const char* name);
// Opens a real path with the C library (no mapping: the caller maps).
FILE* LoadSave_OpenFile(const char* path, const char* mode);
