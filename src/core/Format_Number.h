// The one formatter that turns reals into text: string(), string_format and console lines all
// round the same way (17 significant digits first, then the cut with halves away from zero).
#pragma once
#include <cstdarg>
#include <string>

// `value` with exactly `decimals` decimals, rounded in the two steps; infinities as "1.#J".
std::string Format_Fixed(double value, int decimals);

// The value text form of a real: "NaN", an integral value as an integer, else two decimals.
void Format_AppendReal(std::string& out, double value);

// printf-style formatting whose %f/%e/%g of reals go through the two-step rounding.
std::string Format_Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format_VPrintf(const char* fmt, va_list args);
