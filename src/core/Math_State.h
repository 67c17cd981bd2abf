// The comparison epsilon: the tolerance with which compiled game code, the bytecode interpreter
// and the named-property table compare reals. Scripts set and read it; the math builtins
// themselves never use it. Main thread only.
#pragma once

inline constexpr double kMathDefaultEpsilon = 1e-10;

double Math_GetEpsilon();
// A value below 0, at or above 1, or NaN is ignored; 0 is stored as 1e-11, so that comparisons
// always keep some tolerance.
void Math_SetEpsilon(double x);

// Back to the start-up state (epsilon 1e-10), for a game restart or a test.
void Math_Reset();
