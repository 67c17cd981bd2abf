// The clock and frame pacing: a microsecond clock on the monotonic system clock, the
// frame wait that sleeps until a short margin before its deadline, handles the window's messages
// and polls the clock for the rest, and CFrameTimer, the game-speed timer of newer data images.
#pragma once
#include <cstdint>

// Takes the clock's base; Timing_Now counts from it.
void Timing_Init();
// Microseconds since Timing_Init.
int64_t Timing_Now();
// Waits `micros` (nothing for 0 or less; at most 3 seconds): a plain sleep for all but the sleep
// margin, the window's messages handled once, then clock polls until the deadline. A clock that
// reads earlier than the start ends the wait.
void Timing_Sleep(int64_t micros);
// The frame body's wait for the room speed: Timing_Sleep, under the name the frame gives it.
inline void Timing_Wait(int64_t micros) { Timing_Sleep(micros); }

// How far ahead of its deadline the wait stops sleeping. The system's sleep wakes late, by tens
// of microseconds on a quiet machine and by milliseconds now and then on a busy one; the margin
// is the third quartile of the last 32 overshoots and a little more, so that most waits wake in
// time (the frames' median interval stays on the target) while the spin that follows the sleep,
// which on a busy machine is most of the wait's processor time, stays short.
class CSleepMargin {
public:
    // One sleep woke `overshoot` microseconds after it was due (less than 0 counts as 0).
    void Note(int64_t overshoot);
    // The margin in microseconds, at most `cap` (0 or less: none).
    int64_t Get(int64_t cap) const;
    void Reset() { *this = CSleepMargin{}; }

    static constexpr int32_t kHistory = 32;
    static constexpr int64_t kExtra = 50;           // microseconds above the percentile
    static constexpr int64_t kUnmeasured = 1000;    // the margin before any sleep was seen

private:
    int32_t m_overshoots[kHistory] = {};
    int32_t m_count = 0;  // overshoots noted, at most kHistory
    int32_t m_next = 0;   // where the next one goes
};

class CFrameTimer {
public:
    // Rate in frames per second; 0 or less means none (the timer follows the real clock).
    void SetRate(double rate);
    double GetTargetRate() const { return m_rate; }
    // The target rate when set; else the rate of the last delta; else 30.
    double GetRate() const;
    // Accumulated time back to 0, the clock restarted.
    void Reset();
    // With a rate a fixed step of 1e6 / rate; else the real clock. Adds the delta unless paused.
    void Update();
    void SetPaused(bool paused) { m_paused = paused; }
    int64_t Accumulated() const { return m_accumulated; }
    int64_t LastDelta() const { return m_delta; }

private:
    int64_t m_accumulated = 0;
    int64_t m_last = 0;
    bool m_paused = false;
    double m_rate = 0;
    int64_t m_delta = 0;
};

// The game-speed timer, whose rate the data image's header sets.
extern CFrameTimer g_GameTimer;

// The timer back to no rate, the clock's base taken again and the sleep margin back to its start.
void Timing_Reset();
