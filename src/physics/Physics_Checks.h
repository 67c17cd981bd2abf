// The values the physics code refuses before they reach the library. Debian's library keeps its
// assertions, and a failed one ends the program, so nothing it would assert on may reach it:
// non-finite numbers, magnitudes so large that its arithmetic overflows into them, negative
// damping and density, sizes too small to have an area, polygons without one. Each refusal is a
// non-fatal runtime error naming what was refused.
#pragma once
#include <initializer_list>

// The largest magnitude of a position, speed, force or other real we hand the library: far
// beyond any room, and small enough that a step's products stay finite.
constexpr double PHYSICS_LARGEST = 1e9;
// The smallest size (metres) and non-zero density: smaller ones give masses whose inverse
// overflows.
constexpr double PHYSICS_SMALLEST_SIZE = 1e-4;
constexpr double PHYSICS_SMALLEST_DENSITY = 1e-6;

// True when every value is finite and at most PHYSICS_LARGEST in size; otherwise reports "<what>
// must be a finite number" or "<what> is too large".
bool Physics_CheckReal(std::initializer_list<double> values, const char* what);
// A real that is also 0 or more ("<what> must not be negative").
bool Physics_CheckNotNegative(double value, const char* what);
// A size: a real above 0 ("<what> must be greater than 0") and not below PHYSICS_SMALLEST_SIZE
// ("<what> is too small").
bool Physics_CheckSize(double value, const char* what);
// A density: 0, or not negative and not below PHYSICS_SMALLEST_DENSITY.
bool Physics_CheckDensity(double value);
// Reports a refusal in our own words.
void Physics_Refuse(const char* text);
