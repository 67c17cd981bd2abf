/*
 * Converts script values to numbers and pointers, computes with them and compares them. Where the
 * left operand is a script value, its kind decides the arithmetic, and the right one is read to
 * match through AsReal, AsInt32 or AsInt64. Subtraction, multiplication and division share Apply;
 * addition between two values has its own path in AddAssign, since it also joins strings.
 * Comparison instead weighs both kinds to choose how the pair is compared, and answers -1, 0 or 1.
 * The conversions report a kind they cannot read and then yield zero or null.
 */
#include "core/Value_Ops.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"

// ---- numeric views ----

namespace {
// Base-10 prefix as strtol reads it, clamped like a 32-bit long.
int32_t TextToInt32(const char* text) {
    // Parsed in 64 bits and clamped by hand, because the width of long differs between platforms.
    // "12abc" gives 12, "abc" gives 0 and "3000000000" gives 2147483647; digits beyond 64 bits
    // saturate in strtoll and are clamped the same way.
    long long n = std::strtoll(text, nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return int32_t(n);
}

// Keeps the low 32 bits and drops the rest: 4294967297 becomes 1.
int32_t LowWord(int64_t n) { return int32_t(uint32_t(uint64_t(n))); }
}  // namespace

double ScriptValue::AsReal() {
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            // A bool keeps its value in the real field, so it needs no conversion of its own.
            return real;
        case VALUE_STRING: {
            const char* text = GetText();
            // Reads the longest numeric prefix, so "3.5kg" gives 3.5. strtod also accepts
            // hexadecimal: "0x10" is 16 here but 0 in AsInt32, whose parse is base 10.
            return text ? std::strtod(text, nullptr) : 0.0;
        }
        case VALUE_ARRAY:
            // An array stands for its element 0, and the call recurses when that is an array too.
            // The element pointer is used without a test, so ElementForWrite must return one.
            return ElementForWrite(0)->AsReal();
        case VALUE_INT32:
            return i32;
        case VALUE_INT64:
            return double(i64);
        case VALUE_UNDEFINED:
            // Undefined counts as 0 without a report, whereas unset is an error.
            return 0.0;
        case VALUE_UNSET:
            Runtime_Error("REAL argument is unset");
            return 0.0;
        default:
            // Pointers end up here as well; AsInt32 and AsInt64 do accept them.
            Runtime_Error("REAL argument incorrect type %d", int(Kind()));
            return 0.0;
    }
}

// Values too large for 32 bits end differently by kind. 3000000000 gives -2147483648 from a real,
// which is the out-of-range answer, -1294967296 from an int64, which keeps its low word, and
// 2147483647 from text, which is clamped.
int32_t ScriptValue::AsInt32() {
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return Value_RealToInt32(real);
        case VALUE_STRING: {
            const char* text = GetText();
            return text ? TextToInt32(text) : 0;
        }
        case VALUE_ARRAY:
            return ElementForWrite(0)->AsInt32();
        case VALUE_INT32:
            return i32;
        case VALUE_INT64:
            return LowWord(i64);
        case VALUE_PTR:
            return LowWord(int64_t(intptr_t(ptr)));
        case VALUE_UNDEFINED:
            return 0;
        case VALUE_UNSET:
            Runtime_Error("I32 argument is unset");
            return 0;
        default:
            Runtime_Error("I32 argument incorrect type %d", int(Kind()));
            return 0;
    }
}

int64_t ScriptValue::AsInt64() {
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return Value_RealToInt64(real);
        case VALUE_STRING: {
            const char* text = GetText();
            // Text beyond the 64-bit range saturates at its nearer end, while an out-of-range real
            // gives INT64_MIN on either side.
            return text ? std::strtoll(text, nullptr, 10) : 0;
        }
        case VALUE_ARRAY:
            return ElementForWrite(0)->AsInt64();
        case VALUE_INT32:
            return i32;
        case VALUE_INT64:
            return i64;
        case VALUE_PTR:
            return int64_t(intptr_t(ptr));  // pointers are 64 bits wide here: the whole pointer
        case VALUE_UNDEFINED:
            return 0;
        case VALUE_UNSET:
            Runtime_Error("I64 argument is unset");
            return 0;
        default:
            Runtime_Error("I64 argument incorrect type %d", int(Kind()));
            return 0;
    }
}

