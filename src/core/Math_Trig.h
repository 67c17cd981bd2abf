// Trigonometry and plane and space geometry of the math builtins.
//
// Precision is behaviour here: these read single-precision arguments and round their results
// to single precision, and several snap tiny results to zero, so that a game sees exactly the
// numbers it was made with (sin of pi is exactly 0, lengthdir_x(10, 90) is a clean -0). Angle
// conversions use pi rounded to single precision and multiply before they divide.
#pragma once

inline constexpr double kMathPi = 3.1415927410125732;  // pi rounded to single precision, widened
inline constexpr float kMathPiFloat = float(kMathPi);     // exact

// Radians <-> degrees in double precision.
double Math_DegToRad(double x);
double Math_RadToDeg(double x);

// Degree and radian conversions of a single-precision angle, worked in double and rounded once
// to single precision: the math builtins and sprite drawing.
float Math_DegToRadFloat(float degrees);
float Math_RadToDegFloat(float radians);

// The same conversions with every step rounded to single precision: motion, instance geometry,
// physics and text drawing. Kept inline: the motion stage turns every moving instance's
// direction each frame.
inline float Math_DegToRadStepwise(float degrees) { return degrees * kMathPiFloat / 180.0f; }
inline float Math_RadToDegStepwise(float radians) { return radians * 180.0f / kMathPiFloat; }

// pi / 180 rounded to single precision (0.017453292): the factor of the drawing, view and matrix
// routines that turn degrees into radians with one multiplication.
inline constexpr float kMathDegToRadFactor = 0.017453292f;

// A trigonometric result rounded to single precision and widened; 0 when its magnitude is below
// the float nearest 0.00001.
double Math_TrigResult(double raw);

// The domain of arcsin and arccos: -1 <= x <= 1.
bool Math_InTrigDomain(float x);

// Rounded to single precision at each step.
float Math_PointDistance(float x1, float y1, float x2, float y2);
float Math_PointDistance3D(float x1, float y1, float z1, float x2, float y2, float z2);

// Degrees counter-clockwise on a screen whose y axis points down, in [0, 360): straight right is
// 0, straight up 90, straight below 270; the same point gives 0.
float Math_PointDirection(float x1, float y1, float x2, float y2);

// The components of a vector of length len pointing at dir degrees (y pointing down), every step
// in single precision. A result whose fractional part is below 0.0001 in magnitude becomes its
// integer part: 5.00003 is 5, 4.99997 stays.
float Math_LengthdirXFloat(float length, float direction);
float Math_LengthdirYFloat(float length, float direction);

// The dot product divided by both lengths, in single precision; a zero-length vector gives a
// non-finite result.
float Math_DotNormalised(const float* a, const float* b, int n);

// The signed difference a - b brought into [-180, 180), every step in single precision.
float Math_AngleDifference(float a, float b);
