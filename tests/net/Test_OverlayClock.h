// A clock for the overlay's markers that moves only when the test moves it, so that what the bars
// and rates show never hangs on how busy the machine is.
#pragma once
#include <cstdint>

#include "net/DebugOverlay_Markers.h"

namespace overlaytest {

inline int64_t g_now = 0;
inline int64_t Now() { return g_now; }

// The markers read this clock from `start` on, until Debug_ResetLink gives them the real one back.
inline void UseTestClock(int64_t start = 1000000) {
    g_now = start;
    DebugOverlay_SetClock(Now);
}
inline void Advance(int64_t micros) { g_now += micros; }

}  // namespace overlaytest
