// The clock and frame pacing: a microsecond clock on the monotonic system clock, the
// frame wait that sleeps for all but the last sleep margin and then polls the clock while
// pumping window messages, and CFrameTimer, the game-speed timer of newer data images.
#pragma once
#include <cstdint>

// Takes the clock's base; Timing_Now counts from it.
void Timing_Init();
// Microseconds since Timing_Init.
int64_t Timing_Now();
// Waits `micros` (nothing for 0 or less; at most 3 seconds): a plain sleep for all but the sleep
// margin, then clock polls with message pumping until the deadline. A clock that reads earlier
// than the start ends the wait.
void Timing_Sleep(int64_t micros);
// The frame body's wait for the room speed: Timing_Sleep, under the name the frame gives it.
inline void Timing_Wait(int64_t micros) { Timing_Sleep(micros); }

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

// The timer back to no rate, and the clock's base taken again.
void Timing_Reset();
