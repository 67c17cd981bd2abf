/*
 * Writes doubles as script text, in decimal or in a radix from 2 to 36, tests characters for
 * digits and white space, and holds the isNaN, isFinite and random built-ins. Decimal text takes
 * two steps: JS_NumberToText finds the shortest digits and the decimal exponent, and
 * JS_FormatDigits lays them out. For a radix, separate functions write the integer and fraction
 * parts, stop at the room given and return the length without the terminator.
 */
#include "script/JS_NumberText.h"

#include <utf8proc.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Random_Crt.h"
#include "core/Value_ToNumber.h"
#include "script/JS_Utf16.h"
#include "script/JS_Object.h"

namespace {

constexpr char kLowerDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kUpperDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int32_t kMaxRadix = 36;

// Appends with the room checked; the caller's buffer always has room for the terminator.
struct TextOut {
    char* at;
    char* end;  // one before the last byte, kept for the terminator
    void Put(char c) {
        if (at < end) *at++ = c;
    }
    void PutText(const char* s, int32_t n) {
        for (int32_t k = 0; k < n; ++k) Put(s[k]);
    }
};

bool ValidRadix(int32_t radix) { return radix >= 2 && radix <= kMaxRadix; }

// A missing argument is converted as undefined; a result that is not a real counts as 0.
double ArgumentNumber(int32_t argc, ScriptValue* args) {
    ScopedValue number(ScriptValue::FromReal(0));
    if (argc > 0) {
        JS_ToNumber(*number, args[0]);
    } else {
        JS_ToNumber(*number, ScriptValue::OfKind(VALUE_UNDEFINED));
    }
    return number->Kind() == VALUE_REAL ? number->real : 0;
}

}  // namespace

// The value is 0.digits times ten to the power n, with k digits given. No room is passed, so the
// buffer must hold JS_NUMBER_TEXT_SIZE bytes.
int32_t JS_FormatDigits(char* buffer, const char* digits, int32_t k, int32_t n, bool negative) {
    TextOut out{buffer, buffer + JS_NUMBER_TEXT_SIZE - 1};
    if (negative) out.Put('-');
    // Digits 15 with n = -6 print as 1.5e-7; 1e21 has k = 1 and n = 22, above the limit of 21, and
    // prints as 1e+21.
    if (n < -5 || n > k + 20) {
        out.Put(digits[0]);
        if (k > 1) {
            out.Put('.');
            out.PutText(digits + 1, k - 1);
        }
        out.Put('e');
        out.Put(n - 1 < 0 ? '-' : '+');
        char exponent[16];
        const auto written = std::to_chars(exponent, exponent + sizeof exponent, std::abs(n - 1));
        out.PutText(exponent, int32_t(written.ptr - exponent));
    } else if (n > 0) {
        // Digits 12 with n = 4 are padded to 1200; digits 125 with n = 2 become 12.5.
        for (int32_t i = 0; i < n; ++i) out.Put(i < k ? digits[i] : '0');
        if (k > n) {
            out.Put('.');
            out.PutText(digits + n, k - n);
        }
    } else {
        // Digit 5 with n = -1 gets one zero after the point: 0.05.
        out.PutText("0.", 2);
        for (int32_t i = 0; i < -n; ++i) out.Put('0');
        out.PutText(digits, k);
    }
    *out.at = '\0';
    return int32_t(out.at - buffer);
}

// The shortest round-trip digits come from the standard library's scientific form d.ddde±x:
// the digits without the point, and n = x + 1.
int32_t JS_NumberToText(char* buffer, double value) {
    char scientific[64];
    const auto written =
        std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value), std::chars_format::scientific);
    *written.ptr = '\0';
    char digits[32];
    // The trimming of trailing zeros below keeps one digit, so that zero still prints as 0.
    int32_t k = 0;
    const char* p = scientific;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.' && k < int32_t(sizeof digits) - 1) digits[k++] = *p;
    while (k > 1 && digits[k - 1] == '0') --k;
    digits[k] = '\0';
    const int32_t exponent = *p == 'e' ? int32_t(std::strtol(p + 1, nullptr, 10)) : 0;
    return JS_FormatDigits(buffer, digits, k, exponent + 1, std::signbit(value));
}

