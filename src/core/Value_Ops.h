// Operators, comparison and text form of script values, as compiled code calls them.
//
// Every operator returns a new value that the caller releases; the operands are left as they are
// (except that a numeric view of an array operand makes its element (0, 0)). The kind of the left
// operand decides the result's kind; a native number on the left gives a real.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "core/Value_Script.h"

// Every kind pairing, out of line; the inline operators below take real with real themselves.
ScriptValue ScriptValue_AddAny(const ScriptValue& a, ScriptValue& b);
ScriptValue ScriptValue_SubtractAny(const ScriptValue& a, ScriptValue& b);
ScriptValue ScriptValue_MultiplyAny(const ScriptValue& a, ScriptValue& b);
ScriptValue ScriptValue_DivideAny(const ScriptValue& a, ScriptValue& b);
ScriptValue ScriptValue_AddRealAny(const ScriptValue& a, double n);
ScriptValue ScriptValue_SubtractRealAny(const ScriptValue& a, double n);
ScriptValue ScriptValue_MultiplyRealAny(const ScriptValue& a, double n);
ScriptValue ScriptValue_DivideRealAny(const ScriptValue& a, double n);
int32_t ScriptValue_CompareAny(const ScriptValue& a, const ScriptValue& b, double epsilon);

// Most of what scripts compute is reals. A plain real (the whole kind word 0, so no nested-ds
// mark) keeps its flags and gets the new number: exactly what the general path gives for it,
// without the calls and kind switches.
namespace value_fast {
inline bool IsPlainReal(const ScriptValue& v) { return v.kind == VALUE_REAL; }
inline bool BothPlainReals(const ScriptValue& a, const ScriptValue& b) { return (a.kind | b.kind) == VALUE_REAL; }
inline ScriptValue WithReal(const ScriptValue& a, double d) {
    ScriptValue result = a;
    result.real = d;
    return result;
}
}  // namespace value_fast

inline ScriptValue ScriptValue_Add(const ScriptValue& a, ScriptValue& b) {
    using namespace value_fast;
    return BothPlainReals(a, b) ? WithReal(a, a.real + b.real) : ScriptValue_AddAny(a, b);
}
inline ScriptValue ScriptValue_Subtract(const ScriptValue& a, ScriptValue& b) {
    using namespace value_fast;
    return BothPlainReals(a, b) ? WithReal(a, a.real - b.real) : ScriptValue_SubtractAny(a, b);
}
inline ScriptValue ScriptValue_Multiply(const ScriptValue& a, ScriptValue& b) {
    using namespace value_fast;
    return BothPlainReals(a, b) ? WithReal(a, a.real * b.real) : ScriptValue_MultiplyAny(a, b);
}
inline ScriptValue ScriptValue_Divide(const ScriptValue& a, ScriptValue& b) {
    using namespace value_fast;
    return BothPlainReals(a, b) ? WithReal(a, a.real / b.real) : ScriptValue_DivideAny(a, b);
}

// Value with a native number on the right: the number is wrapped as a real.
inline ScriptValue ScriptValue_SubtractReal(const ScriptValue& a, double n) {
    using namespace value_fast;
    return IsPlainReal(a) ? WithReal(a, a.real - n) : ScriptValue_SubtractRealAny(a, n);
}
inline ScriptValue ScriptValue_MultiplyReal(const ScriptValue& a, double n) {
    using namespace value_fast;
    return IsPlainReal(a) ? WithReal(a, a.real * n) : ScriptValue_MultiplyRealAny(a, n);
}
inline ScriptValue ScriptValue_DivideReal(const ScriptValue& a, double n) {
    using namespace value_fast;
    return IsPlainReal(a) ? WithReal(a, a.real / n) : ScriptValue_DivideRealAny(a, n);
}
inline ScriptValue ScriptValue_SubtractInt(const ScriptValue& a, int32_t n) { return ScriptValue_SubtractReal(a, n); }
inline ScriptValue ScriptValue_MultiplyInt(const ScriptValue& a, int32_t n) { return ScriptValue_MultiplyReal(a, n); }

// Value plus native number: these test the whole kind word, so a marked real passes unchanged.
// An int32 or a widened float converts back to the same integer, so one rule serves all three.
inline ScriptValue ScriptValue_AddReal(const ScriptValue& a, double n) {
    using namespace value_fast;
    return IsPlainReal(a) ? WithReal(a, a.real + n) : ScriptValue_AddRealAny(a, n);
}
inline ScriptValue ScriptValue_AddInt(const ScriptValue& a, int32_t n) { return ScriptValue_AddReal(a, n); }
inline ScriptValue ScriptValue_AddFloat(const ScriptValue& a, float n) { return ScriptValue_AddReal(a, n); }

// Native number on the left: always a real result.
ScriptValue ScriptValue_IntPlus(int32_t n, ScriptValue& b);
ScriptValue ScriptValue_IntMinus(int32_t n, ScriptValue& b);
ScriptValue ScriptValue_IntTimes(int32_t n, ScriptValue& b);
ScriptValue ScriptValue_RealDivide(double n, ScriptValue& b);

// Reports an operator applied to kinds it does not take.
void ScriptValue_TypeError(const char* op, const ScriptValue& left, const ScriptValue& right);

// -1, 0 or +1; reals compare equal within `epsilon`, a NaN difference counting as above.
inline int32_t ScriptValue_Compare(const ScriptValue& a, const ScriptValue& b, double epsilon) {
    if (!value_fast::BothPlainReals(a, b)) return ScriptValue_CompareAny(a, b, epsilon);
    const double d = a.real - b.real;
    if (epsilon >= std::fabs(d)) return 0;
    return d < 0 ? -1 : 1;
}
// 32-bit hash of a value for the property table: reals by their int32 truncation, strings by CRC-32.
uint32_t ScriptValue_Hash(const ScriptValue& v);

// Appends the value's text form (reals through the number formatter, arrays as nested braces).
void ScriptValue_AppendText(std::string& out, const ScriptValue& value);
