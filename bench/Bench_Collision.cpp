// The collision stage, headless, with 1,000 and 10,000 instances of 16-pixel boxes spread over a
// room, half of them moving each frame, in both modes: walking the object pair table, and
// searching the collision tree with the instances that moved. Each iteration is one sway there
// and back (two stages), every configuration runs the same number of iterations, and each stage
// is timed alone (the motion that moves the instances is outside the timing). The figure to
// compare is the median time per stage; the last line gives the lists' time over the tree's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bench_Report.h"
#include "assets/Asset_Services.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "image/Image_OptionsChunk.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_Core.h"
#include "room/Room_Run.h"
#include "runner/Runner_CommandLine.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopStages.h"
#include "runner/Runner_LoopState.h"
#include "runner/Runner_Startup.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace {

int64_t g_events = 0;

// The compiled collision event: counts.
void vsl_Object_obj_ship_Collision_obj_rock(CInstance*, CInstance*) { ++g_events; }

const CompiledFunctionEntry kFunctions[] = {{"collision", nullptr, vsl_Object_obj_ship_Collision_obj_rock}};
SymbolRef* const kNoRefs[] = {nullptr};
StackTraceFrame* g_chainHead = nullptr;

// obj_ship (0) has a collision event with obj_rock (1).
std::vector<uint8_t> BuildImage(bool tree) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::OptionsInfo options;
    options.bits = tree ? kOptionCollisionTree : 0;
    qxwriter::AddOptionsChunk(writer, options);
    qxwriter::ObjectInfo ship;
    ship.name = "obj_ship";
    ship.events[ev_collision].push_back({1, {0}});
    qxwriter::ObjectInfo rock;
    rock.name = "obj_rock";
    qxwriter::AddObjectChunk(writer, {ship, rock}, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

void BM_CollisionStage(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    const bool tree = state.range(1) != 0;
    const std::vector<uint8_t> image = BuildImage(tree);
    const GameCodeLinkInfo link{image.data(), uint32_t(image.size()), 0, 0, 1, kNoRefs, kNoRefs, kFunctions, &g_chainHead};
    Runner_ResetModules();
    Runner_ParseCommandLine("bench -headless");
    Runner_InitTables();
    Runner_StartUp(&link);
    CSprite sprite;
    sprite.m_width = sprite.m_height = 16;
    sprite.m_bboxRight = sprite.m_bboxBottom = 15;
    const int32_t box = Sprite_StandInAdd(sprite);

    // A square room with about one instance per 40 x 40 pixels, ships and rocks alternating.
    int32_t columns = 1;
    while (columns * columns < count) ++columns;
    Room_Current()->width = Room_Current()->height = columns * 40;
    std::vector<CInstance*> ships;
    for (int32_t i = 0; i < count; ++i) {
        CInstance* instance = Room_Current()->CreateInstance(float(i % columns) * 40, float(i / columns) * 40, i % 2);
        instance->SetSpriteIndex(box);
        if (i % 2 == 0) ships.push_back(instance);
    }
    g_events = 0;
    for (auto _ : state) {
        // Ships sway by 25 pixels and back, meeting the next rock at one end.
        for (float step : {25.0f, -25.0f}) {
            state.PauseTiming();
            for (CInstance* ship : ships) ship->SetPosition(ship->x + step, ship->y);
            state.ResumeTiming();
            Event_Collisions();
        }
    }
    state.counters["events_per_stage"] = double(g_events) / double(2 * state.iterations());
    state.SetLabel(tree ? "tree" : "lists");
    Run_EndGame();
    Runner_ShutdownModules();
    Runner_ShutdownAll();
    Runner_FreeStartupStrings();
    Runner_ResetModules();
    Collision_ResetState();
}
constexpr int64_t kSways = 100;  // iterations of every configuration

BENCHMARK(BM_CollisionStage)
    ->ArgNames({"instances", "tree"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(kSways)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    std::vector<std::pair<std::string, double>> ratios;
    for (const char* count : {"1000", "10000"}) {
        const std::string base = std::string("BM_CollisionStage/instances:") + count + "/tree:";
        const std::string suffix = "/iterations:" + std::to_string(kSways);
        ratios.emplace_back(std::string(count) + " instances", Bench_Ratio(reporter.nanoseconds, base + "0" + suffix, base + "1" + suffix));
    }
    Bench_PrintRatios("time per stage, lists over tree", ratios);
    return 0;
}
