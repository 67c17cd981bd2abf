// Number conversions whose result is defined for every input. A C++ cast from double to an
// integer (or to float) is undefined for NaN and out-of-range values; scripts hand us such values
// all the time, so every conversion gives what the processor's truncating conversion gives.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

// Truncated toward zero; NaN and values outside the int32 range give 0x80000000.
inline int32_t Value_RealToInt32(double d) {
    return (d > -2147483649.0 && d < 2147483648.0) ? int32_t(d) : INT32_MIN;
}

// Truncated toward zero; NaN and values outside the int64 range give 0x8000000000000000.
inline int64_t Value_RealToInt64(double d) {
    return (d >= -9223372036854775808.0 && d < 9223372036854775808.0) ? int64_t(d) : INT64_MIN;
}

// Rounded to single precision; values beyond the float range saturate as IEEE rounding does.
inline float Value_RealToFloat(double d) {
    constexpr double kRoundsToInfinity = 0x1.ffffffp+127;  // FLT_MAX plus half an ulp
    double magnitude = std::fabs(d);
    if (!(magnitude > FLT_MAX)) return float(d);  // NaN passes through here too
    float saturated = magnitude >= kRoundsToInfinity ? HUGE_VALF : FLT_MAX;
    return d < 0 ? -saturated : saturated;
}

// Two's-complement arithmetic that wraps instead of overflowing.
inline int32_t Value_WrapAdd32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Value_WrapSub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int64_t Value_WrapAdd64(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
inline int64_t Value_WrapSub64(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