void* ScriptValue::AsPointer() {
    // Pointers are 64 bits wide here, so numbers convert at full width rather than to 32 bits.
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return reinterpret_cast<void*>(intptr_t(Value_RealToInt64(real)));
        case VALUE_STRING: {
            const char* text = GetText();
            // Text is read as hexadecimal, with or without a 0x prefix, unlike the decimal parse
            // of the integer conversions: "10" is address 16.
            return text ? reinterpret_cast<void*>(uintptr_t(std::strtoull(text, nullptr, 16))) : nullptr;
        }
        case VALUE_ARRAY:
            return ElementForWrite(0)->AsPointer();
        case VALUE_INT32:
            // Widening through intptr_t extends the sign, so -1 becomes a pointer with every bit
            // set.
            return reinterpret_cast<void*>(intptr_t(i32));
        case VALUE_INT64:
            return reinterpret_cast<void*>(intptr_t(i64));
        case VALUE_PTR:
            return ptr;
        case VALUE_UNDEFINED:
            return nullptr;
        case VALUE_UNSET:
            Runtime_Error("PTR argument is unset");
            return nullptr;
        default:
            Runtime_Error("PTR argument incorrect type %d", int(Kind()));
            return nullptr;
    }
}

// ---- arithmetic ----

namespace {
// Operators copy their left operand once. Numbers hold no references, so for them (the hot case)
// the copy is the bits; everything else goes through Assign.
void CopyInto(ScriptValue& result, const ScriptValue& a) {
    switch (a.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT32:
        case VALUE_INT64:
            // Nothing held by result is released here, so it must be a fresh value, as it is at
            // each call in these operators.
            result = a;
            break;
        default:
            result.Assign(a);
            break;
    }
}

// Addition is absent because AddAssign handles it together with string joining.
enum class Arith { Subtract, Multiply, Divide };

const char* CompoundName(Arith op) {
    switch (op) {
        case Arith::Subtract:
            return "-=";
        case Arith::Multiply:
            return "*=";
        default:
            return "/=";
    }
}

double ApplyReal(Arith op, double a, double b) {
    switch (op) {
        case Arith::Subtract:
            return a - b;
        case Arith::Multiply:
            return a * b;
        default:
            // Division of reals by zero follows IEEE rules and gives an infinity or NaN, with no
            // error raised, unlike the integer kinds.
            return a / b;
    }
}

// Integer arithmetic wraps; the quotient of the most negative number by -1 wraps to itself.
template <typename Int>
Int ApplyInt(Arith op, Int a, Int b) {
    using Unsigned = std::make_unsigned_t<Int>;
    switch (op) {
        case Arith::Subtract:
            return Int(Unsigned(a) - Unsigned(b));
        case Arith::Multiply:
            return Int(Unsigned(a) * Unsigned(b));
        default:
            // Needs a nonzero b, which Apply ensures through DividesByZero. Other quotients
            // truncate toward zero, so -7 / 2 is -3.
            return b == -1 ? Int(Unsigned(0) - Unsigned(a)) : Int(a / b);
    }
}

bool DividesByZero(Arith op, int64_t divisor) {
    // Returning true after the report makes the caller skip the division, which would be undefined
    // for integers.
    if (op != Arith::Divide || divisor != 0) return false;
    Runtime_Error("DoDiv :: Divide by zero");
    return true;
}

// The right operand is converted to the left one's kind before computing, so order matters: int32
// 7 divided by real 2.5 is 7 / 2, giving 3, while real 7 divided by int32 2 gives 3.5. A divisor
// of 0.5 under an integer left operand truncates to 0 and raises the divide-by-zero error. The
// result keeps the left operand's kind, bool included.
ScriptValue Apply(const ScriptValue& a, ScriptValue& b, Arith op) {
    ScriptValue result;
    CopyInto(result, a);
    switch (a.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            result.real = ApplyReal(op, a.real, b.AsReal());
            break;
        case VALUE_INT32: {
            int32_t n = b.AsInt32();
            if (!DividesByZero(op, n)) result.i32 = ApplyInt(op, a.i32, n);
            break;
        }
        case VALUE_INT64: {
            int64_t n = b.AsInt64();
            if (!DividesByZero(op, n)) result.i64 = ApplyInt(op, a.i64, n);
            break;
        }
        default:
            // If the report returns, the result is still the copy of the left operand made above.
            ScriptValue_TypeError(CompoundName(op), a, b);
            break;
    }
    return result;
}

ScriptValue ApplyNative(const ScriptValue& a, double n, Arith op) {
    // Apply takes its right operand by non-const reference, so the number needs a named value to
    // live in during the call.
    ScriptValue wrapped = ScriptValue::FromReal(n);
    return Apply(a, wrapped, op);
}
}  // namespace

ScriptValue& ScriptValue::AddAssign(ScriptValue& b) {
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            // The right side is evaluated before the store, so adding a value to itself doubles
            // it.
            real = real + b.AsReal();
            break;
        case VALUE_STRING:
            if (b.Kind() == VALUE_STRING) {
                ScriptString* joined = ScriptString::Concat(str, b.str);  // before the release: b may be this
                FreePayload();
                flags = 0;
                kind = VALUE_STRING;
                str = joined;
            } else {
                // The string is left as it was; a number on the left, by contrast, reads a string
                // on the right as a number.
                Runtime_Error("unable to add a number to string");
            }
            break;
        case VALUE_INT32:
            i32 = Value_WrapAdd32(i32, b.AsInt32());
            break;
        case VALUE_INT64:
            i64 = Value_WrapAdd64(i64, b.AsInt64());
            break;
        default:
            ScriptValue_TypeError("+=", *this, b);
            break;
    }
    return *this;
}

