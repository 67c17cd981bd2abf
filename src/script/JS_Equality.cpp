/*
 * Compares two script values by the ECMAScript rules. Strict equality never converts; abstract
 * equality converts one operand at a time and calls itself again until the kinds match or no rule
 * applies. The relational comparison first turns both operands into primitives, then orders them
 * as text, as exact integers or as doubles. The last two report failure through their return code
 * and, on success, put the answer in the out value.
 */
#include "script/JS_Equality.h"

#include <cmath>
#include <cstring>

#include "core/Error_Runtime.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Utf16.h"

namespace {

bool IsIntegerKind(uint32_t kind) { return kind == VALUE_INT32 || kind == VALUE_INT64; }
// The kind the algorithms see: the integer kinds count as real.
uint32_t KindOf(const ScriptValue& v) { return IsIntegerKind(v.Kind()) ? uint32_t(VALUE_REAL) : v.Kind(); }

// Meant for the two integer kinds only; a value of another kind would have its payload read as an
// int64.
int64_t IntegerOf(const ScriptValue& v) { return v.Kind() == VALUE_INT32 ? v.i32 : v.i64; }
double NumberOf(const ScriptValue& v) {
    return v.Kind() == VALUE_REAL ? v.real : double(IntegerOf(v));
}

// A mixed pair is compared as doubles, so there an integer beyond 2^53 is rounded before the test.
bool NumbersEqual(const ScriptValue& x, const ScriptValue& y) {
    // Two integers compare exactly, beyond what a double holds.
    if (IsIntegerKind(x.Kind()) && IsIntegerKind(y.Kind())) return IntegerOf(x) == IntegerOf(y);
    return NumberOf(x) == NumberOf(y);  // NaN is unequal to everything, +0 equals -0
}

bool StringsEqual(const ScriptValue& x, const ScriptValue& y) {
    // A string value may have no text pointer; it counts as the empty string, since strcmp must
    // not be given null.
    const char* a = x.GetText();
    const char* b = y.GetText();
    return strcmp(a ? a : "", b ? b : "") == 0;
}

int32_t SetEquality(ScriptValue& out, bool equal) {
    out.real = equal ? 1.0 : 0.0;
    return JS_CONVERT_OK;
}

// The comparison after one operand was converted: the converted value replaces that side.
int32_t CompareConverted(ScriptValue& out, const ScriptValue& x, const ScriptValue& y, bool convertLeft, bool toNumber,
                         const char* failure) {
    ScopedValue converted;
    const ScriptValue& source = convertLeft ? x : y;
    // With toNumber clear the source is an object, which becomes a primitive that may still need
    // converting in the next round.
    const int32_t rc = toNumber ? JS_ToNumber(*converted, source) : F_JS_ToPrimitive(*converted, source, JS_HINT_NUMBER);
    // An exception is already on its way here, and throwing a TypeError as well would replace its
    // value.
    if (rc == JS_CONVERT_EXCEPTION) return rc;
    if (rc != JS_CONVERT_OK) {
        JS_ThrowTypeError(failure);
        return JS_CONVERT_FAILED;
    }
    // Each operand keeps its side, and the next round picks the next rule. For true == "1" the
    // left side becomes 1, then the text becomes 1, and two numbers compare equal.
    return convertLeft ? JS_AbstractEquality(out, *converted, y) : JS_AbstractEquality(out, x, *converted);
}

// Text order: code point by code point, a prefix before every longer text.
bool TextLess(const char* px, const char* py) {
    const size_t nx = strlen(px);
    const size_t ny = strlen(py);
    // These two tests settle equal texts and prefixes: "abc" against "ab" is not less, while "ab"
    // against "abc" is. What remains differs at some character.
    if (ny <= nx && memcmp(px, py, ny) == 0) return false;
    if (nx < ny && memcmp(px, py, nx) == 0) return true;
    Utf8Reader rx;
    Utf8Reader ry;
    rx.Init(px);
    ry.Init(py);
    for (;;) {
        const uint32_t a = rx.Next();
        const uint32_t b = ry.Next();
        if (a == 0 || b == 0) {
            // Only a cut character can end one text first after the prefix tests.
            Runtime_Error("I don't think we should get here...");
            return true;
        }
        if (a != b) return a < b;
    }
}

}  // namespace

bool JS_StrictEquals(const ScriptValue& x, const ScriptValue& y) {
    // KindOf folds the integer kinds into real, so an int32 1 strictly equals a real 1.
    const uint32_t kind = KindOf(x);
    if (kind != KindOf(y)) return false;
    switch (kind) {
        case VALUE_REAL: return NumbersEqual(x, y);
        case VALUE_STRING: return StringsEqual(x, y);
        case VALUE_UNDEFINED:
        case VALUE_NULL: return true;
        // Objects are equal only when they are the same object; their contents are not looked at.
        case VALUE_OBJECT: return x.obj == y.obj;
        case VALUE_BOOL: return x.real == y.real;
        default: return false;
    }
}

