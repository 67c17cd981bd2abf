// Whole frames of the runner, headless: 10,000 and 100,000 instances whose object has a compiled
// step event. Each run makes two million instance-events (200 frames of 10,000, 20 of 100,000);
// the figures are the median time of one frame and of one instance-event (the frame's time, every
// stage, the dispatch to the compiled routine, motion, the purge, divided by the instances). The
// last line sets the 100,000-instance frame's cost per instance beside the 10,000-instance one's.
// Three frames run before the timing: the software renderer prepares what the first ones draw.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Bench_Report.h"
#include "common/Test_InProcess.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace {

constexpr int64_t kEventsPerRun = 2000000;

int64_t g_steps = 0;

// The compiled step event: what a small game's step does, a counter and a move.
void vsl_Object_obj_mover_Step_0(CInstance* self, CInstance*) {
    ++g_steps;
    self->SetPosition(self->x + 1, self->y);
}

const CompiledFunctionEntry kFunctions[] = {{"vsl_Object_obj_mover_Step_0", nullptr, vsl_Object_obj_mover_Step_0}};

std::vector<uint8_t> BuildImage() {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::ObjectInfo mover;
    mover.name = "obj_mover";
    mover.events[ev_step].push_back({0, {0}});
    qxwriter::AddObjectChunk(writer, {mover}, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

void BM_FrameWithStepEvents(benchmark::State& state) {
    const auto instances = int32_t(state.range(0));
    const auto frames = int32_t(kEventsPerRun / instances);
    const std::vector<uint8_t> image = BuildImage();
    const GameCodeLinkInfo link = looptest::LinkRecord(image, kFunctions, 1);
    looptest::StartRunner("bench -headless", &link);
    for (int32_t i = 0; i < instances; ++i) Room_Current()->CreateInstance(float(i % 100), float(i / 100), 0);
    for (int32_t frame = 0; frame < 3; ++frame) Run_Frame();  // settle what start-up left; warm up
    g_steps = 0;
    for (auto _ : state) {
        for (int32_t frame = 0; frame < frames && Run_Running; ++frame) Run_Frame();
    }
    if (g_steps != int64_t(instances) * frames * state.iterations()) state.SkipWithError("not every step event ran");
    state.counters["frames"] = frames;
    looptest::StopRunner();
}
BENCHMARK(BM_FrameWithStepEvents)->ArgName("instances")->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    std::printf("\n%-12s %14s %24s\n", "instances", "ms per frame", "ns per instance-event");
    double perEvent[2] = {};
    for (int32_t k : {0, 1}) {
        const int32_t instances = k == 0 ? 10000 : 100000;
        const std::string name = "BM_FrameWithStepEvents/instances:" + std::to_string(instances) + "/iterations:1";
        const double frames = double(kEventsPerRun / instances);
        const double ns = reporter.nanoseconds[name];
        perEvent[k] = ns / (frames * instances);
        std::printf("%-12d %14.2f %24.1f\n", instances, ns / frames / 1e6, perEvent[k]);
    }
    Bench_PrintRatios("cost per instance-event, 100,000-instance frame over 10,000-instance frame",
                      {{"100k/10k", perEvent[0] > 0 ? perEvent[1] / perEvent[0] : 0}});
    return 0;
}
