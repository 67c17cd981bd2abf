/*
 * Turns script values into the C++ types that builtins work with. Each reader switches on the
 * argument's kind and takes the numeric kinds directly; the int32, uint32, int64 and double
 * readers also send strings and objects through the object model and then treat the number like a
 * real argument. What remains is reported under the name held by the current builtin entry, so a
 * useful message depends on the call gate having set it. The last function goes the other way and
 * builds an array result.
 */
#include "core/Code_Args.h"

#include <cmath>

#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"
#include "core/Value_ToNumber.h"

namespace {
// The fallback keeps a null entry from being dereferenced when a reader runs outside a builtin
// call.
const char* BuiltinName() { return g_pCurrentBuiltin ? g_pCurrentBuiltin->name : "<unknown>"; }
int KindOf(const ScriptValue& v) { return int(v.Kind()); }

// The number of a string or object argument. False when the object model yields no number (an
// object without a primitive), which the readers treat as a rejected kind.
bool ConvertedNumber(const ScriptValue& arg, double& number) {
    // The conversion writes to a temporary, leaving the argument untouched. `number` is set only
    // on success, so callers must test the return value before reading their uninitialised
    // variable.
    ScopedValue temp(ScriptValue::OfKind(VALUE_UNDEFINED));
    if (JS_ToNumber(*temp, arg) != JS_CONVERT_OK || temp->Kind() != VALUE_REAL) return false;
    number = temp->real;
    return true;
}

bool IsStringOrObject(const ScriptValue& v) { return v.Kind() == VALUE_STRING || v.Kind() == VALUE_OBJECT; }
bool IsFinite(double d) { return std::isfinite(d); }

// The real rules of the integer readers: NaN and infinities give 0.
int32_t RealToInt32(double d) { return IsFinite(d) ? Value_RealToInt32(d) : 0; }
int64_t RealToInt64(double d) { return IsFinite(d) ? Value_RealToInt64(d) : 0; }
uint32_t RealToUInt32(double d) { return uint32_t(uint64_t(RealToInt64(d))); }
}  // namespace

intptr_t Arg_GetIntOrPointer(const ScriptValue* args, int32_t i) {
    const ScriptValue& arg = args[i];
    switch (arg.Kind()) {
        case VALUE_REAL:
            // This calls the conversion directly, without the finite test in RealToInt64, so NaN
            // does not turn into 0 here.
            return intptr_t(Value_RealToInt64(arg.real));
        case VALUE_INT32:
            return arg.i32;
        case VALUE_INT64:
            return intptr_t(arg.i64);
        case VALUE_PTR:
            return reinterpret_cast<intptr_t>(arg.ptr);
        default:
            Runtime_Error("%s argument %d incorrect type (%d) expecting a Number or Pointer", BuiltinName(), i + 1,
                          KindOf(arg));
            return -1;
    }
}

bool Arg_GetBool(const ScriptValue* args, int32_t i) {
    const ScriptValue& arg = args[i];
    switch (arg.Kind()) {
        case VALUE_REAL:
            // Exactly 0.5, negative numbers and NaN all fail this comparison and read as false.
            return arg.real > 0.5;
        case VALUE_BOOL:
            // A bool keeps its value in the `real` field, but is tested against zero instead of
            // the 0.5 threshold.
            return arg.real != 0.0;
        case VALUE_INT32:
            // Negative integers are false too, so -1 does not count as true.
            return arg.i32 > 0;
        case VALUE_INT64:
            return arg.i64 > 0;
        default:
            Runtime_Error("%s argument %d incorrect type (%d) expecting a Number (QxGB)", BuiltinName(), i + 1,
                          KindOf(arg));
            return false;
    }
}

// The slow path behind Arg_GetInt32: it receives whatever Arg_TryInt32 refuses, including reals
// that truncate to INT32_MIN, and so must handle reals itself.
int32_t Arg_GetInt32Any(const ScriptValue* args, int32_t i) {
    const ScriptValue& arg = args[i];
    double number;
    switch (arg.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return RealToInt32(arg.real);
        case VALUE_INT32:
            return arg.i32;
        case VALUE_INT64:
            // Keeps the low 32 bits, so 4294967298 reads as 2 and 4294967295 as -1.
            return int32_t(uint32_t(uint64_t(arg.i64)));
        default:
            // The kind test comes first, so pointers and undefined values go straight to the error
            // and never reach the object model.
            if (IsStringOrObject(arg) && ConvertedNumber(arg, number)) return RealToInt32(number);
            Runtime_Error("%s argument %d incorrect type (%d) expecting a Number (QxGI32)", BuiltinName(), i + 1,
                          KindOf(arg));
            return 0;
    }
}

