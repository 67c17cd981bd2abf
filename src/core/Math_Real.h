// Rounding, arithmetic and aggregates of the math builtins, in double precision.
#pragma once
#include <cstdint>

// The nearest integer, ties to even, as a 32-bit integer: anything outside that range (NaN
// included) gives -2147483648, as the processor's conversion does.
double Math_Round(double x);
// 1 above 0, 0 at 0, -1 below 0 and for NaN.
double Math_Sign(double x);
// The fractional part with the sign of x.
double Math_Frac(double x);
double Math_Log2(double x);
// The logarithm of x to base n.
double Math_LogN(double n, double x);

// The index of the smallest (or largest) number; the earliest wins a tie, and NaNs never win
// against argument 0. count must be at least 1.
int32_t Math_PickIndex(const double* numbers, int32_t count, bool largest);
// 0 for no numbers.
double Math_Mean(const double* numbers, int32_t count);
// The upper median: the element at count / 2 of the numbers sorted ascending (they are sorted
// in place). NaNs sort after every number. 0 for no numbers.
double Math_Median(double* numbers, int32_t count);
// min(max(x, low), high): low above high gives high.
double Math_Clamp(double x, double low, double high);
double Math_Lerp(double a, double b, double t);
// The dot product of two vectors of n (at least 1) components.
double Math_Dot(const double* a, const double* b, int32_t n);
