// Small helpers shared by the builtin families of the data subsystem: setting a builtin's result
// (which arrives undefined and holding nothing) and registering a table of builtins.
#pragma once
#include <optional>
#include <string>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

inline void File_SetReal(ScriptValue& result, double value) { result = ScriptValue::FromReal(value); }
inline void File_SetBool(ScriptValue& result, bool value) { result = ScriptValue::FromReal(value ? 1.0 : 0.0); }
inline void File_SetString(ScriptValue& result, const std::string& text) { result.InitString(text.c_str()); }
// Nothing set (the result stays undefined) when there is no value.
template <typename T>
void File_SetOptionalReal(ScriptValue& result, const std::optional<T>& value) {
    if (value) File_SetReal(result, double(*value));
}
inline void File_SetOptionalString(ScriptValue& result, const std::optional<std::string>& text) {
    if (text) File_SetString(result, *text);
}

// One row of a family's registration table; every row is registered with flag 0 unless it says.
struct FileBuiltinEntry {
    const char* name;
    BuiltinRoutine routine;
    int32_t argCount;
    uint8_t flag = 0;
};

template <size_t N>
void File_RegisterTable(const FileBuiltinEntry (&table)[N]) {
    for (const FileBuiltinEntry& entry : table) Code_Function_Add(entry.name, entry.routine, entry.argCount, entry.flag);
}
