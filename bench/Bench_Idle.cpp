// An idle game: one empty room at speed 60, in a window (SDL's offscreen one unless a display is
// set), run by the main loop as the runner runs it. For the frame wait as it was (a sleep for all
// but the SleepMargin option, then polling the window's messages and the clock until the
// deadline) and for the runner's own wait, the figures are the main thread's processor time over
// the wall time, in all and in the wait alone (the rest is the frame: on a software renderer,
// drawing and presenting an empty room costs more than a well-behaved wait), and the median and
// 99th percentile of the interval between frame starts. The two waits take turns over several
// rounds, so that a load that comes and goes on a shared machine weighs on both alike.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bench_Images.h"
#include "Bench_Report.h"
#include "common/Test_InProcess.h"
#include "core/Code_LinkInfo.h"
#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "core/Timing_Clock.h"
#include "os/OS_Clock.h"
#include "os/OS_Memory.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopState.h"

namespace {

constexpr int32_t kSpeed = 60;
constexpr int32_t kWarmUpFrames = 30;
constexpr int32_t kFramesPerRound = 120;  // two seconds
constexpr int kRounds = 6;

// The frame wait as it was before the wait measured its margin: kept here as the yardstick.
void PollingWait(int64_t micros) {
    if (micros <= 0) return;
    const int64_t start = Timing_Now();
    const int64_t deadline = start + micros;
    const int64_t margin = g_Options.sleepMargin > 0 ? int64_t(g_Options.sleepMargin) * 1000 : 0;
    const int64_t sleepFor = (micros - margin) / 1000 * 1000;
    if (sleepFor > 0) OS_SleepMicros(sleepFor);
    for (;;) {
        Runner_ProcessMessages();
        const int64_t now = Timing_Now();
        if (now >= deadline || now < start) return;
    }
}

int64_t ThreadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct Figures {
    std::vector<int64_t> intervals;      // microseconds between frame starts
    int64_t cpu = 0, waitCpu = 0, wall = 0;  // microseconds
};

// A round of frames, each after the wait given; the frame's own wait is off, so that both waits
// run in the same place, from the same arithmetic as the frame's.
void RunRound(void (*wait)(int64_t), Figures& figures) {
    g_Loop.sleepEnabled = false;
    int64_t previous = g_Loop.lastFrameEnd;
    const int64_t cpu = ThreadCpuMicros(), wall = OS_ClockMicros();
    for (int32_t frame = 0; frame < kFramesPerRound && Run_Running; ++frame) {
        const int64_t beforeWait = ThreadCpuMicros();
        wait(Run_FrameWait(Run_TargetSpeed(), Timing_Now() - g_Loop.lastFrameEnd));
        figures.waitCpu += ThreadCpuMicros() - beforeWait;
        looptest::RunFrames(1);
        figures.intervals.push_back(g_Loop.lastFrameEnd - previous);
        previous = g_Loop.lastFrameEnd;
    }
    figures.cpu += ThreadCpuMicros() - cpu;
    figures.wall += OS_ClockMicros() - wall;
}

double Percentile(std::vector<int64_t> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return double(values[size_t(fraction * double(values.size() - 1) + 0.5)]);
}

double Share(int64_t part, int64_t whole) { return whole > 0 ? 100.0 * double(part) / double(whole) : 0.0; }

void Print(const char* name, const Figures& f) {
    std::printf("%-30s %10.1f %10.1f %16.3f %16.3f\n", name, Share(f.cpu, f.wall), Share(f.waitCpu, f.wall),
                Percentile(f.intervals, 0.5) / 1000, Percentile(f.intervals, 0.99) / 1000);
}

}  // namespace

int main() {
    OS_Memory_Configure();
    // A window as a player gets one, on the display there is, else SDL's own offscreen one.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::vector<uint8_t> image = Bench_EmptyRoomImage("room_idle", kSpeed);
    const GameCodeLinkInfo link = looptest::LinkRecord(image, nullptr, 0);
    if (!looptest::StartRunner("bench", &link)) {
        std::fprintf(stderr, "the runner did not start\n");
        return 1;
    }
    looptest::RunFrames(kWarmUpFrames);
    Figures polling, measured;
    for (int round = 0; round < kRounds; ++round) {
        RunRound(PollingWait, polling);
        RunRound(Timing_Wait, measured);
    }
    looptest::StopRunner();

    std::printf("\nan empty room at speed %d (target interval %.3f ms), %d rounds of %d frames each\n", kSpeed,
                1000.0 / kSpeed, kRounds, kFramesPerRound);
    std::printf("%-30s %10s %10s %16s %16s\n", "frame wait", "main CPU %", "in wait %", "interval median",
                "interval p99");
    Print("polling (as it was)", polling);
    Print("measured margin (the runner's)", measured);
    const double share = measured.waitCpu > 0 ? double(polling.waitCpu) / double(measured.waitCpu) : 0;
    Bench_PrintRatios("main-thread processor time in the wait, polling wait / the runner's wait", {{"empty room", share}});
    return 0;
}
