// The frame wait: how close to its deadline it sleeps, and that it neither ends early nor
// leaves the window's messages waiting.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Run_State.h"
#include "core/Timing_Clock.h"

namespace {

struct MarginCase {
    const char* what;
    std::vector<int64_t> overshoots;  // in the order the sleeps woke
    int64_t cap;
    int64_t margin;
};

// With 32 samples in ascending order, seven spikes leave 25 quiet values at indexes 0 to 24, and
// eight leave 24 at indexes 0 to 23. The value at index 24 is therefore 60 in the first case and
// 5000 in the second, which is where the margin jumps.
TEST(TimingClock, TheSleepMarginIsTheThirdQuartileOfRecentOvershootsUnderItsCap) {
    const std::vector<int64_t> quiet(32, 60);
    std::vector<int64_t> sevenSpikes = quiet, eightSpikes = quiet;
    for (int k : {1, 5, 9, 13, 17, 21, 25}) sevenSpikes[size_t(k)] = 5000;
    eightSpikes = sevenSpikes;
    eightSpikes[29] = 5000;
    // Makes 36 samples with the spikes oldest, so the last 32 hold nothing but quiet ones.
    std::vector<int64_t> spikesThenQuiet(4, 8000);
    spikesThenQuiet.insert(spikesThenQuiet.end(), quiet.begin(), quiet.end());
    const MarginCase cases[] = {
        {"nothing measured yet", {}, 10000, CSleepMargin::kUnmeasured},
        {"nothing measured, small cap", {}, 300, 300},
        {"a quiet machine", quiet, 10000, 60 + CSleepMargin::kExtra},
        {"spikes in fewer than a quarter of the sleeps pass", sevenSpikes, 10000, 60 + CSleepMargin::kExtra},
        {"spikes in a quarter count", eightSpikes, 10000, 5000 + CSleepMargin::kExtra},
        {"frequent spikes, under the cap", eightSpikes, 2000, 2000},
        {"spikes forgotten after 32 sleeps", spikesThenQuiet, 10000, 60 + CSleepMargin::kExtra},
        {"early wakes count as on time", {-400, -400, -400}, 10000, CSleepMargin::kExtra},
        {"a cap of 0 sleeps to the deadline", quiet, 0, 0},
        {"a negative cap counts as 0", quiet, -5000, 0},
    };
    for (const MarginCase& c : cases) {
        CSleepMargin margin;
        for (int64_t overshoot : c.overshoots) margin.Note(overshoot);
        EXPECT_EQ(margin.Get(c.cap), c.margin) << c.what;
        margin.Reset();
        // The cap of 100000 is far above kUnmeasured, so it cannot hide a margin left over from
        // before the reset.
        EXPECT_EQ(margin.Get(100000), CSleepMargin::kUnmeasured) << c.what;
    }
}

TEST(TimingClock, TheWaitLastsAtLeastItsTimeAndHandlesTheMessagesThatArrived) {
    Timing_Reset();
    for (int64_t wait : {300, 2000, 12000}) {
        // Set again in each round, because handling the quit message in the round before cleared
        // it.
        Run_Running = true;
        // Queued before the wait begins, so even the shortest wait has to handle it before
        // returning.
        Runner_PostQuit();
        const int64_t start = Timing_Now();
        Timing_Sleep(wait);
        EXPECT_GE(Timing_Now() - start, wait);
        EXPECT_FALSE(Run_Running) << wait;
    }
    // Run_Running is global and was left false, so the state is reset for whatever runs next.
    RunState_Reset();
}

}  // namespace
