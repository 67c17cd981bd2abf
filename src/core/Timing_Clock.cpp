#include "core/Timing_Clock.h"

#include <algorithm>

#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "core/Value_Convert.h"
#include "os/OS_Clock.h"

CFrameTimer g_GameTimer;

namespace {
int64_t g_clockBase = 0;
constexpr int64_t kMaxWait = 3000000;
constexpr int64_t kHeadlessMargin = 1000;  // microseconds: about what a sleep overshoots by

// One frame of a rate, in whole microseconds; a rate too small to matter counts as a frame a day.
int64_t FixedStep(double rate) {
    constexpr double kLongestStep = 86400e6;
    const double step = 1000000.0 / rate;
    return Value_RealToInt64(step < kLongestStep ? step : kLongestStep);
}
}  // namespace

void Timing_Init() { g_clockBase = OS_ClockMicros(); }

int64_t Timing_Now() { return OS_ClockMicros() - g_clockBase; }

void Timing_Sleep(int64_t micros) {
    if (micros <= 0) return;
    if (micros > kMaxWait) micros = kMaxWait;
    const int64_t start = Timing_Now();
    const int64_t deadline = start + micros;
    // A negative margin from the command line would sleep past the deadline; it counts as none.
    int64_t margin = g_Options.sleepMargin > 0 ? int64_t(g_Options.sleepMargin) * 1000 : 0;
    // The margin is spun away to meet a display's refresh exactly. With nothing shown a frame a
    // little late costs nothing, and spinning the whole margin would keep an idle runner busy.
    if (g_Options.headless) margin = std::min(margin, kHeadlessMargin);
    const int64_t sleepFor = (micros - margin) / 1000 * 1000;
    if (sleepFor > 0) OS_SleepMicros(sleepFor);
    for (;;) {
        Runner_ProcessMessages();
        const int64_t now = Timing_Now();
        if (now >= deadline || now < start) return;
    }
}

void CFrameTimer::SetRate(double rate) {
    m_rate = rate;
    Reset();
}

void CFrameTimer::Reset() {
    m_accumulated = 0;
    m_last = m_rate > 0 ? Timing_Now() : 0;
    m_delta = 0;
    m_paused = false;
}

void CFrameTimer::Update() {
    // A fixed step keeps a game with a target rate deterministic, whatever the machine does.
    const int64_t now = m_rate > 0 ? m_last + FixedStep(m_rate) : Timing_Now();
    m_delta = now - m_last;
    if (!m_paused) m_accumulated += m_delta;
    m_last = now;
}

double CFrameTimer::GetRate() const {
    if (m_rate > 0) return m_rate;
    if (m_delta > 0) return 1000000.0 / double(m_delta);
    return 30;
}

void Timing_Reset() {
    g_GameTimer = CFrameTimer{};
    Timing_Init();
}
