// What the math, string and digest builtin families share: setting a call's result and
// registering a table of entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Code_Builtins.h"

struct FunctionEntry {
    const char* name;
    BuiltinRoutine routine;
    int32_t argCount;
    uint8_t flag;
};

// Registers the entries in order, so their ids follow the table.
template <size_t N>
void Function_AddAll(const FunctionEntry (&entries)[N]) {
    for (const FunctionEntry& e : entries) Code_Function_Add(e.name, e.routine, e.argCount, e.flag);
}

inline void Result_SetReal(ScriptValue& result, double d) {
    result.FreePayload();
    result = ScriptValue::FromReal(d);
}

// A new string value holding the text up to its first zero byte.
inline void Result_SetText(ScriptValue& result, const std::string& text) { result.SetString(text.c_str()); }
