// Script values to and from json-c values, for JSON.stringify and JSON.parse.
//
// Writing lists an object's own enumerable properties through the property iterator; nested
// objects are written as null, undefined as an empty object. Reading makes plain objects whose
// properties carry flags 7, Arrays of json arrays, and leaves null members out. The nesting of
// what is read is bounded by json-c's tokener depth.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

struct json_object;
class CInstance;

// JSON.stringify: argument 0 as JSON text. An object gives its members; any other value is
// written as json-c writes that kind.
void JS_JSON_Stringify(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// `out` (old payload released) becomes a new plain object holding the members of `json`.
void JS_ObjectFromJson(json_object* json, ScriptValue& out);
// Any parsed value: objects as above, arrays as Arrays, null as null, the other scalars as
// Json_ToValue gives them.
void JS_ValueFromJson(json_object* json, ScriptValue& out);
