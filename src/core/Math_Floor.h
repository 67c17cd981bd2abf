// Floors of single-precision coordinates for the room and tile code.
#pragma once

float Math_FloorFloat(float x);

// The same value handed back in double precision, for callers that go on in doubles.
double Math_FloorFloatWide(float x);
