// The collision stage, headless, with 1,000 and 10,000 instances of 16-pixel boxes spread over a
// room, half of them moving each frame, in both modes: walking the object pair table, and
// searching the collision tree with the instances that moved. Each run times the stage alone
// (the motion that moves the instances is outside the timing); the figure to compare is the time
// per stage side by side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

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
    float step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        step = -step;  // ships sway by 25 pixels, meeting the next rock at one end
        for (CInstance* ship : ships) ship->SetPosition(ship->x + 25 * step, ship->y);
        state.ResumeTiming();
        Event_Collisions();
    }
    state.counters["events_per_stage"] = double(g_events) / double(state.iterations());
    state.SetLabel(tree ? "tree" : "lists");
    Run_EndGame();
    Runner_ShutdownModules();
    Runner_ShutdownAll();
    Runner_FreeStartupStrings();
    Runner_ResetModules();
    Collision_ResetState();
}
BENCHMARK(BM_CollisionStage)
    ->ArgNames({"instances", "tree"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
