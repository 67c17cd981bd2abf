// The one formatter that turns reals into text: string(), string_format and console lines all
// round the same way (17 significant digits first, then the cut with halves away from zero).
//
// How reals come out:
// - A real is first written with 17 significant decimal digits (digits past the seventeenth are
//   0); that digit string is then cut at the requested place, a next digit of 5 or more rounding
//   the last kept digit up in magnitude, with carries. So "%.2f" of 0.125 is "0.13" and of 2.675
//   (2.6749999999999998) is "2.67".
// - Infinities and NaNs take the same path with the digit strings the runner has always shown
//   for them: "1#INF" for an infinity, "1#QNAN" for a quiet NaN, "1#SNAN" for a signalling NaN
//   and "1#IND" for the default NaN that arithmetic produces (sign set, no payload), the point
//   after the first character. "%.2f" of infinity is therefore "1.#J", of -infinity "-1.#J", of a
//   positive quiet NaN "1.#R" and of the default NaN "-1.#J". Only the value text form
//   (Format_AppendReal) writes "NaN".
// - Exponents of %e and %g have a sign and at least three digits ("1.5e+000"), as the runner's
//   platform printed them.
// - Widths and precisions are limited to kFormatMaxField, so no format can ask for an unbounded
//   amount of memory.
#pragma once
#include <cstdarg>
#include <string>

inline constexpr int kFormatMaxField = 65536;

// One printf conversion of a real: flags, field width and precision (-1 = the default, 6).
// `conversion` is one of f F e E g G.
struct FormatSpec {
    bool left = false;   // '-'
    bool plus = false;   // '+'
    bool space = false;  // ' '
    bool alt = false;    // '#'
    bool zero = false;   // '0'
    int width = 0;
    int precision = -1;
    char conversion = 'f';
};

// `value` with exactly `decimals` decimals (0 to kFormatMaxField; a negative count is taken as
// 0), rounded in the two steps; infinities as "1.#J", NaNs as described above.
std::string Format_Fixed(double value, int decimals);

// The value text form of a real: "NaN"; an integral value from -2^63 up to, not including, 2^63
// (and -0.0) as an integer; any other value with two decimals as Format_Fixed gives it.
void Format_AppendReal(std::string& out, double value);

// Appends `value` formatted as one printf conversion of a real, through the two-step rounding.
void Format_AppendRealSpec(std::string& out, double value, const FormatSpec& spec);

// printf-style formatting that walks the format itself: reals (%f %F %e %E %g %G) go through the
// two-step rounding; %p prints the pointer as 16 upper-case hex digits without a prefix; %ld,
// %li, %lu, %lo, %lx and %lX read a `long` and print its low 32 bits as a 32-bit value, as the
// runner's 32-bit `long` did (callers pass long); %lld and %llx are 64-bit; %n writes nothing
// (its pointer is skipped). An unknown conversion is copied to the text unchanged.
std::string Format_Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format_VPrintf(const char* fmt, va_list args);
