// STAND-IN for the extension lookup; see the header.
#include "core/Function_Lookup.h"

#include <cstring>

namespace {
struct FunctionLookupState {
    std::vector<std::string> extensions;
};
FunctionLookupState g_lookup;

bool Matches(const std::string& entry, const char* name) {
    return !entry.empty() && std::strcmp(entry.c_str(), name) == 0;
}
}  // namespace

int32_t Extension_Find(const char* name) {
    if (!name) return -1;
    for (size_t k = 0; k < g_lookup.extensions.size(); ++k) {
        if (Matches(g_lookup.extensions[k], name)) return int32_t(k);
    }
    return -1;
}

void FunctionLookup_SetScripts(std::vector<std::string> names) {
    std::vector<ScriptRecord> records(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        if (names[k].empty()) continue;
        records[k] = ScriptRecord{true, names[k].c_str(), int32_t(k), nullptr};
    }
    Script_LoadRecords(records);
}

void FunctionLookup_SetExtensions(std::vector<std::string> names) { g_lookup.extensions = std::move(names); }

void FunctionLookup_Reset() {
    g_lookup = FunctionLookupState{};
    Script_Free();
}
