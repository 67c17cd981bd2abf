// Monotonic time for frame pacing, profiling and time-outs.
#pragma once
#include <cstdint>

// Microseconds on CLOCK_MONOTONIC; only differences are meaningful.
int64_t OS_ClockMicros();

// Sleeps the calling thread for at least `micros` microseconds; 0 or less yields at once.
void OS_SleepMicros(int64_t micros);
