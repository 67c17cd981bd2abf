// Where an INI file named by a script or by the runner is read from and written to.
//
// Stand-in for the file layer's name mapping, which takes these three calls over when it lands.
// Names are resolved inside two folders only: the save folder of the game (named after the
// header's display name, under the roaming root when the header asks for it) and the game's own
// folder (that of the game file, else the program's). A relative name lies in both; an absolute
// name must lie inside one of them; '\' separates folders as '/' does. Names that would leave
// those folders (through "..", an absolute path elsewhere, a NUL byte) are refused, and so are
// writes while the game has no save folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The whole file from the save folder, or none when it is not there or the name is refused.
std::optional<std::string> IniPlaces_ReadSaveFile(std::string_view name);

// The whole file from the game's folder, or none.
std::optional<std::string> IniPlaces_ReadBundleFile(std::string_view name);

// Writes `bytes` as the file `name` in the save folder, making the folders on the way. A refused
// name prints "Error! not allowing save with filename '<name>'" and writes nothing. True when the
// file was written whole.
bool IniPlaces_WriteFile(std::string_view name, std::string_view bytes);
