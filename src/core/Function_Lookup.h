// The names that shadow builtins in the function lookup: game scripts and extension functions.
//
// STAND-IN: the extension packages are not built yet. Until they are, extension names come from a
// small table that tests fill through the FunctionLookup_ calls below; the owner replaces this
// file and keeps the lookup. Scripts are the script table's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Script_Table.h"

// The index of the extension function of that name across the loaded packages, or -1.
int32_t Extension_Find(const char* name);

// Stand-in state. The scripts go into the script table (code index = slot); an empty name is an
// empty script slot.
void FunctionLookup_SetScripts(std::vector<std::string> names);
void FunctionLookup_SetExtensions(std::vector<std::string> names);
void FunctionLookup_Reset();  // no scripts, no extensions
