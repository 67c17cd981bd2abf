// Whole frames of the runner, headless: 10,000 and 100,000 instances whose object has a compiled
// step event. Each run makes two million instance-events (200 frames of 10,000, 20 of 100,000);
// the figures are the median time of one frame and of one instance-event (the frame's time, every
// stage, the dispatch to the compiled routine, motion, the purge, divided by the instances). A
// ratio line sets the 100,000-instance frame's cost per instance beside the 10,000-instance one's.
// Three frames run before the timing: the software renderer prepares what the first ones draw.
//
// Then instances of an object without events, beside Lua's step loop over as many tables: the
// creation of 100,000 instances (nanoseconds of the clock per instance), and a frame of them
// (main-thread CPU nanoseconds per instance, on the recording device so that the present and the
// driver are left out; the frame wait sleeps, so it is not counted).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "Bench_Lua.h"
#include "common/Test_InProcess.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "os/OS_Gfx.h"
#include "os/OS_GfxRecord.h"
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

// Object 0 moves in its step event; object 1 has no events.
constexpr int32_t kMover = 0, kStill = 1;

std::vector<uint8_t> BuildImage() {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::ObjectInfo mover, still;
    mover.name = "obj_mover";
    mover.events[ev_step].push_back({0, {0}});
    still.name = "obj_still";
    qxwriter::AddObjectChunk(writer, {mover, still}, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

void StartWithImage(const std::vector<uint8_t>& image, GameCodeLinkInfo& link) {
    link = looptest::LinkRecord(image, kFunctions, 1);
    looptest::StartRunner("bench -headless", &link);
}

void CreateInstances(int32_t count, int32_t object) {
    for (int32_t i = 0; i < count; ++i) Room_Current()->CreateInstance(float(i % 100), float(i / 100), object);
}

void BM_FrameWithStepEvents(benchmark::State& state) {
    const auto instances = int32_t(state.range(0));
    const auto frames = int32_t(kEventsPerRun / instances);
    const std::vector<uint8_t> image = BuildImage();
    GameCodeLinkInfo link;
    StartWithImage(image, link);
    CreateInstances(instances, kMover);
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

constexpr int32_t kStillInstances = 100000;
constexpr int32_t kStillFrames = 20;

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The clock's time of creating the instances into a started room. As many were made and purged
// before, as Lua's side makes its tables once before the timing: the memory is the process's
// already, and page faults do not count.
void BM_CreateWithoutEvents(benchmark::State& state) {
    const std::vector<uint8_t> image = BuildImage();
    for (auto _ : state) {
        GameCodeLinkInfo link;
        StartWithImage(image, link);
        CreateInstances(kStillInstances, kStill);
        Instance_ForEach(Room_Current()->active, [](CInstance* instance) { instance->marked = true; });
        Instance_DestroyedCount = kStillInstances;
        Room_Current()->RemoveDeadInstances();
        const auto start = std::chrono::steady_clock::now();
        CreateInstances(kStillInstances, kStill);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        looptest::StopRunner();
    }
}
BENCHMARK(BM_CreateWithoutEvents)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Main-thread CPU time of frames of instances without events, on the recording device: what the
// runner does above the device, the present and the driver's drawing left out.
void BM_FrameWithoutEvents(benchmark::State& state) {
    OS_Gfx_UseBackend(OS_GfxBackend::Record);
    const std::vector<uint8_t> image = BuildImage();
    GameCodeLinkInfo link;
    StartWithImage(image, link);
    CreateInstances(kStillInstances, kStill);
    for (int32_t frame = 0; frame < 3; ++frame) Run_Frame();
    for (auto _ : state) {
        OS_GfxRecord_TakeLog();
        OS_GfxRecord_TakeDraws();
        const double start = ThreadSeconds();
        for (int32_t frame = 0; frame < kStillFrames && Run_Running; ++frame) Run_Frame();
        state.SetIterationTime(ThreadSeconds() - start);
    }
    looptest::StopRunner();
    OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
}
BENCHMARK(BM_FrameWithoutEvents)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Lua's side: tables with the fields an instance's frame reads, made and stepped the way the
// runner makes and steps instances without events (animation, motion, previous position).
const char* const kLuaScript = R"lua(
local N = 100000
local objects
local function create(n)
  objects = {}
  for i = 1, n do
    objects[i] = {id = 100000 + i, x = i % 100, y = math.floor(i / 100), xprevious = 0, yprevious = 0,
                  image_index = 0, image_speed = 1, sprite_index = -1, speed = 0, hspeed = 0, vspeed = 0,
                  friction = 0, gravity = 0, visible = true, depth = 0}
  end
end
local function step(n)
  for i = 1, n do
    local o = objects[i]
    o.xprevious = o.x
    o.yprevious = o.y
    o.image_index = o.image_index + o.image_speed
    if o.friction ~= 0 or o.gravity ~= 0 then o.speed = o.speed end
    if o.hspeed ~= 0 or o.vspeed ~= 0 then
      o.x = o.x + o.hspeed
      o.y = o.y + o.vspeed
    end
  end
end
report("create, ns/instance", N, create)
create(N)
report("frame, ns/instance", N, step)
)lua";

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
    const Bench_Figures withoutEvents{
        {"create, ns/instance", reporter.nanoseconds["BM_CreateWithoutEvents/iterations:1/manual_time"] / kStillInstances},
        {"frame, ns/instance", reporter.nanoseconds["BM_FrameWithoutEvents/iterations:1/manual_time"] /
                                   (double(kStillFrames) * kStillInstances)}};
    Bench_PrintBesideLua("100,000 without events", {"create, ns/instance", "frame, ns/instance"}, withoutEvents,
                         kLuaScript);
    return 0;
}
