// Functions of native libraries, defined by path and exported name and then called by index:
// the external_* builtins and the extension packages' library files use them.
//
// Libraries are opened through OS_DynLib and called through libffi, so one path serves every mix
// of up to 4 real or string arguments and 5 to 16 reals. This machine has one calling convention:
// a function found under its decorated name ("_name@bytes") is called as a plain one is.
//
// A library is looked for in the program's folder, then at the path as given; never in the save
// area, which scripts can fill with downloads. A name ending ".dll" is tried as given, then with
// ".so" in its place. Main thread only, except the callback entry points (External_Callbacks.h).
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

// Argument and result kinds of a definition.
inline constexpr int32_t EXTERNAL_KIND_REAL = 0;
inline constexpr int32_t EXTERNAL_KIND_STRING = 1;
inline constexpr int32_t EXTERNAL_MAX_ARGS = 16;

// The definition's index, or -1 with a console line. The call type is not used.
int32_t DLL_Define(const char* path, const char* name, int32_t callType, int32_t argCount, const int32_t* kinds,
                   bool returnsString);
// Calls definition `index` with `argc` arguments. The result is the real 0, and nothing is called,
// for a bad index, a count other than the definition's, a released library, or "-ext".
void DLL_Call(int32_t index, int32_t argc, ScriptValue* args, ScriptValue& result);
// Releases the library whose mapped path is `path` (once) and disables every function of it.
void DLL_Free(const char* path);
// Forgets every definition (the libraries stay loaded, as they do at program exit).
void ExternalFunctions_Reset();

// The builtins. The fixed-count define builtins are External_DefineN<count>.
void External_Define(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
template <int32_t Count>
void External_DefineN(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// external_call: a negative id gives -1.
void External_Call(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// external_call0 to external_call8: the arguments after the id, whatever the id.
void External_CallN(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void External_Free(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

extern template void External_DefineN<0>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
extern template void External_DefineN<1>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
extern template void External_DefineN<2>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
extern template void External_DefineN<3>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
extern template void External_DefineN<4>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
extern template void External_DefineN<5>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
extern template void External_DefineN<6>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
extern template void External_DefineN<7>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
extern template void External_DefineN<8>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