int32_t JS_RadixDigitValue(uint32_t character, int32_t radix) {
    // Capping the radix keeps the index inside the two tables.
    for (int32_t i = 0; i < std::min(radix, kMaxRadix); ++i)
        if (character == uint32_t(kLowerDigits[i]) || character == uint32_t(kUpperDigits[i])) return i;
    return -1;
}

bool JS_IsRadixDigit(uint32_t character, int32_t radix) { return JS_RadixDigitValue(character, radix) >= 0; }

int32_t JS_RadixIntegerText(double value, int32_t radix, char* buffer, size_t room) {
    if (room == 0) return 0;
    if (!ValidRadix(radix) || !std::isfinite(value)) {
        buffer[0] = '\0';
        return 0;
    }
    // A double has at most 1024 binary digits before the point; the digits come least
    // significant first and are reversed at the end.
    char reversed[1100];
    int32_t n = 0;
    double x = std::floor(std::fabs(value));
    // The body runs at least once, so 0 gives one digit. 255 in radix 16 gives f, leaves 15, and
    // gives f again.
    do {
        reversed[n++] = kLowerDigits[int32_t(std::fmod(x, radix))];
        x = std::floor(x / radix);
    } while (x > 0 && n < int32_t(sizeof reversed));
    // One byte is kept for the terminator; when room is short the leading digits are the ones
    // written.
    const int32_t kept = std::min<int32_t>(n, int32_t(room) - 1);
    for (int32_t i = 0; i < kept; ++i) buffer[i] = reversed[n - 1 - i];
    buffer[kept] = '\0';
    return kept;
}

// The fraction may never end in the radix (0.5 in radix 3); the room of the buffer ends it.
int32_t JS_RadixFractionText(double fraction, int32_t radix, char* buffer, size_t room) {
    if (room == 0) return 0;
    int32_t n = 0;
    if (ValidRadix(radix) && std::isfinite(fraction)) {
        for (double f = fraction; f > 0 && size_t(n) + 1 < room;) {
            // Multiplying moves the next digit before the point: 0.625 in radix 2 gives 1, 0, 1
            // and then ends at 0.
            f *= radix;
            const double digit = std::floor(f);
            buffer[n++] = kLowerDigits[std::clamp(int32_t(digit), 0, radix - 1)];
            f -= digit;
        }
    }
    buffer[n] = '\0';
    return n;
}

namespace {

bool IsWhiteSpace(uint32_t c) {
    switch (c) {
        case 0x20:
        case 0x09:
        case 0x0A:
        case 0x0D:
        case 0x0B:
        case 0xA0:
        case 0x0C:
        case 0x2028:
            return true;
        default:
            break;
    }
    // Without this return, control characters such as 0x01 would count as white space through
    // their category below.
    if (c <= 0xA0) return false;
    switch (utf8proc_category(utf8proc_int32_t(c))) {
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
            return true;
        default:
            return false;
    }
}

}  // namespace

const char* JS_SkipWhiteSpace(const char* text) { return JS_SkipCodePoints(text, IsWhiteSpace); }

// Returns the exponent field of the high word. For infinities and NaN the lowest bit is set as
// well, and JS_IsFinite tests the low byte, which is zero for finite numbers.
uint32_t Number_ExponentBits(double d) {
    const uint32_t bits = uint32_t(std::bit_cast<uint64_t>(d) >> 32) & 0x7FF00000u;
    return bits == 0x7FF00000u ? 0x7FF00001u : bits;
}

bool Number_SignBitClear(double d) { return !std::signbit(d); }

void JS_IsNaN(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_SetBool(result, std::isnan(ArgumentNumber(argc, args)));
}

void JS_IsFinite(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_SetBool(result, (Number_ExponentBits(ArgumentNumber(argc, args)) & 0xFF) == 0);
}

void JS_Math_Random(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The cast makes this a floating-point division, which keeps the fraction.
    JS_SetReal(result, CRT_Rand() / double(CRT_RAND_MAX));
}
