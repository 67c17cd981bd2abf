// The names that shadow builtins in the function lookup: game scripts and extension functions.
//
// Scripts are the script table's. Extension functions belong to the packages of the data image,
// which live above the core: their loader publishes each function's name and id here, in the
// order the lookup searches them, so that the registry finds them without knowing the packages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Script_Table.h"

// One extension function as the lookup sees it.
struct ExtensionName {
    std::string name;
    int32_t id;
};

// The id of the first published extension function of exactly that name, or -1.
int32_t Extension_Find(const char* name);
// Replaces the published names; an entry with an empty name is never found.
void FunctionLookup_SetExtensions(std::vector<ExtensionName> names);

// The scripts go into the script table (code index = slot); an empty name is an empty script
// slot. For tests that need a few named scripts without a data image.
void FunctionLookup_SetScripts(std::vector<std::string> names);
void FunctionLookup_Reset();  // no scripts, no extension names
