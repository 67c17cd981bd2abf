// Whole frames of the runner, headless: 10,000 instances whose object has a compiled step event,
// 1,000 frames. The figure to read is the cost of one instance-event: the frame's time (every
// stage, the dispatch to the compiled routine, motion, the purge) divided by the instances.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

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

constexpr int32_t kInstances = 10000;
constexpr int32_t kFrames = 1000;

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
    const std::vector<uint8_t> image = BuildImage();
    const GameCodeLinkInfo link = looptest::LinkRecord(image, kFunctions, 1);
    looptest::StartRunner("bench -headless", &link);
    for (int32_t i = 0; i < kInstances; ++i) Room_Current()->CreateInstance(float(i % 100), float(i / 100), 0);
    g_steps = 0;
    for (auto _ : state) {
        for (int32_t frame = 0; frame < kFrames && Run_Running; ++frame) Run_Frame();
    }
    if (g_steps != int64_t(kInstances) * kFrames * state.iterations()) state.SkipWithError("not every step event ran");
    state.counters["per_instance_event"] = benchmark::Counter(double(g_steps), benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
    looptest::StopRunner();
}
BENCHMARK(BM_FrameWithStepEvents)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
