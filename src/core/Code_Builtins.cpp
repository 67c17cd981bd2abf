/*
 * Keeps the builtins in one growing array, filled by registration, searched by name once and then
 * indexed directly by calls. An entry's position is its id, so entries are only appended and never
 * reordered. Growth may move the array, so pointers into it, the current builtin included, hold
 * only until the next growth or the reset.
 */
#include "core/Code_Builtins.h"

#include <cstring>

#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Function_Lookup.h"
#include "core/MemoryManager.h"

const BuiltinFunction* g_pCurrentBuiltin = nullptr;

const char* Code_CurrentBuiltinName() { return g_pCurrentBuiltin ? g_pCurrentBuiltin->name : nullptr; }

BuiltinTable g_BuiltinTable{};

namespace {

constexpr int32_t kCapacityStep = 500;

// Capacity goes 0, 500, 1000 and so on. The old capacity marks where the new, uninitialised part
// begins, so it is updated only after that part has been zeroed.
void GrowTable() {
    const int32_t capacity = g_BuiltinTable.capacity + kCapacityStep;
    const uint32_t bytes = uint32_t(capacity * sizeof(BuiltinFunction));
    auto* entries = static_cast<BuiltinFunction*>(MM_Realloc(g_BuiltinTable.entries, bytes));
    std::memset(entries + g_BuiltinTable.capacity, 0, size_t(kCapacityStep) * sizeof(BuiltinFunction));
    g_BuiltinTable.entries = entries;
    g_BuiltinTable.capacity = capacity;
}

// The first entry of that name, or -1: duplicates after it are never found.
int32_t FindBuiltinIndex(const char* name) {
    for (int32_t k = 0; k < g_BuiltinTable.count; ++k) {
        if (std::strcmp(g_BuiltinTable.entries[k].name, name) == 0) return k;
    }
    return -1;
}
}  // namespace

int32_t Code_Function_Add(const char* name, BuiltinRoutine routine, int32_t argCount, uint8_t flag,
                          BuiltinTakes takes) {
    const size_t length = std::strlen(name);
    // The terminating zero needs a byte as well: 63 characters fit, 64 are refused.
    if (length >= size_t(BUILTIN_NAME_SIZE)) {
        dbg_printf("Builtin name too long, not registered: %s\n", name);
        return g_BuiltinTable.count;
    }
    if (g_BuiltinTable.count >= g_BuiltinTable.capacity) GrowTable();
    BuiltinFunction& entry = g_BuiltinTable.entries[g_BuiltinTable.count];
    std::memcpy(entry.name, name, length + 1);
    entry.routine = routine;
    entry.argCount = argCount;
    entry.flag = flag;
    entry.reserved = -1;
    // A negative `least` is the marker for "as registered": a count of 2 then becomes {2, 2}, and
    // -1 becomes {0, -1}, any number.
    entry.takes = takes.least < 0 ? Code_TakesOfCount(argCount) : takes;
    // The new entry's id is one less than the count returned.
    return ++g_BuiltinTable.count;
}

void Code_Function_AddAll(std::span<const BuiltinRegistration> table) {
    for (const BuiltinRegistration& row : table)
        Code_Function_Add(row.name, row.routine, row.argCount, row.flag, row.takes);
}

void Code_Function_Replace(const char* name, BuiltinRoutine routine) {
    const int32_t index = FindBuiltinIndex(name);
    // Only the routine changes. The id, registered count and accepted counts stay, so the
    // replacement must cope with the same arguments.
    if (index >= 0) g_BuiltinTable.entries[index].routine = routine;
}

bool Code_Function_Find(const char* name, int32_t& id) {
    id = FUNCTION_ID_NONE;
    if (!name || !*name) return false;
    // The first match wins, so a script hides a builtin of the same name. Script 5 yields 100005,
    // extension function 5 yields 500005.
    if (int32_t script = Script_Find(name); script >= 0) {
        id = FUNCTION_ID_SCRIPT + script;
    } else if (int32_t extension = Extension_Find(name); extension >= 0) {
        id = FUNCTION_ID_EXTENSION + extension;
    } else if (!Runner_IsCompiledMode() && std::strcmp(name, "script_execute") == 0) {
        id = FUNCTION_ID_SCRIPT_EXECUTE;
    } else {
        // A miss returns -1, which equals FUNCTION_ID_NONE, so the final test needs no separate
        // case.
        id = FindBuiltinIndex(name);
    }
    return id != FUNCTION_ID_NONE;
}

void Code_Function_GetInfo(int32_t index, const char*& name, BuiltinRoutine& routine, int32_t& argCount,
                           uint8_t& flag) {
    if (index < 0 || index >= g_BuiltinTable.count) return;
    const BuiltinFunction& entry = g_BuiltinTable.entries[index];
    name = entry.name;
    routine = entry.routine;
    argCount = entry.argCount;
    flag = entry.flag;
}

void Code_Function_Free() {
    MemoryManager_Free(g_BuiltinTable.entries);
    // Zeroing the whole table lets a later registration start again from an empty array.
    g_BuiltinTable = BuiltinTable{};
    g_pCurrentBuiltin = nullptr;
}

ScriptValue& Code_CallBuiltinMany(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                  int32_t index, ScriptValue** args) {
    // The alignment is given in bits, so 128 means 16 bytes. The array lives until this function
    // returns, after the builtin has finished with it.
    auto* copies = static_cast<ScriptValue*>(__builtin_alloca_with_align(size_t(argc) * sizeof(ScriptValue), 128));
    return Code_RunBuiltin(g_BuiltinTable.entries[index], self, other, result, argc, args, copies);
}
