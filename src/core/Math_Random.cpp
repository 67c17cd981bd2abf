#include "core/Math_Random.h"

#include <algorithm>
#include <cmath>

#include "core/Random_Well512.h"
#include "os/OS_Clock.h"

namespace {
uint64_t Draw63() {
    const uint64_t low = Random_Next();
    const uint64_t high = Random_Next();
    return ((high << 32) | low) & uint64_t(INT64_MAX);
}

// Magnitudes are unsigned, so |INT64_MIN| and x + 1 for the largest x need no special case; the
// remainder is below 2^63 and so always fits with either sign.
int64_t DrawBelow(uint64_t magnitude, bool negative) {
    const uint64_t bits = Draw63();
    if (magnitude == 0) return 0;
    const int64_t r = int64_t(bits % magnitude);
    return negative ? -r : r;
}

uint64_t Magnitude(int64_t n) { return n < 0 ? 0 - uint64_t(n) : uint64_t(n); }
}  // namespace

double Math_Random(double x) { return x * Random_Real(1.0); }

double Math_RandomRange(double a, double b) { return std::min(a, b) + std::fabs(b - a) * Random_Real(1.0); }

int64_t Math_RandomInt64(int64_t n) { return DrawBelow(Magnitude(n), n < 0); }

int64_t Math_IRandom(int64_t x) { return DrawBelow(Magnitude(x) + 1, x < 0); }

int64_t Math_IRandomRange(int64_t a, int64_t b) {
    const int64_t low = std::min(a, b);
    const int64_t high = std::max(a, b);
    // The span wraps to 0 only for the full 64-bit range, where any draw is in range.
    const uint64_t span = uint64_t(high) - uint64_t(low) + 1;
    const uint64_t bits = Draw63();
    return int64_t(uint64_t(low) + (span == 0 ? bits : bits % span));
}

uint32_t Math_RandomizeSeed(uint64_t clock) {
    const uint32_t low = uint32_t(clock);
    const uint32_t high = uint32_t(clock >> 32);
    return (high + low) ^ uint32_t((clock >> 16) & 0xFFFF) ^ (low << 16);
}

uint32_t Math_Randomize() {
    const uint32_t seed = Math_RandomizeSeed(uint64_t(OS_ClockMicros()));
    Random_Seed(int32_t(seed));
    return seed;
}

int32_t Math_ChooseIndex(int32_t argc) { return argc > 0 ? int32_t(Random_Int(argc)) : -1; }

ScriptValue& Math_Choose(ScriptValue& result, int32_t argc, ScriptValue** args) {
    const int32_t pick = Math_ChooseIndex(argc);
    if (pick < 0) {
        result.FreePayload();
        result = ScriptValue::FromReal(0.0);
    } else {
        result.Assign(*args[pick]);
    }
    return result;
}
