#include "core/Code_Builtins.h"

#include <cstring>

#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Function_Lookup.h"
#include "core/MemoryManager.h"

const BuiltinFunction* g_pCurrentBuiltin = nullptr;

const char* Code_CurrentBuiltinName() { return g_pCurrentBuiltin ? g_pCurrentBuiltin->name : nullptr; }

namespace {
BuiltinTable g_table{};

constexpr int32_t kCapacityStep = 500;

void GrowTable() {
    const int32_t capacity = g_table.capacity + kCapacityStep;
    auto* entries = static_cast<BuiltinFunction*>(MM_Realloc(g_table.entries, uint32_t(capacity * sizeof(BuiltinFunction))));
    std::memset(entries + g_table.capacity, 0, size_t(kCapacityStep) * sizeof(BuiltinFunction));
    g_table.entries = entries;
    g_table.capacity = capacity;
}

// The first entry of that name, or -1: duplicates after it are never found.
int32_t FindBuiltinIndex(const char* name) {
    for (int32_t k = 0; k < g_table.count; ++k) {
        if (std::strcmp(g_table.entries[k].name, name) == 0) return k;
    }
    return -1;
}
}  // namespace

int32_t Code_Function_Add(const char* name, BuiltinRoutine routine, int32_t argCount, uint8_t flag) {
    const size_t length = std::strlen(name);
    if (length >= size_t(BUILTIN_NAME_SIZE)) {
        dbg_printf("Builtin name too long, not registered: %s\n", name);
        return g_table.count;
    }
    if (g_table.count >= g_table.capacity) GrowTable();
    BuiltinFunction& entry = g_table.entries[g_table.count];
    std::memcpy(entry.name, name, length + 1);
    entry.routine = routine;
    entry.argCount = argCount;
    entry.flag = flag;
    entry.reserved = -1;
    return ++g_table.count;
}

void Code_Function_AddAll(std::span<const BuiltinRegistration> table) {
    for (const BuiltinRegistration& row : table) Code_Function_Add(row.name, row.routine, row.argCount, row.flag);
}

void Code_Function_Replace(const char* name, BuiltinRoutine routine) {
    const int32_t index = FindBuiltinIndex(name);
    if (index >= 0) g_table.entries[index].routine = routine;
}

bool Code_Function_Find(const char* name, int32_t& id) {
    id = FUNCTION_ID_NONE;
    if (!name || !*name) return false;
    if (int32_t script = Script_Find(name); script >= 0) {
        id = FUNCTION_ID_SCRIPT + script;
    } else if (int32_t extension = Extension_Find(name); extension >= 0) {
        id = FUNCTION_ID_EXTENSION + extension;
    } else if (!Runner_IsCompiledMode() && std::strcmp(name, "script_execute") == 0) {
        id = FUNCTION_ID_SCRIPT_EXECUTE;
    } else {
        id = FindBuiltinIndex(name);
    }
    return id != FUNCTION_ID_NONE;
}

void Code_Function_GetInfo(int32_t index, const char*& name, BuiltinRoutine& routine, int32_t& argCount,
                           uint8_t& flag) {
    if (index < 0 || index >= g_table.count) return;
    const BuiltinFunction& entry = g_table.entries[index];
    name = entry.name;
    routine = entry.routine;
    argCount = entry.argCount;
    flag = entry.flag;
}

void Code_Function_Free() {
    MemoryManager_Free(g_table.entries);
    g_table = BuiltinTable{};
    g_pCurrentBuiltin = nullptr;
}

const BuiltinTable& Code_Function_Table() { return g_table; }

namespace {
// Arguments are copied into one contiguous stack array: builtins index them, and a call must not
// allocate. Up to this many fit a fixed array in the gate's own frame.
constexpr int32_t kFrameArguments = 8;

// Copies the arguments, readies the result and runs the builtin with the current builtin set.
inline ScriptValue& RunBuiltin(const BuiltinFunction& entry, CInstance* self, CInstance* other, ScriptValue& result,
                               int32_t argc, ScriptValue** args, ScriptValue* copies) {
    for (int32_t k = 0; k < argc; ++k) copies[k].CopyFields(*args[k]);  // the caller has just written them

    if (result.NeedsRelease()) result.FreePayload();
    result.i64 = 0;
    result.flags = 0;
    result.kind = VALUE_UNDEFINED;

    // Builtins that run script code make nested calls; the outer name must come back afterwards.
    const BuiltinFunction* outer = g_pCurrentBuiltin;
    g_pCurrentBuiltin = &entry;
    entry.routine(result, self, other, argc, copies);
    g_pCurrentBuiltin = outer;
    return result;
}

__attribute__((noinline)) ScriptValue& RunWithManyArguments(const BuiltinFunction& entry, CInstance* self,
                                                            CInstance* other, ScriptValue& result, int32_t argc,
                                                            ScriptValue** args) {
    auto* copies = static_cast<ScriptValue*>(__builtin_alloca_with_align(size_t(argc) * sizeof(ScriptValue), 128));
    return RunBuiltin(entry, self, other, result, argc, args, copies);
}
}  // namespace

ScriptValue& Code_CallBuiltin(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc, int32_t index,
                              ScriptValue** args) {
    const BuiltinFunction& entry = g_table.entries[index];
    if (argc > kFrameArguments) return RunWithManyArguments(entry, self, other, result, argc, args);
    alignas(ScriptValue) unsigned char frame[kFrameArguments * sizeof(ScriptValue)];
    return RunBuiltin(entry, self, other, result, argc, args, reinterpret_cast<ScriptValue*>(frame));
}
