// The debug overlay's timing markers and frame rate: named, coloured spans of one frame (up to
// 1024 a frame, nested up to 58 deep), the frame's rate measured at its end, and the minimum,
// maximum and average of the rates after the first 101 frames.
#pragma once
#include <cstdint>

inline constexpr int32_t DEBUG_OVERLAY_MAX_MARKERS = 1024;
inline constexpr int32_t DEBUG_OVERLAY_MAX_DEPTH = 58;

struct TimingMarker {
    int64_t start = 0;
    int64_t end = 0;
    uint32_t colour = 0;  // 0xAABBGGRR
    const char* name = "";
};

// Installs the "Text" marker into text drawing.
void DebugOverlay_Init();
// Starts the frame's markers with "Total"; the first marker of a frame that has not begun does it.
void DebugOverlay_BeginFrame();
// Closes the frame: the open markers end, the frame's rate is measured and counted. Called once
// at the end of every frame, before anything is drawn.
void DebugOverlay_EndFrame();

struct DebugOverlayFrame {
    const TimingMarker* markers = nullptr;
    int32_t count = 0;
    int64_t frameStart = 0;
    int64_t textureSwaps = 0;  // this frame's
    int64_t drawCalls = 0;
};
DebugOverlayFrame DebugOverlay_CurrentFrame();

// The last frame's rate (fps_real, the debugger's frame status); 0 before the first frame.
float DebugOverlay_FrameRate();
// The same as a whole number, as the overlay shows it.
int32_t DebugOverlay_WholeFrameRate();
struct DebugOverlayRates {
    int32_t frames = 0;
    int32_t minimum = 2147483647;
    int32_t maximum = -2147483647 - 1;
    int32_t average = 30;
};
DebugOverlayRates DebugOverlay_Rates();
// The rates on the debug-output console, as the program ends.
void DebugOverlay_PrintRates();
// Puts the markers back to their start, the clock too.
void DebugOverlay_ResetMarkers();
// The clock the markers read, Timing_Now unless a test gives its own; null gives Timing_Now back.
void DebugOverlay_SetClock(int64_t (*now)());
