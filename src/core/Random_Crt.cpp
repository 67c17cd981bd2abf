#include "core/Random_Crt.h"

namespace {
// A C program that never calls srand behaves as if it had called srand(1).
uint32_t g_crtState = 1;
}  // namespace

void CRT_SRand(uint32_t seed) { g_crtState = seed; }

int32_t CRT_Rand() {
    g_crtState = g_crtState * 214013u + 2531011u;
    return int32_t((g_crtState >> 16) & 0x7FFF);
}
