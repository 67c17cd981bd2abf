// The temporary folder scripts see as temp_directory: a private folder that this process makes
// and removes, never the user's shared temporary folder, so the clean-up at shut-down can only
// ever remove what the runner itself made.
#pragma once
#include <string>

// Makes the folder and keeps its name (start-up).
void File_InitTempDirectory();
// The folder's name, without a trailing '/'; empty when none could be made.
const std::string& File_GetTempDirectory();
// Removes the folder with everything in it (shut-down); a later File_InitTempDirectory makes a
// new one.
void File_DeleteTempDirectory();
