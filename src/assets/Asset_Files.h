// Files that scripts name for assets (fonts, vector sprites): read whole from the save area when
// the file is there, else from the program's folder.
#pragma once
#include <cstdint>
#include <vector>

// False when neither place has a file of that name that can be read.
bool Asset_ReadFile(const char* name, std::vector<uint8_t>& bytes);
