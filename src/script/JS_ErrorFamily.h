// The error prototypes' toString, the RegExp constructor, which is present but has no
// regular-expression engine behind it (every use throws "unimplemented function"), and JSON.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

// "name: message", or whichever of the two is not empty.
void JS_Error_ToString(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// An error prototype's own toString.
void JS_InstallErrorToString(QxObjectBase* prototype);
// RegExp.prototype and the RegExp constructor, which the global object gets as "RegExp".
void JS_InstallRegExp(QxObjectBase* global);

// JSON.parse (text): the text read whole by json-c into script values; a reviver is ignored.
void JS_JSON_Parse(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// The JSON object ("parse" and "stringify"), which the global object gets as "JSON".
void JS_InstallJson(QxObjectBase* global);
