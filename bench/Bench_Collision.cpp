// The collision stage, headless, with 1,000 and 10,000 instances of 16-pixel boxes spread over a
// room, half of them moving each frame, in both modes: walking the object pair table, and
// searching the collision tree with the instances that moved. Each iteration is one sway there
// and back (two stages), every configuration runs the same number of iterations, and each stage
// is timed alone (the motion that moves the instances is outside the timing). The figure to
// compare is the median time per stage. Beside it: one instance_place in a room of 10,000 in both
// modes, and filling a room of 30,000 instances while the tree is in use. The last line gives the
// lists' time over the tree's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Bench_Report.h"
#include "assets/Asset_Services.h"
#include "collision/Collision_Query.h"
#include "common/Test_InProcess.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "image/Image_OptionsChunk.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "room/Room_Run.h"
#include "runner/Runner_LoopStages.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace {

int64_t g_events = 0;

// The compiled collision event: counts.
void vsl_Object_obj_ship_Collision_obj_rock(CInstance*, CInstance*) { ++g_events; }

const CompiledFunctionEntry kFunctions[] = {{"collision", nullptr, vsl_Object_obj_ship_Collision_obj_rock}};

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

// The image and the link record that hands it over, alive together.
struct BenchGame {
    explicit BenchGame(bool tree)
        : image(BuildImage(tree)), link(looptest::LinkRecord(image, kFunctions, 1)) {}
    std::vector<uint8_t> image;
    GameCodeLinkInfo link;
};

// The game started headless with its room, and the 16-pixel box sprite.
int32_t StartGame(const GameCodeLinkInfo& link) {
    looptest::StartRunner("bench -headless", &link);
    return looptest::AddBoxSprite(16);
}

// A square room with about one instance per 40 x 40 pixels, ships and rocks alternating; the ships.
std::vector<CInstance*> FillRoom(int32_t count, int32_t sprite) {
    int32_t columns = 1;
    while (columns * columns < count) ++columns;
    Room_Current()->width = Room_Current()->height = columns * 40;
    std::vector<CInstance*> ships;
    for (int32_t i = 0; i < count; ++i) {
        CInstance* instance = Room_Current()->CreateInstance(float(i % columns) * 40, float(i / columns) * 40, i % 2);
        instance->SetSpriteIndex(sprite);
        if (i % 2 == 0) ships.push_back(instance);
    }
    return ships;
}

void BM_CollisionStage(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    const bool tree = state.range(1) != 0;
    const BenchGame game(tree);
    const std::vector<CInstance*> ships = FillRoom(count, StartGame(game.link));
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
    looptest::StopRunner();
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

// instance_place of one ship against the rocks, at places that alternate between a rock and a
// gap: a search near the caller, whatever the room holds.
void BM_InstancePlace(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    const bool tree = state.range(1) != 0;
    const BenchGame game(tree);
    const std::vector<CInstance*> ships = FillRoom(count, StartGame(game.link));
    CInstance* ship = ships[ships.size() / 2];
    int64_t found = 0, tries = 0;
    for (auto _ : state) {
        const float dx = (tries++ % 2) ? 40 : 20;
        found += Instance_Place(ship, ship->x + dx, ship->y, 1) ? 1 : 0;
    }
    state.counters["found_share"] = double(found) / double(tries);
    state.SetLabel(tree ? "tree" : "lists");
    looptest::StopRunner();
}
BENCHMARK(BM_InstancePlace)
    ->ArgNames({"instances", "tree"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

// Filling a room with new instances while the tree is in use: each enters the tree once.
void BM_FillRoomWithTheTree(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    const BenchGame game(true);
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t sprite = StartGame(game.link);
        state.ResumeTiming();
        FillRoom(count, sprite);
        state.PauseTiming();
        looptest::StopRunner();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillRoomWithTheTree)->ArgNames({"instances"})->Arg(30000)->Unit(benchmark::kMillisecond);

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
    ratios.emplace_back("instance_place", Bench_Ratio(reporter.nanoseconds, "BM_InstancePlace/instances:10000/tree:0",
                                                      "BM_InstancePlace/instances:10000/tree:1"));
    Bench_PrintRatios("time per stage and per instance_place, lists over tree", ratios);
    return 0;
}
