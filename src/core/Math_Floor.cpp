/*
 * Both forms share one floor, so they return equal values.
 */
#include "core/Math_Floor.h"

#include <cmath>

double Math_FloorFloatWide(float x) { return double(float(std::floor(double(x)))); }

float Math_FloorFloat(float x) { return float(Math_FloorFloatWide(x)); }
