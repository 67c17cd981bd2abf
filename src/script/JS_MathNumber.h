// Math, Boolean.prototype and Number: the Math functions and constants, Boolean's toString and
// valueOf, and Number's conversion, wrapper objects and number formatting.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

void JS_Math_Round(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Math_Max(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Math_Min(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Math_Pow(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Math_Atan2(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

void JS_Boolean_ToString(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Boolean_ValueOf(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Number called as a function, and construction of a Number object.
void JS_Number_Call(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Number_Construct(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// The number text in a radix from 2 to 36: sign, integer digits, and fraction digits after a
// point until the fraction ends or the room does.
void JS_NumberRadixText(double value, int32_t radix, char* buffer, size_t room);
// toFixed, toExponential and toPrecision: the text, or false for digits out of range.
bool JS_FixedText(double value, int32_t digits, char* buffer, size_t room);
bool JS_ExponentialText(double value, int32_t digits, char* buffer, size_t room);
bool JS_PrecisionText(double value, int32_t precision, char* buffer, size_t room);

// Math on the global object, Boolean.prototype's methods, and Number with its prototype.
void JS_InstallMath(QxObjectBase* global);
void JS_InstallBooleanMethods(QxObjectBase* prototype);
void JS_InstallNumber(QxObjectBase* global);
