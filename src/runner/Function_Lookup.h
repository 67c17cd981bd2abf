// The names that shadow builtins in the function lookup: game scripts, extension functions, and
// whether the game's code is compiled to native code.
//
// STAND-IN: the script table, the extension packages and the data-image loader that own these
// are not built yet. Until they are, these answer from small tables that tests fill through the
// FunctionLookup_ calls below; the owners replace this file and keep the three lookups.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The index of the script of that name (exact comparison, last slot first, empty slots skipped),
// or -1.
int32_t Script_Find(const char* name);
// The index of the extension function of that name across the loaded packages, or -1.
int32_t Extension_Find(const char* name);
// True when the game's code is compiled into the program; false when it runs as bytecode.
bool Runner_IsCompiledMode();

// Stand-in state. An empty name is an empty script slot.
void FunctionLookup_SetScripts(std::vector<std::string> names);
void FunctionLookup_SetExtensions(std::vector<std::string> names);
void FunctionLookup_SetCompiledMode(bool compiled);
void FunctionLookup_Reset();  // no scripts, no extensions, compiled mode
