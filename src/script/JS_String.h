// String: the constructor, String objects with their code-unit index properties, and the
// methods of String.prototype. Positions count UTF-16 code units; replace, split and
// localeCompare work on the UTF-8 bytes. There are no regular expressions: search strings are
// plain text.
#pragma once
#include <cstdint>
#include <string>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

// The code unit of a value: ToNumber truncated to its low 16 bits; NaN, zeros and infinities 0.
uint16_t JS_ToUint16(const ScriptValue& value);
// UTF-8 of code units: surrogate pairs combine, a lone high surrogate is dropped unless it is the
// last unit, a lone low one is written as it is, and a unit 0 ends the text.
std::string JS_CodeUnitsToString(const uint16_t* units, int32_t count);

void JS_String_Call(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_Construct(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_GetOwnProperty(QxObjectBase* object, ScriptValue& out, const char* name);

// String.prototype and the String constructor, which the global object gets as "String".
void JS_InstallString(QxObjectBase* global);
