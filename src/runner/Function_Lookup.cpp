// STAND-IN for the script, extension and loader lookups; see the header.
#include "runner/Function_Lookup.h"

#include <cstring>

namespace {
struct FunctionLookupState {
    std::vector<std::string> scripts;
    std::vector<std::string> extensions;
    bool compiled = true;
};
FunctionLookupState g_lookup;

// The empty test comes first because strcmp would otherwise let an empty name match an empty slot.
bool Matches(const std::string& entry, const char* name) { return !entry.empty() && std::strcmp(entry.c_str(), name) == 0; }
}  // namespace

int32_t Script_Find(const char* name) {
    if (!name) return -1;
    // The test runs before the decrement, so the unsigned index ends at 0 without wrapping. With
    // duplicates the highest slot wins: {a, b, a} gives 2 for a.
    for (size_t k = g_lookup.scripts.size(); k-- > 0;) {
        if (Matches(g_lookup.scripts[k], name)) return int32_t(k);
    }
    return -1;
}

int32_t Extension_Find(const char* name) {
    if (!name) return -1;
    // Runs forwards, unlike the script search, so the first of several equal names wins.
    for (size_t k = 0; k < g_lookup.extensions.size(); ++k) {
        if (Matches(g_lookup.extensions[k], name)) return int32_t(k);
    }
    return -1;
}

bool Runner_IsCompiledMode() { return g_lookup.compiled; }

void FunctionLookup_SetScripts(std::vector<std::string> names) { g_lookup.scripts = std::move(names); }
void FunctionLookup_SetExtensions(std::vector<std::string> names) { g_lookup.extensions = std::move(names); }
void FunctionLookup_SetCompiledMode(bool compiled) { g_lookup.compiled = compiled; }
// A fresh state also puts compiled back to true.
void FunctionLookup_Reset() { g_lookup = FunctionLookupState{}; }
