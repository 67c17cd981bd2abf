#include "core/Timing_Clock.h"

#include <algorithm>

#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "core/Value_Convert.h"
#include "os/OS_Clock.h"

CFrameTimer g_GameTimer;

namespace {
int64_t g_clockBase = 0;
CSleepMargin g_sleepMargin;
constexpr int64_t kMaxWait = 3000000;
constexpr int64_t kHeadlessMargin = 1000;  // microseconds: the most a headless wait spins

// One frame of a rate, in whole microseconds; a rate too small to matter counts as a frame a day.
int64_t FixedStep(double rate) {
    constexpr double kLongestStep = 86400e6;
    const double step = 1000000.0 / rate;
    return Value_RealToInt64(step < kLongestStep ? step : kLongestStep);
}

// The SleepMargin option, in microseconds, caps the measured margin. A negative one from the
// command line would sleep past the deadline; it counts as none.
int64_t MarginCap() {
    const int64_t cap = g_Options.sleepMargin > 0 ? int64_t(g_Options.sleepMargin) * 1000 : 0;
    // With nothing shown a frame a little late costs nothing.
    return g_Options.headless ? std::min(cap, kHeadlessMargin) : cap;
}
}  // namespace

void CSleepMargin::Note(int64_t overshoot) {
    m_overshoots[m_next] = int32_t(std::clamp<int64_t>(overshoot, 0, kMaxWait));
    m_next = (m_next + 1) % kHistory;
    m_count = std::min(m_count + 1, kHistory);
}

int64_t CSleepMargin::Get(int64_t cap) const {
    int64_t margin = kUnmeasured;
    if (m_count > 0) {
        int32_t sorted[kHistory];
        std::copy(m_overshoots, m_overshoots + m_count, sorted);
        int32_t* at = sorted + m_count * 3 / 4;
        std::nth_element(sorted, at, sorted + m_count);
        margin = *at + kExtra;
    }
    return std::clamp<int64_t>(margin, 0, std::max<int64_t>(cap, 0));
}

void Timing_Init() { g_clockBase = OS_ClockMicros(); }

int64_t Timing_Now() { return OS_ClockMicros() - g_clockBase; }

void Timing_Sleep(int64_t micros) {
    if (micros <= 0) return;
    if (micros > kMaxWait) micros = kMaxWait;
    const int64_t start = Timing_Now();
    const int64_t deadline = start + micros;
    const int64_t wake = deadline - g_sleepMargin.Get(MarginCap());
    if (wake > start) {
        OS_SleepMicros(wake - start);
        g_sleepMargin.Note(Timing_Now() - wake);
    }
    // Once: on some displays fetching messages costs a system call or two, and polling them
    // through the spin below kept a whole core busy.
    Runner_ProcessMessages();
    // The rest, on the clock alone.
    for (int64_t now = Timing_Now(); now < deadline && now >= start; now = Timing_Now()) {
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
    g_sleepMargin.Reset();
    Timing_Init();
}
