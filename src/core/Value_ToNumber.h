// Number conversion of script values by the object model's rules, used by the argument readers
// of builtins for string and object arguments.
//
// Objects convert through their primitive and white space is tested by code point, both through
// the services the object model installs (Value_ObjectModel.h); without the model an object
// converts to nothing (code 1) and white space is the ASCII set.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

enum : int32_t {
    JS_CONVERT_OK = 0,
    JS_CONVERT_FAILED = 1,     // an object yielded no primitive
    JS_CONVERT_EXCEPTION = 2,  // a script exception is propagating
};

// Reals and bools as they are, int32 and int64 widened, null 0, undefined NaN, strings by the
// number grammar (leading and trailing white space, "0x" hexadecimal wrapping in 32 bits,
// "Infinity" with an optional sign, else a decimal number; anything left over gives NaN),
// objects by their primitive under the number hint (codes 1 and 2 come back as they are). For
// arrays, pointers and the other kinds `out` is left as the caller initialised it.
int32_t JS_ToNumber(ScriptValue& out, const ScriptValue& value);