int32_t JS_AbstractEquality(ScriptValue& out, const ScriptValue& x, const ScriptValue& y) {
    const uint32_t kx = KindOf(x);
    const uint32_t ky = KindOf(y);
    if (kx == ky) return SetEquality(out, JS_StrictEquals(x, y));
    // Only numbers and strings count here. Undefined and null are left out, so against an object
    // they reach the final false without its conversion being run.
    const bool xPrimitive = kx == VALUE_REAL || kx == VALUE_STRING;
    const bool yPrimitive = ky == VALUE_REAL || ky == VALUE_STRING;
    if (kx == VALUE_REAL && ky == VALUE_STRING)
        return CompareConverted(out, x, y, false, true, "Failed to convert right-hand-side of == to a number.");
    if (kx == VALUE_STRING && ky == VALUE_REAL)
        return CompareConverted(out, x, y, true, true, "Failed to convert left-hand-side of == to a number.");
    if ((kx == VALUE_UNDEFINED && ky == VALUE_NULL) || (kx == VALUE_NULL && ky == VALUE_UNDEFINED))
        return SetEquality(out, true);
    // Booleans come before the object rules, so true against an object first becomes 1 against
    // that object, and the object is converted in the round after.
    if (kx == VALUE_BOOL)
        return CompareConverted(out, x, y, true, true, "Failed to convert left-hand-side of == to a number.");
    if (ky == VALUE_BOOL)
        return CompareConverted(out, x, y, false, true, "Failed to convert right-hand-side of == to a number.");
    if (xPrimitive && ky == VALUE_OBJECT)
        return CompareConverted(out, x, y, false, false, "Failed to convert right-hand-side of == to a primitive.");
    if (kx == VALUE_OBJECT && yPrimitive)
        return CompareConverted(out, x, y, true, false, "Failed to convert left-hand-side of == to a primitive.");
    return SetEquality(out, false);
}

int32_t JS_AbstractRelationalComparison(ScriptValue& out, const ScriptValue& x, const ScriptValue& y,
                                        bool leftFirst) {
    // The out value is cleared before the operands are read, so it must not be the same value as x
    // or y.
    out.FreePayload();
    out = ScriptValue::FromReal(0);
    ScopedValue px;
    ScopedValue py;
    int32_t rcFirst;
    int32_t rcSecond;
    // Converting an object can run script, which makes the order observable. When the first
    // conversion throws, the second is not run at all.
    if (leftFirst) {
        rcFirst = F_JS_ToPrimitive(*px, x, JS_HINT_NUMBER);
        rcSecond = rcFirst == JS_CONVERT_EXCEPTION ? rcFirst : F_JS_ToPrimitive(*py, y, JS_HINT_NUMBER);
    } else {
        rcFirst = F_JS_ToPrimitive(*py, y, JS_HINT_NUMBER);
        rcSecond = rcFirst == JS_CONVERT_EXCEPTION ? rcFirst : F_JS_ToPrimitive(*px, x, JS_HINT_NUMBER);
    }
    if (rcFirst == JS_CONVERT_EXCEPTION || rcSecond == JS_CONVERT_EXCEPTION) return JS_CONVERT_EXCEPTION;
    if (rcFirst != JS_CONVERT_OK || rcSecond != JS_CONVERT_OK) {
        JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
        return JS_CONVERT_FAILED;
    }
    bool less;
    // Only two strings compare as text: "10" is less than "9", but "10" against the number 9 is
    // compared as numbers and is not.
    if (px->Kind() == VALUE_STRING && py->Kind() == VALUE_STRING) {
        const char* a = px->GetText();
        const char* b = py->GetText();
        less = TextLess(a ? a : "", b ? b : "");
    } else if (IsIntegerKind(px->Kind()) && IsIntegerKind(py->Kind())) {
        less = IntegerOf(*px) < IntegerOf(*py);  // exactly, beyond what a double holds
    } else {
        ScopedValue nx;
        ScopedValue ny;
        if (JS_ToNumber(*nx, *px) == JS_CONVERT_EXCEPTION || JS_ToNumber(*ny, *py) == JS_CONVERT_EXCEPTION)
            return JS_CONVERT_EXCEPTION;
        // Undefined keeps NaN apart from a plain false. A caller that answers x <= y by negating y
        // < x would otherwise get true for NaN.
        if (std::isnan(nx->real) || std::isnan(ny->real)) {
            out = ScriptValue::OfKind(VALUE_UNDEFINED);
            return JS_CONVERT_OK;
        }
        less = nx->real < ny->real;  // the standard's infinity and zero cases are IEEE order
    }
    out.real = less ? 1.0 : 0.0;
    return JS_CONVERT_OK;
}
