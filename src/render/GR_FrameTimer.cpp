// The frame timer on the monotonic microsecond clock, whose frequency is always known.
#include "render/GR_FrameTimer.h"

#include <algorithm>
#include <cmath>

#include "core/Console.h"
#include "os/OS_Clock.h"

// Turns successive clock readings into frame durations and a list of per-second frame rates, all
// kept in one global record. GR_FrameTimer_Start has to run first, so that the first advance has a
// clock value to subtract. Each advance then refreshes the durations and either restarts the
// measuring window or adds the frame to it; a full window appends one rate. The printing function
// only reads that list.
GR_FrameTimer g_GRFrameTimer;

namespace {
constexpr int64_t kTicksPerSecond = 1000000;
}  // namespace

void GR_FrameTimer_Start() {
    g_GRFrameTimer = GR_FrameTimer{};
    g_GRFrameTimer.last = OS_ClockMicros();
}

void GR_FrameTimer_Advance() { GR_FrameTimer_AdvanceTo(OS_ClockMicros()); }

void GR_FrameTimer_AdvanceTo(int64_t now) {
    GR_FrameTimer& t = g_GRFrameTimer;
    t.ticks = now - t.last;
    t.last = now;
    // 16667 ticks give 0.016667 seconds and 16.667 milliseconds; the scale affects only `scaled`.
    t.seconds = double(t.ticks) / double(kTicksPerSecond);
    t.scaled = t.seconds * t.scale;
    t.milliseconds = t.seconds * 1000.0;
    // The comparison is strict: a frame of exactly 1000000 ticks still counts and closes its
    // window.
    if (!t.measuring || t.ticks > kTicksPerSecond) {
        t.measuring = true;
        t.accumulated = 0;
        t.frames = 0;
        return;
    }
    t.accumulated += t.ticks;
    ++t.frames;
    // Example: 61 frames over 1010000 ticks give 60.396, stored as 60.
    if (t.accumulated < kTicksPerSecond) return;
    // The frames over the span they took, which the last of them carried past the second.
    t.frameRate = int32_t(std::lround(double(t.frames) * double(kTicksPerSecond) / double(t.accumulated)));
    t.rates.push_back(t.frameRate);
    t.accumulated = 0;
    t.frames = 0;
}

void GR_Display_PrintFrameRates() {
    const std::vector<int32_t>& rates = g_GRFrameTimer.rates;
    int32_t low = 0, high = 0, average = 0;
    if (!rates.empty()) {
        low = *std::min_element(rates.begin(), rates.end());
        high = *std::max_element(rates.begin(), rates.end());
        int64_t sum = 0;
        for (int32_t rate : rates) sum += rate;
        average = int32_t(std::lround(double(sum) / double(rates.size())));
    }
    dbg_printf("---------------------------------------------------------------\n");
    dbg_printf("minFPS, maxFPS, avgFPS\n");
    dbg_printf("%d, %d, %d\n", low, high, average);
    dbg_printf("---------------------------------------------------------------\n");
}
