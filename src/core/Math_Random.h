// Random numbers for scripts and for compiled game code, drawn from the WELL512 generator
// (Random_Well512.h). Main thread only.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

// x * a draw in [0, 1).
double Math_Random(double x);
// A real between the two bounds (in either order); equal bounds give that bound.
double Math_RandomRange(double a, double b);

// Two draws make a 63-bit number (the second the high word); the result is that number modulo
// |n|, with the sign of n. n = 0 gives 0 (the draws still happen).
int64_t Math_RandomInt64(int64_t n);
// An integer from 0 to x inclusive (x to 0 for a negative x), for every int64 x.
int64_t Math_IRandom(int64_t x);
// An integer from the smaller bound to the larger inclusive. Spans wider than 2^63 values reach
// only the first 2^63 of them; nothing overflows.
int64_t Math_IRandomRange(int64_t a, int64_t b);

// The seed randomize derives from a 64-bit clock reading.
uint32_t Math_RandomizeSeed(uint64_t clock);
// Seeds the generator from the clock and returns the seed.
uint32_t Math_Randomize();

// The index choose picks among argc arguments; -1 when there are none.
int32_t Math_ChooseIndex(int32_t argc);
// For compiled code: result becomes a copy of a random one of the argc pointed-to values, or real
// 0 without arguments.
ScriptValue& Math_Choose(ScriptValue& result, int32_t argc, ScriptValue** args);
