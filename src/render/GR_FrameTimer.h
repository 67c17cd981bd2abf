// The frame timer: started with the graphics, advanced at every scene end. It measures the frame
// rate of each whole second, which shut-down sums up (GR_Display_PrintFrameRates).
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
    int64_t accumulated = 0;  // ticks towards the current second
    int32_t frames = 0;       // frames counted in the current second
    int32_t frameRate = 0;    // frames of the last whole second
    std::vector<int32_t> rates;  // the frame rate of every whole second
};
extern GR_FrameTimer g_GRFrameTimer;

void GR_FrameTimer_Start();
void GR_FrameTimer_Advance();
// The dashed lines, "minFPS, maxFPS, avgFPS" and the three rates of the whole seconds measured.
void GR_Display_PrintFrameRates();
