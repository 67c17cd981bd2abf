// The frame timer: started with the graphics, advanced at every scene end. It measures the frame
// rate of each whole second of frames shown, which shut-down sums up (GR_Display_PrintFrameRates).
// The first frame, which holds the loading since start-up, and any frame that lasts longer than a
// second (a pause for loading, or a window being moved) are not frame rates: they are left out,
// and the second being measured starts again after them.
#pragma once
#include <cstdint>
#include <vector>

struct GR_FrameTimer {
    int64_t last = 0;         // clock at the previous advance
    int64_t ticks = 0;        // elapsed at the last advance
    double seconds = 0;       // the same in seconds
    double scaled = 0;        // seconds times the scale
    double milliseconds = 0;
    double scale = 1.0;
    bool measuring = false;   // the first frame has ended
    int64_t accumulated = 0;  // ticks of the second being measured
    int32_t frames = 0;       // frames counted in it
    int32_t frameRate = 0;    // frames per second of the last second measured
    std::vector<int32_t> rates;  // the frame rate of every second measured
};
extern GR_FrameTimer g_GRFrameTimer;

void GR_FrameTimer_Start();
// A frame ended now (the monotonic microsecond clock).
void GR_FrameTimer_Advance();
// The same at a given clock value.
void GR_FrameTimer_AdvanceTo(int64_t now);
// The dashed lines, "minFPS, maxFPS, avgFPS" and the lowest, highest and mean rate of the seconds
// measured (0, 0, 0 without any).
void GR_Display_PrintFrameRates();
