// The main loop's own state, shared by the frame and the room changes.
#pragma once
#include <cstdint>

// The seed of the C library's generator at every game start and restart.
inline constexpr uint32_t kCrtSeed = 2101988;

struct LoopState {
    // Microseconds of Timing_Now.
    int64_t lastFrameEnd = 0;
    int64_t secondStart = 0;
    int64_t previousBodyStart = 0;
    int64_t deltaTime = 0;  // between the last two frame bodies (delta_time)
    int32_t framesThisSecond = 0;
    int32_t fps = 0;
    int32_t speed = 0;            // the target speed of the current frame
    int64_t currentTime = 0;      // seconds since 1970, taken each frame
    int32_t frameCounter = 0;     // +1 per frame body that reaches its end
    bool sleepEnabled = true;     // the remote debugger switches the frame wait off and on
    bool waitForDebugger = false; // the remote debugger asked to be waited for at start
};

extern LoopState g_Loop;

// The run-time rooms, the carried-over instances and the creation-code marker back to none.
void Run_ResetRooms();
