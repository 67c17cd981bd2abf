// A graphics device for the rendering benchmarks, made the way start-up makes it, on the
// recording back end or on OpenGL (offscreen on Mesa's software renderer unless a display is
// there), and the start and main function they share.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Bench_Report.h"

#include "core/Console.h"
#include "core/Options_Runner.h"
#include "os/OS_Gfx.h"
#include "os/OS_GfxRecord.h"
#include "render/GR_Services.h"

// A device for a width x height window; false when none can be made here.
inline bool Bench_StartDevice(OS_GfxBackend backend, int32_t width, int32_t height) {
    GR_ResetState();
    Runner_ResetOptions();
    OS_Gfx_UseBackend(backend);
    OS_GfxRecord_Reset();
    if (backend == OS_GfxBackend::OpenGL && !GR_Window_Create(width, height)) return false;
    g_GRWindow.baseWidth = width;
    g_GRWindow.baseHeight = height;
    return GR_D3D_Init(width, height, 0);
}

inline void Bench_StopDevice() {
    GR_ResetState();
    OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
}

// Devices offscreen when there is no display, and quiet.
inline void Bench_UseDevices() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Console_SetEcho(false);  // device creation announces its steps each time
}

// Runs the registered benchmarks into the reporter, offscreen when there is no display.
inline void Bench_RunWithDevices(int argc, char** argv, Bench_MedianReporter& reporter) {
    Bench_UseDevices();
    Bench_Run(argc, argv, reporter);
}

// Runs the registered benchmarks (medians of repetitions) and ends with the ratio line of the
// named pairs: label, numerator benchmark, denominator benchmark.
struct Bench_RatioPair {
    const char* label;
    const char* over;
    const char* under;
};

inline int Bench_Main(int argc, char** argv, const char* what, std::initializer_list<Bench_RatioPair> pairs) {
    Bench_MedianReporter reporter;
    Bench_RunWithDevices(argc, argv, reporter);
    std::vector<std::pair<std::string, double>> ratios;
    for (const Bench_RatioPair& pair : pairs)
        ratios.emplace_back(pair.label, Bench_Ratio(reporter.nanoseconds, pair.over, pair.under));
    Bench_PrintRatios(what, ratios);
    return 0;
}
