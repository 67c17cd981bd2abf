// Existence tests, directory creation and removal on real paths ('\' is read as '/').
#pragma once
#include <string>

// True for an existing regular file (not a directory, device, pipe or socket).
bool File_Exists(const char* path);
// True for an existing directory.
bool File_DirectoryExists(const char* path);
// Makes every missing directory of the folder that holds `path` (the text before its last
// separator); false when the path has no separator or a directory cannot be made.
bool File_CreateDirectoryForPath(const char* path);
// Makes a directory and every missing parent; true when it exists afterwards. False for an
// empty or absent path.
bool File_CreateDirectoryTree(const char* path);

// Removes the directory root + rest with everything in it. `root` is a folder the caller trusts
// (the save area); `rest` is the part below it, found as every mapped name is (OS_WalkBelow, a
// part missing under its exact name matched ignoring case). Refused, with nothing removed: an
// empty rest (the folder itself), a rest with a ".." part, a part of rest that is a symbolic link
// (it could lead anywhere), and a rest that names no directory. Links found inside are removed as
// links. True when the directory is gone.
bool File_DeleteDirectoryTree(const std::string& root, const std::string& rest);
