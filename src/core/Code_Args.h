// Typed readers of builtin arguments, and the setters of a builtin's result.
//
// Argument i is element i of the argument array. Each reader converts between the numeric kinds
// by its own rules; a kind it rejects is reported through Runtime_Error with the running
// builtin's name and the argument number i + 1, and the reader then yields its default (the run
// only goes on in error-capture mode or a chained launch). A string or object argument read as a
// number is converted by the object model's number syntax first.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Value_Script.h"

// Pointer-sized. Reals truncate toward zero (NaN and out-of-range give INT64_MIN, the processor's
// conversion); int32 sign-extends; int64 and pointers are taken whole. Bools, strings and objects
// are rejected. Default -1.
intptr_t Arg_GetIntOrPointer(const ScriptValue* args, int32_t i);
// Reals above 0.5, bools not 0, int32 and int64 above 0 are true. Default false.
bool Arg_GetBool(const ScriptValue* args, int32_t i);
// NaN and infinities give 0; other reals truncate toward zero. Default 0.
int32_t Arg_GetInt32Any(const ScriptValue* args, int32_t i);
// Most builtins read a real that fits, as an index or an id: that case stays in the caller, and
// this reads it without a call. False (`out` untouched) for everything else, and for the reals
// that truncate to INT32_MIN: the processor's truncation gives that one answer for NaN and every
// real outside the int32 range, so testing for it is the whole range check (the general reader
// gives -2^31 itself).
inline bool Arg_TryInt32(const ScriptValue& arg, int32_t& out) {
#if defined(__SSE2__)
    const int32_t n = _mm_cvttsd_si32(_mm_set_sd(arg.real));
#else
    const int32_t n = std::fabs(arg.real) < 2147483648.0 ? int32_t(arg.real) : INT32_MIN;
#endif
    if (arg.Kind() != VALUE_REAL || n == INT32_MIN) return false;
    out = n;
    return true;
}
inline int32_t Arg_GetInt32(const ScriptValue* args, int32_t i) {
    int32_t n;
    return Arg_TryInt32(args[i], n) ? n : Arg_GetInt32Any(args, i);
}
// Reals truncate to 64 bits and keep the low 32. Default 0.
uint32_t Arg_GetUInt32(const ScriptValue* args, int32_t i);
int64_t Arg_GetInt64(const ScriptValue* args, int32_t i);
// Every real as it is, NaN included. Default 0.0.
double Arg_GetReal(const ScriptValue* args, int32_t i);
// Reals rounded to single precision, NaN and infinities 0; strings are rejected. Default 0.0.
float Arg_GetFloat(const ScriptValue* args, int32_t i);
// The text of a string argument, null when the string has none; an object gives null without a
// message. Every string builtin accepts a null text. Default null.
const char* Arg_GetString(const ScriptValue* args, int32_t i);

// A builtin's result arrives undefined; each setter releases whatever it holds all the same, so a
// routine may set it more than once.
inline void Result_SetReal(ScriptValue& result, double value) {
    if (result.NeedsRelease()) result.FreePayload();
    result = ScriptValue::FromReal(value);
}
// 1 or 0, as a real.
inline void Result_SetBool(ScriptValue& result, bool value) { Result_SetReal(result, value ? 1.0 : 0.0); }
// A new string value holding the text up to its first zero byte.
inline void Result_SetText(ScriptValue& result, const std::string& text) { result.SetString(text.c_str()); }
// A new one-row array of the reals, which the caller's variable claims when it stores it.
void Result_SetRealRow(ScriptValue& result, const double* values, int32_t count);
