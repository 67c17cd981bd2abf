// The file search of scripts (file_find_first / file_find_next / file_find_close): the names in
// the save area and then in the bundle that match a mask with '*' and '?' in its last part.
// Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/LoadSave_Paths.h"

// Attribute bits a search asks for (see File_PathAttributes).
constexpr int32_t FILE_ATTR_DIRECTORY = 16;

struct FileFindList {
    int32_t current = 0;
    std::vector<std::string> names;
    bool active = false;

    // Skips "." and ".." and names already listed.
    void Add(const std::string& name);
    void Clear();
};

// Adds the entries matching each mapped mask (either may be missing), save-area mask first; the
// mask's folder is found without following links, as every mapped folder is. A directory is taken
// when `attr` has the directory bit; any other entry when `attr` has no other bit, or shares a bit
// with the entry's attributes. Names come without their folder, in byte order within each folder.
void File_FindCollect(FileFindList& list, const std::optional<LoadSaveMapping>& save,
                      const std::optional<LoadSaveMapping>& bundle, int32_t attr);

// Starts a search and returns the first name, or the empty text when nothing matches.
std::string File_FindFirst(const char* mask, int32_t attr);
// The next name of the active search; the empty text after the last one.
std::string File_FindNext();
void File_FindClose();
void File_FindReset();
