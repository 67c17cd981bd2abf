// A fixed physics scene: 1,000 boxes and 200 circles falling into a container, 600 frames of one
// step each. Run three ways: stepped on the library directly; through the runner's world with its
// contact records gathered but no collision events; and with a collision event for every record.
// Each prints the time per body and step (seconds, with a unit prefix); the last line gives the
// runner's share as ratios.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <memory>

#include "../tests/physics/Test_PhysicsThings.h"
#include "Bench_Report.h"
#include "core/Error_Runtime.h"

namespace {

using physicstest::Thing;
using physicstest::TheLog;

constexpr int32_t kBoxes = 1000;
constexpr int32_t kCircles = 200;
constexpr int32_t kBodies = kBoxes + kCircles;
constexpr int32_t kFrames = 600;
constexpr float kScale = 0.1f;  // metres per pixel
// The container: 60 metres wide, 40 high; the bodies start in a grid above its floor.
constexpr float kHalfWidth = 30, kHeight = 40;
constexpr int32_t kColumns = 40;

b2Vec2 Place(int32_t i) { return b2Vec2(-kHalfWidth + 2 + float(i % kColumns) * 1.4f, -5 - float(i / kColumns) * 1.4f); }

// ---- the library directly ----

void BuildDirect(b2World& world) {
    b2BodyDef ground;
    b2Body* container = world.CreateBody(&ground);
    b2EdgeShape edge;
    const b2Vec2 corners[] = {{-kHalfWidth, -kHeight}, {-kHalfWidth, 0}, {kHalfWidth, 0}, {kHalfWidth, -kHeight}};
    for (int i = 0; i < 3; ++i) {
        edge.SetTwoSided(corners[i], corners[i + 1]);
        container->CreateFixture(&edge, 0);
    }
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    for (int32_t i = 0; i < kBodies; ++i) {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position = Place(i);
        b2Body* body = world.CreateBody(&definition);
        body->CreateFixture(i < kBoxes ? static_cast<b2Shape*>(&box) : &circle, 1);
    }
}

void BM_PhysicsDirect(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        b2World world(b2Vec2(0, 10));
        BuildDirect(world);
        state.ResumeTiming();
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            world.Step(1.0f / 60, 10, 10);
            world.ClearForces();
        }
    }
    state.counters["per body step"] =
        benchmark::Counter(double(kBodies) * kFrames * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- the runner's world ----

// Object 0 is the container, 1 the boxes, 2 the circles; every pair has a collision event.
struct RunnerScene {
    std::unique_ptr<CPhysicsWorld> world;
    std::vector<Thing> things;
    int64_t events = 0;
};

void BindShape(CPhysicsWorld& world, Thing& thing, const std::function<void(CPhysicsFixture&)>& shape, float density) {
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    shape(*fixture);
    fixture->m_definition.density = density;
    physicstest::Bind(world, fixture, thing);
    PhysicsFixture_Delete(fixture->m_id);
}

void BuildRunner(RunnerScene& scene) {
    physicstest::InstallHooks();
    TheLog().pairs = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
    scene.world = std::make_unique<CPhysicsWorld>(kScale, 60);
    scene.things.resize(kBodies + 1);
    Thing& container = scene.things[0];
    BindShape(*scene.world, container, [](CPhysicsFixture& f) {
        f.SetChainShape(false);
        for (b2Vec2 corner : {b2Vec2(-kHalfWidth, -kHeight), b2Vec2(-kHalfWidth, 0), b2Vec2(kHalfWidth, 0),
                              b2Vec2(kHalfWidth, -kHeight)})
            f.AddPoint(corner.x, corner.y);
    }, 0);
    for (int32_t i = 0; i < kBodies; ++i) {
        Thing& thing = scene.things[size_t(i) + 1];
        thing.object = i < kBoxes ? 1 : 2;
        thing.x = Place(i).x / kScale;
        thing.y = Place(i).y / kScale;
        BindShape(*scene.world, thing, [i](CPhysicsFixture& f) {
            if (i < kBoxes) f.SetBoxShape(0.5f, 0.5f);
            else f.SetCircleShape(0.5f);
        }, 1);
    }
}

void BM_PhysicsRunner(benchmark::State& state) {
    const bool events = state.range(0) != 0;
    int64_t performed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunnerScene scene;
        BuildRunner(scene);
        if (events) {
            // What a collision event costs at least: the point count read, as a game would.
            TheLog().onCollide = [&scene, &performed](Thing& a, Thing&) {
                performed += scene.world->GetContactPointCount(a.AsInstance());
            };
        }
        PhysicsHooks hooks = Physics_Hooks();
        if (!events) hooks.collide = nullptr;
        Physics_InstallHooks(hooks);
        state.ResumeTiming();
        for (int32_t frame = 0; frame < kFrames; ++frame) scene.world->Update(60, false);
        state.PauseTiming();
        scene.world.reset();
        TheLog().onCollide = nullptr;
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(performed);
    state.counters["per body step"] =
        benchmark::Counter(double(kBodies) * kFrames * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PhysicsDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsRunner)->ArgNames({"events"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Runtime_Error_SetCapture(true);
    Bench_MedianReporter reporter;
    Bench_Initialize(&argc, argv, 3);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string direct = "BM_PhysicsDirect/iterations:1";
    Bench_PrintRatios("time of 600 frames, runner's world over the library stepped directly",
                      {{"no events", Bench_Ratio(reporter.nanoseconds, "BM_PhysicsRunner/events:0/iterations:1", direct)},
                       {"events", Bench_Ratio(reporter.nanoseconds, "BM_PhysicsRunner/events:1/iterations:1", direct)}});
    return 0;
}
