// Removing a folder of the save area with everything in it, without following links.
#pragma once
#include <string>

// Removes the directory root + rest with everything in it. `root` is a folder the caller trusts
// (the save area); `rest` is the part below it, found as every mapped name is (OS_WalkBelow, a
// part missing under its exact name matched ignoring case). Refused, with nothing removed: an
// empty rest (the folder itself), a rest with a ".." part, a part of rest that is a symbolic link
// (it could lead anywhere), and a rest that names no directory. Links found inside are removed as
// links. True when the directory is gone.
bool File_DeleteDirectoryTree(const std::string& root, const std::string& rest);
