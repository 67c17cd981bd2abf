// The values the physics code refuses before they reach the library, whose own checks are
// compiled out: non-finite numbers anywhere, sizes of 0 or less, points too close together. Each
// refusal is a non-fatal runtime error naming what was refused.
#pragma once
#include <initializer_list>

// True when every value is finite; otherwise reports "<what> must be a finite number".
bool Physics_CheckFinite(std::initializer_list<double> values, const char* what);
// True when the value is finite and above 0; otherwise reports "<what> must be greater than 0".
bool Physics_CheckPositive(double value, const char* what);
// Reports a refusal in our own words.
void Physics_Refuse(const char* text);
