// Conversions between value kinds for the real, int64, ptr and string builtins and for the
// action that draws a variable. None of them changes the value it reads: an array reads as its
// element (0, 0), and a missing element as 0, without making it.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

double Math_ToReal(const ScriptValue& v);
int64_t Math_ToInt64(const ScriptValue& v);
void* Math_ToPointer(const ScriptValue& v);

// The value's text form (ScriptValue_AppendText) in a new memory-manager block of exactly its
// length plus the terminator; the caller frees it with MemoryManager_Free.
char* ScriptValue_ToNewText(const ScriptValue& value);
