// The process-wide pseudo-random generator behind every random builtin, particle and shuffle:
// WELL512 with a selectable mix mask so that games made for the older generator keep their
// sequences. Main thread only.
#pragma once
#include <cstdint>

// Seeds the sixteen state words from `seed` and restarts at index 0; the seed is remembered.
void Random_Seed(int32_t seed);

// The seed last given to Random_Seed (0 after start-up or reset).
int32_t Random_GetSeed();

// Chooses the older generator's mix mask (true) or the current one (false).
void Random_SetOldVersion(bool old);

// One step of the generator: 32 random bits.
uint32_t Random_Next();

// A value in [0, x) (or (x, 0] for negative x).
double Random_Real(double x);

// Random_Next modulo |x|; 0 for x == 0 (the draw still happens, so the sequence moves on as for
// any other argument).
uint32_t Random_Int(int32_t x);

// Back to the start-up state: seed 0, current mix mask.
void Random_Reset();
