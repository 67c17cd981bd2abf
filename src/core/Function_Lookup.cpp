/*
 * Keeps the extension names in one global list, replaced whole and searched front to back, and
 * hands script names on to the script table.
 */
#include "core/Function_Lookup.h"

#include <cstring>

namespace {
struct FunctionLookupState {
    std::vector<ExtensionName> extensions;
};
FunctionLookupState g_lookup;
}  // namespace

int32_t Extension_Find(const char* name) {
    if (!name) return -1;
    for (const ExtensionName& entry : g_lookup.extensions) {
        if (!entry.name.empty() && std::strcmp(entry.name.c_str(), name) == 0) return entry.id;
    }
    return -1;
}

void FunctionLookup_SetExtensions(std::vector<ExtensionName> names) { g_lookup.extensions = std::move(names); }

void FunctionLookup_SetScripts(std::vector<std::string> names) {
    std::vector<ScriptRecord> records(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        // Skipping leaves a default record in place, so later names keep their slot: "a", "", "b"
        // gives b index 2.
        if (names[k].empty()) continue;
        records[k] = ScriptRecord{true, names[k].c_str(), int32_t(k), nullptr};
    }
    Script_LoadRecords(records);
}

void FunctionLookup_Reset() {
    g_lookup = FunctionLookupState{};
    Script_Free();
}
