// How numbers become text and text digits: the shortest round-trip digits laid out as the model
// prints numbers, radix digits, the number grammar's white space, and the global isNaN, isFinite
// and Math.random.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Code_Builtins.h"

// Room for any number text of JS_NumberToText.
constexpr size_t JS_NUMBER_TEXT_SIZE = 256;

// The text of a finite non-zero double into `buffer` (JS_NUMBER_TEXT_SIZE bytes); its length.
int32_t JS_NumberToText(char* buffer, double value);
// Lays out the digits d1..dk of a value 0.d1..dk x 10^n, preceded by "-" when negative.
int32_t JS_FormatDigits(char* buffer, const char* digits, int32_t k, int32_t n, bool negative);

int32_t JS_RadixDigitValue(uint32_t character, int32_t radix);  // 0..radix-1, or -1
bool JS_IsRadixDigit(uint32_t character, int32_t radix);
// The digits of a non-negative integral value in a radix (2 to 36), most significant first, into
// `buffer` of `room` bytes (terminated); digits that do not fit are cut from the low end. The
// length written.
int32_t JS_RadixIntegerText(double value, int32_t radix, char* buffer, size_t room);
// The digits of a fraction in [0, 1) after the point, until the fraction ends or the room does.
int32_t JS_RadixFractionText(double fraction, int32_t radix, char* buffer, size_t room);

// Where the number grammar's white space at the start of a text (not null) ends.
const char* JS_SkipWhiteSpace(const char* text);

// The high word of the double masked to its exponent, or 0x7FF00001 when all exponent bits are
// set: the low byte is non-zero exactly for infinities and NaN.
uint32_t Number_ExponentBits(double d);
bool Number_SignBitClear(double d);

void JS_IsNaN(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_IsFinite(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Math_Random(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
