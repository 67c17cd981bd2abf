// The table of builtin variables: named pairs of routines that game code reads and writes like
// ordinary variables (x, room, score, ...). A builtin variable's id is its position in the table,
// so every builtin id is below 10000; the families register their lists at start-up.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

// Getters write `out` and answer true when they did; setters answer true when they took the
// value. The array index is the packed index of the access, or ARRAY_INDEX_NONE.
using BuiltinVariableGetter = bool (*)(CInstance* self, int32_t arrayIndex, ScriptValue* out);
using BuiltinVariableSetter = bool (*)(CInstance* self, int32_t arrayIndex, ScriptValue* value);

struct BuiltinVariable {
    char* name;  // the table's own copy, from the memory manager
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;  // null for a read-only variable
    uint8_t settable;              // 1 exactly when a setter was given
    uint8_t needsInstance;         // 1 when it reads or writes fields of its instance
};

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;

// Appends an entry. When the table is full the message box "INTERNAL ERROR: Adding too many
// variables" is shown and nothing is added.
void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// Whether the variables registered from now on read or write fields of the instance they are
// reached through. Those that need none (the global list, and the few of the instance list that
// depend on no instance) may be read and written by code that runs without an instance: global
// initialisation, a method called on a plain object. The table starts, and starts again after
// Variable_BuiltIn_Free, with variables that need one.
void Variable_BuiltIn_SetNeedsInstance(bool needs);
// False for a variable registered while none was needed; true outside the table.
bool Variable_BuiltIn_NeedsInstance(int32_t id);
// The id of the name (exact, first match from id 0), or -1.
int32_t Variable_BuiltIn_Find(const char* name);
// The name of an id, or "<unknown built-in variable>" outside the table.
const char* Variable_BuiltIn_GetName(int32_t id);
int32_t Variable_BuiltIn_Count();
// The entry of an id in [0, count), else null.
const BuiltinVariable* Variable_BuiltIn_Entry(int32_t id);
// Frees every name, empties the table and frees the per-id flag array: the module's reset.
void Variable_BuiltIn_Free();
