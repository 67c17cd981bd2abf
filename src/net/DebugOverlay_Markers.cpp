/*
 * Records coloured time spans for one frame and derives the frame rate from them. Pushing takes
 * the next slot of a fixed table and keeps a pointer to it on a stack; popping stamps the end time
 * on the top one. Closing the frame ends what is still open and updates the rates, while the spans
 * stay readable until the next frame begins. All of this shares one static state without locking.
 */
#include "net/DebugOverlay_Markers.h"

#include "core/Console.h"
#include "core/Timing_Clock.h"
#include "net/Net_Services.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_Text.h"

namespace {

struct MarkerState {
    TimingMarker markers[DEBUG_OVERLAY_MAX_MARKERS];
    TimingMarker* stack[DEBUG_OVERLAY_MAX_DEPTH] = {};
    int32_t depth = 0;
    int32_t ignoredDepth = 0;  // pushes past the stack's room, each closed by one pop
    int32_t count = 0;
    int64_t frameStart = 0;
    bool frameStarted = false;
    int64_t swapsAtStart = 0;
    int64_t drawsAtStart = 0;
    float fps = 0;
    DebugOverlayRates rates;
    int64_t (*now)() = Timing_Now;
};

MarkerState& State() {
    static MarkerState state;
    return state;
}

int64_t Now() { return State().now(); }

void TextMarker(bool open) {
    if (open)
        DebugOverlay_PushMarker(0xFF8080FF, "Text");
    else
        DebugOverlay_PopMarker();
}

// The rate as a whole number; the measured frame is never shorter than a microsecond.
int32_t WholeRate(float fps) { return fps >= 2147483647.0f ? 2147483647 : int32_t(fps); }

}  // namespace

void DebugOverlay_Init() { GR_Text_SetMarkerHook(TextMarker); }

void DebugOverlay_BeginFrame() {
    MarkerState& s = State();
    s.depth = 0;
    s.ignoredDepth = 0;
    // Set before the push below, which would otherwise call back into this function without end.
    s.frameStarted = true;
    s.frameStart = Now();
    s.count = 0;
    s.swapsAtStart = g_GRBatchStats.textureSwaps;
    s.drawsAtStart = g_GRBatchStats.drawCalls;
    // Takes slot 0, which DebugOverlay_EndFrame reads as the span of the whole frame.
    DebugOverlay_PushMarker(0xFF000080, "Total");
}

void DebugOverlay_PushMarker(uint32_t colour, const char* name) {
    MarkerState& s = State();
    if (!s.frameStarted) DebugOverlay_BeginFrame();
    if (s.count >= DEBUG_OVERLAY_MAX_MARKERS) return;
    if (s.depth >= DEBUG_OVERLAY_MAX_DEPTH) {
        ++s.ignoredDepth;
        return;
    }
    TimingMarker& m = s.markers[s.count++];
    m.start = m.end = Now();
    m.colour = colour;
    m.name = name;
    s.stack[s.depth++] = &m;
}

void DebugOverlay_PopMarker() {
    MarkerState& s = State();
    // The dropped pushes are the innermost, so their pops come first: with 60 levels open, two
    // pops only lower this count and the third closes level 58.
    if (s.ignoredDepth > 0) {
        --s.ignoredDepth;
        return;
    }
    if (s.depth <= 0) return;
    s.stack[--s.depth]->end = Now();
}

void DebugOverlay_EndFrame() {
    MarkerState& s = State();
    if (!s.frameStarted) DebugOverlay_BeginFrame();
    // Whatever is still open ends now, "Total" among them.
    const int64_t now = Now();
    for (int32_t i = 0; i < s.depth; ++i) s.stack[i]->end = now;
    s.depth = 0;
    s.ignoredDepth = 0;
    const TimingMarker& total = s.markers[0];
    // With a present of 6666 and a total of 10000 microseconds, t is 16666 and the rate about
    // 60.002, shown as 60.
    const int64_t t = g_GRDevice.lastPresentDuration + (total.end - total.start);
    s.fps = 1000000.0f / float(t > 0 ? t : 1);
    const int32_t f = WholeRate(s.fps);
    DebugOverlayRates& r = s.rates;
    if (r.frames > 100) {
        r.minimum = f < r.minimum ? f : r.minimum;
        r.maximum = f > r.maximum ? f : r.maximum;
        // Not a true mean, as the newest rate weighs half: from 30, two frames at 60 give 45 and
        // then 52.
        r.average = int32_t((int64_t(r.average) + f) / 2);
    }
    ++r.frames;
    s.frameStarted = false;
}

DebugOverlayFrame DebugOverlay_CurrentFrame() {
    const MarkerState& s = State();
    // The markers are not copied, so the next frame overwrites what this points to; the two counts
    // are the growth since the frame began.
    return {s.markers, s.count, s.frameStart, g_GRBatchStats.textureSwaps - s.swapsAtStart,
            g_GRBatchStats.drawCalls - s.drawsAtStart};
}

float DebugOverlay_FrameRate() { return State().fps; }
int32_t DebugOverlay_WholeFrameRate() { return WholeRate(State().fps); }
DebugOverlayRates DebugOverlay_Rates() { return State().rates; }

void DebugOverlay_PrintRates() {
    static const char kRule[] = "---------------------------------------------------------------\n";
    const DebugOverlayRates& r = State().rates;
    dbg_printf("%s", kRule);
    dbg_printf("minFPS, maxFPS, avgFPS\n");
    dbg_printf("%d, %d, %d\n", r.minimum, r.maximum, r.average);
    dbg_printf("%s", kRule);
}

void DebugOverlay_ResetMarkers() { State() = MarkerState{}; }

void DebugOverlay_SetClock(int64_t (*now)()) { State().now = now ? now : Timing_Now; }
