// Existence tests and directory creation on real paths ('\' is read as '/').
#pragma once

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