uint32_t Arg_GetUInt32(const ScriptValue* args, int32_t i) {
    const ScriptValue& arg = args[i];
    double number;
    switch (arg.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return RealToUInt32(arg.real);
        case VALUE_INT32:
            // Negative values wrap: -1 reads as 4294967295.
            return uint32_t(arg.i32);
        case VALUE_INT64:
            return uint32_t(uint64_t(arg.i64));
        default:
            if (IsStringOrObject(arg) && ConvertedNumber(arg, number)) return RealToUInt32(number);
            Runtime_Error("%s argument %d incorrect type (%d) expecting a Number (QxGU32)", BuiltinName(), i + 1,
                          KindOf(arg));
            return 0;
    }
}

int64_t Arg_GetInt64(const ScriptValue* args, int32_t i) {
    const ScriptValue& arg = args[i];
    double number;
    switch (arg.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return RealToInt64(arg.real);
        case VALUE_INT32:
            return arg.i32;
        case VALUE_INT64:
            return arg.i64;
        default:
            // A string passes through a double on its way here, so whole numbers beyond 2^53 may
            // be rounded, while an int64 argument stays exact.
            if (IsStringOrObject(arg) && ConvertedNumber(arg, number)) return RealToInt64(number);
            Runtime_Error("%s argument %d incorrect type expecting a Number", BuiltinName(), i + 1);
            return 0;
    }
}

double Arg_GetReal(const ScriptValue* args, int32_t i) {
    const ScriptValue& arg = args[i];
    double number;
    switch (arg.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return arg.real;
        case VALUE_INT32:
            return arg.i32;
        case VALUE_INT64:
            // Magnitudes above 2^53 may round to the nearest double.
            return double(arg.i64);
        default:
            if (IsStringOrObject(arg) && ConvertedNumber(arg, number)) return number;
            Runtime_Error("%s argument %d incorrect type (%d) expecting a Number (QxGR)", BuiltinName(), i + 1,
                          KindOf(arg));
            return 0.0;
    }
}

float Arg_GetFloat(const ScriptValue* args, int32_t i) {
    const ScriptValue& arg = args[i];
    switch (arg.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            // The finite test runs before narrowing, so NaN and infinities never reach
            // Value_RealToFloat.
            return IsFinite(arg.real) ? Value_RealToFloat(arg.real) : 0.0f;
        case VALUE_INT32:
            return float(arg.i32);
        case VALUE_INT64:
            return float(arg.i64);
        default:
            Runtime_Error("%s argument %d incorrect type (%d) expecting a Number (QxGF)", BuiltinName(), i + 1,
                          KindOf(arg));
            return 0.0f;
    }
}

const char* Arg_GetString(const ScriptValue* args, int32_t i) {
    const ScriptValue& arg = args[i];
    switch (arg.Kind()) {
        case VALUE_STRING:
            // No copy is made here, so a builtin that needs the text after its call has to copy
            // it.
            return arg.GetText();
        case VALUE_OBJECT:
            return nullptr;
        default:
            Runtime_Error("%s argument %d incorrect type (%d) expecting a String (QxGS)", BuiltinName(), i + 1,
                          KindOf(arg));
            return nullptr;
    }
}

// Built in a value of its own, then handed over: releasing the builder leaves the array without an
// owner, so the variable the result is stored in claims it.
void Result_SetRealRow(ScriptValue& result, const double* values, int32_t count) {
    ScriptValue row = ScriptValue::OfKind(VALUE_UNDEFINED);
    // Elements are stored from the last index down to 0. With a count of 0 nothing is stored, and
    // the result ends up undefined instead of an empty array.
    for (int32_t i = count - 1; i >= 0; --i) ScriptValue_SetElement(row, ScriptValue::FromReal(values[i]), i);
    result.Assign(row);
    row.FreePayload();
}
