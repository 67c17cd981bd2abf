// The C library's rand/srand as the runner uses them: our own 15-bit linear congruential
// generator (largest value 32767), so that sequences do not depend on the host's C library.
// Main thread only; CRT_SRand is also the reset (start-up state: seed 1).
#pragma once
#include <cstdint>

inline constexpr int32_t CRT_RAND_MAX = 32767;

void CRT_SRand(uint32_t seed);
int32_t CRT_Rand();
