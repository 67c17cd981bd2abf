// Operators, comparison and text form of script values, as compiled code calls them.
//
// Every operator returns a new value that the caller releases; the operands are left as they are
// (except that a numeric view of an array operand makes its element (0, 0)). The kind of the left
// operand decides the result's kind; a native number on the left gives a real.
#pragma once
#include <cstdint>
#include <string>

#include "core/Value_Script.h"

ScriptValue ScriptValue_Add(const ScriptValue& a, ScriptValue& b);
ScriptValue ScriptValue_Subtract(const ScriptValue& a, ScriptValue& b);
ScriptValue ScriptValue_Multiply(const ScriptValue& a, ScriptValue& b);
ScriptValue ScriptValue_Divide(const ScriptValue& a, ScriptValue& b);

// Value with a native number on the right: the number is wrapped as a real.
ScriptValue ScriptValue_SubtractInt(const ScriptValue& a, int32_t n);
ScriptValue ScriptValue_MultiplyInt(const ScriptValue& a, int32_t n);
ScriptValue ScriptValue_SubtractReal(const ScriptValue& a, double n);
ScriptValue ScriptValue_MultiplyReal(const ScriptValue& a, double n);
ScriptValue ScriptValue_DivideReal(const ScriptValue& a, double n);

// Value plus native number: these test the whole kind word, so a marked real passes unchanged.
ScriptValue ScriptValue_AddInt(const ScriptValue& a, int32_t n);
ScriptValue ScriptValue_AddReal(const ScriptValue& a, double n);
ScriptValue ScriptValue_AddFloat(const ScriptValue& a, float n);

// Native number on the left: always a real result.
ScriptValue ScriptValue_IntPlus(int32_t n, ScriptValue& b);
ScriptValue ScriptValue_IntMinus(int32_t n, ScriptValue& b);
ScriptValue ScriptValue_IntTimes(int32_t n, ScriptValue& b);
ScriptValue ScriptValue_RealDivide(double n, ScriptValue& b);

// Reports an operator applied to kinds it does not take.
void ScriptValue_TypeError(const char* op, const ScriptValue& left, const ScriptValue& right);

// -1, 0 or +1; reals compare equal within `epsilon`.
int32_t ScriptValue_Compare(const ScriptValue& a, const ScriptValue& b, double epsilon);
// 32-bit hash of a value for the property table: reals by their int32 truncation, strings by CRC-32.
uint32_t ScriptValue_Hash(const ScriptValue& v);

// Appends the value's text form (reals through the number formatter, arrays as nested braces).
void ScriptValue_AppendText(std::string& out, const ScriptValue& value);
