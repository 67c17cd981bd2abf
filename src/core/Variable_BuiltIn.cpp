/*
 * Keeps a fixed array of named getter and setter pairs and answers lookups by name or by position.
 * Registration appends, so the order of the calls decides each id. Lookups by id share one bounds
 * check in Variable_BuiltIn_Entry, and freeing empties the table for a new registration.
 */
#include "core/Variable_BuiltIn.h"

#include <cstring>

#include "core/Code_Memory.h"
#include "core/MemoryManager.h"
#include "core/Variable_Globals.h"
#include "os/OS_MessageBox.h"

namespace {
struct BuiltinVariableTable {
    BuiltinVariable entries[BUILTIN_VARIABLE_MAX];
    int32_t count;
    // Copied into each entry as it is added, so a change leaves earlier entries alone.
    bool needsInstance = true;  // of the next registrations
};
BuiltinVariableTable g_variables{};

}  // namespace

void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    // With 500 entries the ids run from 0 to 499, and the next call stops here before copying the
    // name.
    if (g_variables.count >= BUILTIN_VARIABLE_MAX) {
        OS_ShowMessageBox("Error", "INTERNAL ERROR: Adding too many variables");
        return;
    }
    g_variables.entries[g_variables.count++] = BuiltinVariable{
        Code_CopyText(name), getter, setter, uint8_t(setter ? 1 : 0), uint8_t(g_variables.needsInstance ? 1 : 0)};
}

void Variable_BuiltIn_SetNeedsInstance(bool needs) { g_variables.needsInstance = needs; }

bool Variable_BuiltIn_NeedsInstance(int32_t id) {
    const BuiltinVariable* entry = Variable_BuiltIn_Entry(id);
    return !entry || entry->needsInstance != 0;
}

int32_t Variable_BuiltIn_Find(const char* name) {
    if (!name) return -1;
    for (int32_t id = 0; id < g_variables.count; ++id) {
        if (std::strcmp(g_variables.entries[id].name, name) == 0) return id;
    }
    return -1;
}

const char* Variable_BuiltIn_GetName(int32_t id) {
    const BuiltinVariable* entry = Variable_BuiltIn_Entry(id);
    return entry ? entry->name : "<unknown built-in variable>";
}

int32_t Variable_BuiltIn_Count() { return g_variables.count; }

const BuiltinVariable* Variable_BuiltIn_Entry(int32_t id) {
    return (id >= 0 && id < g_variables.count) ? &g_variables.entries[id] : nullptr;
}

void Variable_BuiltIn_Free() {
    for (int32_t id = 0; id < g_variables.count; ++id) MemoryManager_Free(g_variables.entries[id].name);
    // Runs after the loop, which needs the old count and names; a second call then finds count 0
    // and frees no name twice.
    g_variables = BuiltinVariableTable{};
    Variable_FreeFlags();
}
