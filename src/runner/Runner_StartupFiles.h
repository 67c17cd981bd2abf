// Files of the game's own folder whose names hold '@' are moved into the folders their names spell
// ("a@b@c" becomes "a/b/c", the folders "a" and "a/b" made on the way): the way games ship files
// of folders in one flat folder. Only a folder that holds a game image is ever touched.
//
// Only regular files with their owner's write bit are moved; read-only and hidden ones (a
// leading '.') are left.
// A name whose parts are empty, "." or ".." is left where it is, as is one whose folders exist
// as anything but real folders (a symbolic link among them would lead outside the game's
// folder). An existing file at the destination is never replaced.
#pragma once
#include <string>

// Moves the '@' files of `folder`; returns how many were moved.
int Runner_UnflattenAtNames(const std::string& folder);
