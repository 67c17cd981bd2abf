// The conversions of the object model: ToBoolean, ToInteger, ToInt32, ToUint32, ToString,
// ToObject and ToPrimitive with [[DefaultValue]]. ToNumber is the core's JS_ToNumber
// (core/Value_ToNumber.h), which reaches objects and Unicode white space through the services the
// model installs.
//
// Routines that can run script code answer a code: JS_CONVERT_OK, JS_CONVERT_FAILED (an object
// yielded no primitive) or JS_CONVERT_EXCEPTION (a script exception is propagating).
#pragma once
#include <cstdint>

#include "core/Value_Script.h"
#include "core/Value_ToNumber.h"

class CInstance;
class QxObjectBase;

// Hints of ToPrimitive: the kind number asked for. Any other value means no hint.
enum : int32_t {
    JS_HINT_NUMBER = 0,  // also 7 and 10, the integer kinds
    JS_HINT_STRING = 1,
    JS_HINT_NONE = -1,
};

bool JS_ToBoolean(const ScriptValue& value);
// NaN 0, infinities and zeros as they are, else the sign times the floor of the magnitude.
double JS_ToInteger(const ScriptValue& value);
int32_t JS_ToInt32(ScriptValue& out, const ScriptValue& value);
int32_t JS_ToUint32(ScriptValue& out, const ScriptValue& value);
// `out` becomes a new string value (unset on failure).
int32_t JS_ToString(ScriptValue& out, const ScriptValue& value);

int32_t F_JS_ToPrimitive(ScriptValue& out, const ScriptValue& value, int32_t hint);
int32_t JS_Object_DefaultValue(QxObjectBase* object, ScriptValue& out, int32_t hint);

// 0, or 1 when the value has no object form (undefined, null, other kinds).
int32_t F_JS_ToObject(ScriptValue& out, const ScriptValue& value);
// F_JS_ToObject for the Object constructor: the wrappers get the caller's argument count.
int32_t JS_ToObjectForConstructor(ScriptValue& out, QxObjectBase* function, CInstance* self, int32_t argc,
                                  const ScriptValue& value);
// Only objects pass.
int32_t JS_ToObjectStrict(ScriptValue& out, const ScriptValue& value);

// The low 32 bits of a truncated number, as the two conversions read them: ToInt32 those of the
// exact integer, ToUint32 those of its 64-bit form (0 from 2^63 on).
int32_t JS_Int32Of(double d);
uint32_t JS_Uint32Of(double d);
