/*
 * Converts script values between kinds and reports through a code whether it worked. Numeric
 * conversions go through JS_ToNumber into a double and take integer bits from that. An object
 * headed for a string first becomes a primitive by way of its own valueOf and toString, which may
 * run script code and throw. In the other direction, primitives are wrapped by constructors, the
 * number and string ones taken from the standard objects, so those must be registered before such
 * a value has an object form.
 */
#include "script/JS_Convert.h"

#include <bit>
#include <cmath>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "script/JS_Function.h"
#include "script/JS_NumberText.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

namespace {

// ToNumber into a double; the code of the conversion.
int32_t NumberFrom(const ScriptValue& value, double& number) {
    ScopedValue converted(ScriptValue::FromReal(0));
    const int32_t code = JS_ToNumber(*converted, value);
    // Gives 0 unless the conversion left a real, so number is defined even when the code reports a
    // failure.
    number = converted->Kind() == VALUE_REAL ? converted->real : 0;
    return code;
}

constexpr double kTwo32 = 4294967296.0;

// Truncation toward zero into 64 bits; NaN, infinities and magnitudes from 2^63 give 0.
uint64_t LowBits(double d) {
    // Converting a double to int64_t outside its range is undefined in C++, so these values are
    // turned away before the cast.
    if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775808.0) return 0;
    return uint64_t(int64_t(std::trunc(d)));
}

// The low 32 bits of the exact integer, whatever its size: fmod is exact, and so is the sum
// that makes a negative remainder positive.
uint32_t Low32Bits(double d) {
    // Needed before fmod, which gives NaN for an infinity. For example 4294967301 leaves 5, and -1
    // leaves -1, which becomes 4294967295.
    if (!std::isfinite(d)) return 0;
    const double r = std::fmod(std::trunc(d), kTwo32);
    return uint32_t(r < 0 ? r + kTwo32 : r);
}

void NumberText(ScriptValue& out, double d) {
    if (std::isnan(d)) return out.SetString("NaN");
    if (std::isinf(d)) return out.SetString(d > 0 ? "Infinity" : "-Infinity");
    // Catches negative zero too, which compares equal to 0 and so prints without a sign.
    if (d == 0) return out.SetString("0");
    char buffer[JS_NUMBER_TEXT_SIZE];
    JS_NumberToText(buffer, d);
    out.SetString(buffer);
}

bool IsNumberHint(int32_t hint) { return hint == JS_HINT_NUMBER || hint == VALUE_INT32 || hint == VALUE_INT64; }

// A wrapper object from a registered constructor; 1 while the constructor is not built.
int32_t Wrap(BuiltinRoutine constructor, ScriptValue& out, CInstance* self, int32_t argc, const ScriptValue& value) {
    if (!constructor) return JS_CONVERT_FAILED;
    ScriptValue arg = value;
    out.FreePayload();
    // Cleared first, so that the check after the call sees an object only if the constructor
    // produced one.
    out = ScriptValue::OfKind(VALUE_UNDEFINED);
    constructor(out, self, nullptr, argc, &arg);
    return JS_ObjectOf(out) ? JS_CONVERT_OK : JS_CONVERT_FAILED;
}

int32_t BooleanObject(ScriptValue& out, const ScriptValue& value) {
    ScriptValue arg = value;
    JS_CreateBooleanObject(out, nullptr, nullptr, 1, &arg);
    return JS_CONVERT_OK;
}

// Copies the reference: the result names the same object, so its identity is kept.
int32_t CopyObject(ScriptValue& out, const ScriptValue& value) {
    out.FreePayload();
    out = JS_ObjectValue(value.obj);
    return JS_CONVERT_OK;
}

// The object form of a value. The Object constructor's form hands the wrappers its caller's
// argument count and takes no int64.
int32_t ToObject(ScriptValue& out, const ScriptValue& value, CInstance* self, int32_t argc, bool forConstructor) {
    const JS_StandardObjects& standard = JS_Standard();
    switch (value.Kind()) {
        case VALUE_INT64:
            // Leaves the switch for the runtime error below, while F_JS_ToObject wraps an int64
            // like the other numbers.
            if (forConstructor) break;
            [[fallthrough]];
        case VALUE_REAL:
        case VALUE_INT32:
            return Wrap(standard.numberConstructor, out, self, argc, value);
        case VALUE_STRING:
            return Wrap(standard.stringConstructor, out, self, argc, value);
        case VALUE_BOOL:
            return BooleanObject(out, value);
        case VALUE_OBJECT:
            return CopyObject(out, value);
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return JS_CONVERT_FAILED;
        default:
            break;
    }
    if (forConstructor) {
        Runtime_Error("Calling ToObject on an unhandled type %d", int(value.Kind()));
    } else {
        Runtime_Error("unhandled type (%d) for F_JS_ToObject", int(value.Kind()));
    }
    return JS_CONVERT_FAILED;
}

}  // namespace

bool JS_ToBoolean(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: {
            const double d = JS_NumberOf(value);
            return !(d == 0 || std::isnan(d));
        }
        case VALUE_STRING: {
            const char* text = value.GetText();
            // Only a null or empty text is false; the string "0" is true.
            return text && *text;
        }
        case VALUE_OBJECT:
            return true;
        case VALUE_BOOL:
            return value.real != 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return false;
        default:
            Runtime_Error("unhandled type (%d) for JS_ToBoolean", int(value.Kind()));
            return false;
    }
}

