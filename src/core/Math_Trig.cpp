/*
 * Computes angles, distances and direction vectors, working in double around library calls and
 * narrowing through ToFloat at fixed points. Where the narrowing happens decides the exact result,
 * so moving or merging a step can change returned values. Nothing here keeps state between calls.
 */
#include "core/Math_Trig.h"

#include <cmath>

#include "core/Value_Convert.h"

namespace {
constexpr float kTrigSnap = 9.999999747378752e-06f;     // the float nearest 0.00001
constexpr float kLengthdirSnap = 9.999999747378752e-05f;  // the float nearest 0.0001

float ToFloat(double d) { return Value_RealToFloat(d); }

float SnapToWhole(float r) {
    float whole;
    // modf gives both parts the sign of r, so a tiny negative r snaps to -0, not 0.
    const float fraction = std::modf(r, &whole);
    return std::fabs(fraction) < kLengthdirSnap ? whole : r;
}
}  // namespace

double Math_DegToRad(double x) { return x * kMathPi / 180.0; }

double Math_RadToDeg(double x) { return x * 180.0 / kMathPi; }

float Math_DegToRadFloat(float degrees) { return ToFloat(Math_DegToRad(degrees)); }

float Math_RadToDegFloat(float radians) { return ToFloat(Math_RadToDeg(radians)); }

double Math_TrigResult(double raw) {
    const float r = ToFloat(raw);
    return std::fabs(r) < kTrigSnap ? 0.0 : double(r);
}

bool Math_InTrigDomain(float x) { return x >= -1.0f && x <= 1.0f; }

float Math_PointDistance(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float squares = ToFloat(double(dx) * dx + double(dy) * dy);
    return ToFloat(std::sqrt(double(squares)));
}

float Math_PointDistance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float dz = z2 - z1;
    const float squares = ToFloat(double(dx) * dx + double(dy) * dy + double(dz) * dz);
    return ToFloat(std::sqrt(double(squares)));
}

float Math_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f) return dy > 0.0f ? 270.0f : dy < 0.0f ? 90.0f : 0.0f;
    const float a = ToFloat(std::atan2(double(dy), double(dx)) * 180.0 / kMathPi);
    // atan2 turns toward positive y, which is down on screen, so the sign flips: dx 1, dy 1 gives
    // a = 45 and returns 315, while dy -1 gives -45 and returns 45.
    return a <= 0.0f ? -a : 360.0f - a;
}

float Math_LengthdirXFloat(float length, float direction) {
    const float c = ToFloat(std::cos(double(Math_DegToRadStepwise(direction))));
    return SnapToWhole(length * c);
}

float Math_LengthdirYFloat(float length, float direction) {
    const float s = ToFloat(std::sin(double(Math_DegToRadStepwise(direction))));
    return SnapToWhole(-(length * s));
}

float Math_DotNormalised(const float* a, const float* b, int n) {
    float dot = 0.0f;
    float squaresA = 0.0f;
    float squaresB = 0.0f;
    for (int k = 0; k < n; ++k) {
        dot += a[k] * b[k];
        squaresA += a[k] * a[k];
        squaresB += b[k] * b[k];
    }
    return dot / (std::sqrt(squaresA) * std::sqrt(squaresB));
}

float Math_AngleDifference(float a, float b) {
    float d = a - b;
    d = ToFloat(std::fmod(double(d), 360.0));
    // After the first fmod d lies between -360 and 360, so adding 540 makes it positive and shifts
    // it by the 180 taken off below: 350 and 10 give 340, then 880, which wraps to 160 and returns
    // -20.
    d = ToFloat(std::fmod(double(d + 540.0f), 360.0));
    return d - 180.0f;
}