ScriptValue ScriptValue_AddAny(const ScriptValue& a, ScriptValue& b) {
    // Two strings make a new one straight away, without a reference taken on the left's first.
    if (a.Kind() == VALUE_STRING && b.Kind() == VALUE_STRING) {
        ScriptValue result = ScriptValue::OfKind(VALUE_STRING);
        // The result takes over the new string directly, leaving both operands as they were.
        result.str = ScriptString::Concat(a.str, b.str);
        return result;
    }
    ScriptValue result;
    CopyInto(result, a);
    result.AddAssign(b);
    return result;
}

ScriptValue ScriptValue_SubtractAny(const ScriptValue& a, ScriptValue& b) { return Apply(a, b, Arith::Subtract); }
ScriptValue ScriptValue_MultiplyAny(const ScriptValue& a, ScriptValue& b) { return Apply(a, b, Arith::Multiply); }
ScriptValue ScriptValue_DivideAny(const ScriptValue& a, ScriptValue& b) { return Apply(a, b, Arith::Divide); }

ScriptValue ScriptValue_SubtractRealAny(const ScriptValue& a, double n) { return ApplyNative(a, n, Arith::Subtract); }
ScriptValue ScriptValue_MultiplyRealAny(const ScriptValue& a, double n) { return ApplyNative(a, n, Arith::Multiply); }
ScriptValue ScriptValue_DivideRealAny(const ScriptValue& a, double n) { return ApplyNative(a, n, Arith::Divide); }

ScriptValue ScriptValue_AddRealAny(const ScriptValue& a, double n) {
    ScriptValue result;
    CopyInto(result, a);
    // CopyInto looks at Kind() but this switch at the raw kind, so a marked real is copied and
    // then returned without the addition.
    switch (a.kind) {  // the whole word: a real with a nested-ds mark is left alone
        case VALUE_REAL:
        case VALUE_BOOL:
            result.real = a.real + n;
            break;
        case VALUE_INT32:
            // The addend is truncated before adding: int32 5 plus 2.9 gives 7.
            result.i32 = Value_WrapAdd32(a.i32, Value_RealToInt32(n));
            break;
        case VALUE_INT64:
            result.i64 = Value_WrapAdd64(a.i64, Value_RealToInt64(n));
            break;
        case VALUE_STRING:
            Runtime_Error("unable to add a number to string");
            break;
        default:
            // Remaining kinds come back as plain copies without an error, where ScriptValue_AddAny
            // would report a type error.
            break;
    }
    return result;
}

ScriptValue ScriptValue_IntPlus(int32_t n, ScriptValue& b) {
    // The integer becomes a real, so the sum is a real whatever b holds: 5 plus the string "3"
    // gives 8.
    ScriptValue result = ScriptValue::FromReal(n);
    result.AddAssign(b);
    return result;
}

// These three compute in double precision, so an integer operand does not wrap at 32 bits:
// 2147483647 times 2 gives 4294967294. A zero divisor yields an infinity or NaN rather than an
// error.
ScriptValue ScriptValue_IntMinus(int32_t n, ScriptValue& b) { return ScriptValue::FromReal(n - b.AsReal()); }
ScriptValue ScriptValue_IntTimes(int32_t n, ScriptValue& b) { return ScriptValue::FromReal(n * b.AsReal()); }
ScriptValue ScriptValue_RealDivide(double n, ScriptValue& b) { return ScriptValue::FromReal(n / b.AsReal()); }

namespace {
ScriptValue StepBy(ScriptValue& v, int32_t step, const char* op) {
    ScriptValue old;
    // The copy must be taken before the step, since it is what the postfix operators return.
    CopyInto(old, v);
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            v.real += step;
            break;
        case VALUE_INT32:
            // Wraps at the ends: 2147483647 stepped by 1 becomes -2147483648.
            v.i32 = Value_WrapAdd32(v.i32, step);
            break;
        case VALUE_INT64:
            v.i64 = Value_WrapAdd64(v.i64, step);
            break;
        default:
            // There is only one operand, so it is passed for both sides; op serves just this
            // message.
            ScriptValue_TypeError(op, v, v);
            break;
    }
    return old;
}
}  // namespace

ScriptValue ScriptValue::PostIncrement() { return StepBy(*this, 1, "++"); }
ScriptValue ScriptValue::PostDecrement() { return StepBy(*this, -1, "--"); }

