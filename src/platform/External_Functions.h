// Functions of native libraries, defined by path and exported name and then called by index:
// the external_* builtins and the extension packages' library files use them.
//
// STAND-IN: no native library can be bound on this platform yet. Every definition fails as one
// that finds no library does (a console line, then -1), and calls give the real 0, as calls of
// a released library do. The library work replaces this file and keeps these names.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

// Argument kinds of a definition.
inline constexpr int32_t EXTERNAL_KIND_REAL = 0;
inline constexpr int32_t EXTERNAL_KIND_STRING = 1;

// The definition's index, or -1.
int32_t DLL_Define(const char* path, const char* name, int32_t callType, int32_t argCount, const int32_t* kinds,
                   bool returnsString);
// Calls definition `index` with `argc` arguments; the result is the real 0 when nothing is called.
void DLL_Call(int32_t index, int32_t argc, ScriptValue* args, ScriptValue& result);

// The builtins: the define builtins fail with "Error defining an external function." and -1.
void External_Define(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void External_Call(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void External_Free(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
