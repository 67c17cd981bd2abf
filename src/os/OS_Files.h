// Folders the runner takes from the system: its own folder, the XDG save area and a private
// temporary folder, plus a tree removal that never follows symbolic links.
// Cannot: map script paths or check them against these roots (the file layer does that on top),
// or find the program's folder where /proc is not mounted.
#pragma once
#include <string>
#include <string_view>

// The folder holding the running program, from /proc/self/exe, without a trailing '/' ("/" for a
// program at the root); empty when the link cannot be read.
std::string OS_ProgramDirectory();

// The root the save folders live under: $XDG_DATA_HOME, else ~/.local/share; with `roaming`,
// $XDG_CONFIG_HOME, else ~/.config. A relative or empty XDG value is ignored, as the XDG rules ask.
// No trailing '/'; empty when no home folder is known.
std::string OS_SaveAreaRoot(bool roaming);

// Makes the save folder for a game's display name under OS_SaveAreaRoot (missing parents are made
// private to the user) and returns it with a trailing '/'. Empty for a name that is empty, "." or
// "..", or holds '/', '\' or NUL, and when the folder cannot be made.
std::string OS_MakeSaveFolder(std::string_view displayName, bool roaming);

// The process's private temporary folder: made on first use with mkdtemp under $TMPDIR (or /tmp),
// the same text on every call, removed when the process exits. No trailing '/'; empty when it
// cannot be made.
std::string OS_TempDirectory();

// Removes the temporary folder with everything in it; the next OS_TempDirectory makes a new one.
// Only the process that made the folder removes it. Safe to call any number of times.
void OS_Files_Shutdown();

// Removes the temporary folder and forgets every cached folder, so tests start clean.
void OS_Files_Reset();

// Removes `path` and everything under it. Symbolic links are removed as links: nothing they point
// to is touched, wherever it lies. True when nothing is left at `path`.
bool OS_RemoveTree(const std::string& path);
