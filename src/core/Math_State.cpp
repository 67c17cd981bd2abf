/*
 * Keeps the one shared epsilon between calls.
 */
#include "core/Math_State.h"

namespace {
double g_mathEpsilon = kMathDefaultEpsilon;
}

double Math_GetEpsilon() { return g_mathEpsilon; }

void Math_SetEpsilon(double x) {
    // Negated so that NaN, which fails both comparisons, returns here too.
    if (!(x >= 0.0 && x < 1.0)) return;
    g_mathEpsilon = x == 0.0 ? 1e-11 : x;
}

void Math_Reset() { g_mathEpsilon = kMathDefaultEpsilon; }
