// The constant table: named values resolved by name, not by id. It holds the builtin constants
// (self, c_red, vk_left, ...), the platform's own, and the game's constants (macros) from the
// options chunk and extension packages. Entries are never removed or replaced: a name may occur
// twice, and every lookup walks from the last entry, so the entry added last wins.
//
// State: one table per process, filled at start-up and in PrepareGame; Code_Constant_Free is its
// reset. Main thread only.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

// Empties the table, then registers the builtin constants in their order. The platform's
// constants follow (Platform_RegisterConstants, called by start-up).
void Code_Constant_Init();
// The builtin constants alone (Code_Constant_Init's first step).
void Code_Constant_RegisterBuiltins();
// Appends an entry holding a copy of the name and of the value (a string or array takes its own
// reference).
void Code_Constant_Add(const char* name, const ScriptValue& value);
void Code_Constant_AddReal(const char* name, double value);
// The value of the last entry whose name equals the text ignoring ASCII letter case; null when
// none. The entry stays the table's.
const ScriptValue* Code_Constant_Find(const char* name);
int32_t Code_Constant_Count();
// The name of entry `index` (table order) and, through `value`, its value; null outside the table.
const char* Code_Constant_Entry(int32_t index, const ScriptValue*& value);

// A non-empty text of ASCII letters, digits and '_' that does not begin with a digit.
bool Code_Constant_IsValidName(const char* text);
// Frees the text `slot` held and stores a copy of `text` without its leading and trailing blanks
// (any byte that is at most 32 as a signed 8-bit number, so also 0x80..0xFF); null stays null.
void String_TrimCopy(char*& slot, const char* text);

// One game constant, by name only (its value is the real 0). An invalid name is refused with the
// message box "Constant name %s  is not valid." and false.
bool Code_Constant_AddMacro(const char* text);
// The options chunk's constants in order; false at the first refusal.
bool Code_Constant_Prepare();

// The value of the last entry of exactly that name (case counts); null when none.
const ScriptValue* Code_Constant_FindExact(const char* name);

// Frees every name and value and empties the table.
void Code_Constant_Free();