double JS_ToInteger(const ScriptValue& value) {
    double d = 0;
    NumberFrom(value, d);
    if (std::isnan(d)) return 0;
    if (std::isinf(d) || d == 0) return d;
    // Floors the magnitude and puts the sign back, which truncates toward zero: -3.7 gives -3 and
    // -0.5 gives -0, where a plain floor would give -4 and -1.
    return std::copysign(std::floor(std::fabs(d)), d);
}

// The two differ for large numbers: 9223372036854777856, which is 2^63 + 2048, gives 2048 here and
// 0 in JS_Uint32Of. For -1 the results are -1 and 4294967295.
int32_t JS_Int32Of(double d) { return int32_t(Low32Bits(d)); }
uint32_t JS_Uint32Of(double d) { return uint32_t(LowBits(d)); }

int32_t JS_ToInt32(ScriptValue& out, const ScriptValue& value) {
    double d = 0;
    // A nonzero code is returned before out is written, so the caller's value survives a failure.
    if (const int32_t code = NumberFrom(value, d)) return code;
    JS_SetReal(out, JS_Int32Of(d));
    return JS_CONVERT_OK;
}

int32_t JS_ToUint32(ScriptValue& out, const ScriptValue& value) {
    double d = 0;
    if (const int32_t code = NumberFrom(value, d)) return code;
    JS_SetReal(out, JS_Uint32Of(d));
    return JS_CONVERT_OK;
}

int32_t JS_ToString(ScriptValue& out, const ScriptValue& value) {
    out.FreePayload();
    // Runs before value is read, so out and value must be different variables; the same one would
    // read as unset.
    out = ScriptValue::OfKind(VALUE_UNSET);
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            NumberText(out, JS_NumberOf(value));
            break;
        case VALUE_STRING:
            out.Assign(value);
            // The new string is a value of its own and keeps no property flags.
            out.flags = 0;
            break;
        case VALUE_UNDEFINED:
            out.SetString("undefined");
            break;
        case VALUE_NULL:
            out.SetString("null");
            break;
        case VALUE_BOOL:
            out.SetString(value.real != 0 ? "true" : "false");
            break;
        case VALUE_OBJECT: {
            ScopedValue primitive(ScriptValue::OfKind(VALUE_UNDEFINED));
            const int32_t code = F_JS_ToPrimitive(*primitive, value, JS_HINT_STRING);
            if (code != JS_CONVERT_OK) return code;
            // Recurses one level at most, as a successful ToPrimitive hands back a primitive.
            return JS_ToString(out, *primitive);
        }
        default:
            out.SetString("[[unknown]]");
            break;
    }
    return JS_CONVERT_OK;
}

int32_t F_JS_ToPrimitive(ScriptValue& out, const ScriptValue& value, int32_t hint) {
    if (JS_IsPrimitive(value)) {
        out.Assign(value);
        return JS_CONVERT_OK;
    }
    if (value.Kind() == VALUE_OBJECT && value.obj) return JS_Object_DefaultValue(value.obj, out, hint);
    Runtime_Error("unhandled type for F_JS_ToPrimitive");
    return JS_CONVERT_FAILED;
}

int32_t JS_Object_DefaultValue(QxObjectBase* object, ScriptValue& out, int32_t hint) {
    // Without a usable hint a Date prefers its string form and every other object its number form.
    if (hint != JS_HINT_STRING && !IsNumberHint(hint)) hint = JS_HasClass(object, "Date") ? JS_HINT_STRING : JS_HINT_NUMBER;
    const char* const order[2] = {hint == JS_HINT_STRING ? "toString" : "valueOf",
                                  hint == JS_HINT_STRING ? "valueOf" : "toString"};
    for (const char* name : order) {
        // Looked up inside the loop, so the second method is fetched only after the first gave no
        // primitive, and any change that call made to the object is seen.
        ScopedValue method;
        JS_GetValue(object, *method, name);
        if (!JS_IsCallable(*method)) continue;
        ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
        if (JS_Call(object, *result, method->obj, 0, nullptr) == JS_CONVERT_EXCEPTION) return JS_CONVERT_EXCEPTION;
        // An object as result is dropped and the next method tried: with a number hint, a valueOf
        // that returns an object and a toString that returns "5" give "5". If neither yields a
        // primitive, out stays untouched.
        if (JS_IsPrimitive(*result)) {
            out.Assign(*result);
            return JS_CONVERT_OK;
        }
    }
    return JS_CONVERT_FAILED;
}

int32_t F_JS_ToObject(ScriptValue& out, const ScriptValue& value) { return ToObject(out, value, nullptr, 1, false); }

int32_t JS_ToObjectForConstructor(ScriptValue& out, QxObjectBase*, CInstance* self, int32_t argc,
                                  const ScriptValue& value) {
    return ToObject(out, value, self, argc, true);
}

int32_t JS_ToObjectStrict(ScriptValue& out, const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_OBJECT:
            return CopyObject(out, value);
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return JS_CONVERT_FAILED;
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            out_printf("should be converting this to a Boolean or Number but they don't exist yet\n");
            return JS_CONVERT_FAILED;
        case VALUE_STRING:
            out_printf("should be converting this to a String but they don't exist yet\n");
            return JS_CONVERT_FAILED;
        default:
            Runtime_Error("unhandled type for F_JS_ToObject");
            return JS_CONVERT_FAILED;
    }
}