// ---- comparison ----

namespace {
int32_t Sign32(int32_t a, int32_t b) {
    int32_t d = Value_WrapSub32(a, b);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

int32_t Sign64(int64_t a, int64_t b) {
    int64_t d = Value_WrapSub64(a, b);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Equal within epsilon; otherwise the sign of the difference, a NaN difference counting as above.
int32_t SignWithin(double d, double epsilon) {
    // The bound is inclusive, so equal finite numbers still compare equal with an epsilon of 0.
    if (epsilon >= std::fabs(d)) return 0;
    return d < 0 ? -1 : 1;
}

// Reals meet int32s in single precision.
int32_t SignSingle(double a, double b, double epsilon) {
    // Both sides are rounded to float before subtracting, so int32 16777217 equals real 16777216:
    // the former has no exact float and rounds to the latter.
    float d = Value_RealToFloat(a) - Value_RealToFloat(b);
    return SignWithin(d, epsilon);
}

bool IsRealOrBool(uint32_t k) { return k == VALUE_REAL || k == VALUE_BOOL; }
bool IsInteger(uint32_t k) { return k == VALUE_INT32 || k == VALUE_INT64; }

// Valid only for the two integer kinds; callers check with IsInteger first.
int64_t Widened(const ScriptValue& v) { return v.Kind() == VALUE_INT32 ? int64_t(v.i32) : v.i64; }

int32_t CompareNumbers(const ScriptValue& a, const ScriptValue& b, double epsilon) {
    uint32_t ka = a.Kind(), kb = b.Kind();
    // The order of these tests matters: each settles one pairing, and the 64-bit step at the end
    // relies on an int64 being on at least one side.
    if (IsRealOrBool(ka) && IsRealOrBool(kb)) return SignWithin(a.real - b.real, epsilon);
    if (ka == VALUE_REAL && kb == VALUE_INT32) return SignSingle(a.real, b.i32, epsilon);
    if (ka == VALUE_INT32 && kb == VALUE_REAL) return SignSingle(a.i32, b.real, epsilon);
    // A bool meets an int32 as a truncated integer, so neither epsilon nor single precision
    // applies.
    if (ka == VALUE_BOOL && kb == VALUE_INT32) return Sign32(Value_RealToInt32(a.real), b.i32);
    if (ka == VALUE_INT32 && kb == VALUE_BOOL) return Sign32(a.i32, Value_RealToInt32(b.real));
    if (ka == VALUE_INT32 && kb == VALUE_INT32) return Sign32(a.i32, b.i32);
    // What is left pairs an int64 with a real, a bool or an integer: compared in 64 bits.
    int64_t x = IsInteger(ka) ? Widened(a) : Value_RealToInt64(a.real);
    // Truncation drops the fraction and epsilon plays no part, so int64 3 equals real 3.9.
    int64_t y = IsInteger(kb) ? Widened(b) : Value_RealToInt64(b.real);
    return Sign64(x, y);
}

int32_t CompareStrings(const ScriptValue& a, const ScriptValue& b) {
    const char* x = a.GetText();
    const char* y = b.GetText();
    // Tested before the pointer comparison, so two missing texts also answer 1 rather than 0.
    if (!x || !y) return 1;
    if (x == y) return 0;  // one string on both sides, as keys found again often are
    int d = std::strcmp(x, y);  // compares as unsigned bytes
    // strcmp promises only a sign, so its result is reduced to -1, 0 or 1.
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}
}  // namespace

int32_t ScriptValue_CompareAny(const ScriptValue& a, const ScriptValue& b, double epsilon) {
    uint32_t ka = a.Kind(), kb = b.Kind();
    bool numericA = IsRealOrBool(ka) || IsInteger(ka);
    bool numericB = IsRealOrBool(kb) || IsInteger(kb);
    // Numbers of different kinds are compared with each other, but a string is never parsed to
    // meet a number; that pairing falls through to the last line.
    if (numericA && numericB) return CompareNumbers(a, b, epsilon);
    if (ka == VALUE_STRING && kb == VALUE_STRING) return CompareStrings(a, b);
    // Pointers order the other way round from numbers.
    if (ka == VALUE_PTR && kb == VALUE_PTR) return a.ptr == b.ptr ? 0 : (uintptr_t(a.ptr) < uintptr_t(b.ptr) ? 1 : -1);
    // The kind alone decides, as undefined has no payload to compare.
    if (ka == VALUE_UNDEFINED && kb == VALUE_UNDEFINED) return 0;
    // For pairings not handled above, the answer says that the values differ, not how they order:
    // int32 against string gives 1 either way round. A real on the left gives -1, and two arrays
    // give 1 without their contents being looked at.
    return ka == VALUE_REAL ? -1 : 1;
}
