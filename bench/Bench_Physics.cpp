// A fixed physics scene: 1,000 boxes and 200 circles falling into a container, 600 frames of one
// step each. Run three ways: stepped on the library directly; through the runner's world with its
// contact records gathered but no collision events; and with a collision event for every record.
// Each prints the time per body and step (seconds, with a unit prefix); the last line gives the
// runner's share as ratios. Then a chain of 100 revolute joints hanging from a fixed point, and
// 10,000 water particles falling into a box, printing the time per joint and per particle step.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <memory>

#include "../tests/physics/Test_PhysicsThings.h"
#include "Bench_Report.h"
#include "core/Error_Runtime.h"
#include "physics/Physics_Joint.h"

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

// ---- joints and particles ----

constexpr int32_t kLinks = 100;
constexpr int32_t kParticles = 10000;
constexpr int32_t kParticleFrames = 120;

// A box of half size `half` metres at (x, y) metres bound to the thing.
void BindBox(CPhysicsWorld& world, Thing& thing, float x, float y, float half, float density) {
    thing.x = x / kScale;
    thing.y = y / kScale;
    BindShape(world, thing, [half](CPhysicsFixture& f) { f.SetBoxShape(half, half); }, density);
}

void BM_PhysicsChain(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        physicstest::InstallHooks();
        auto world = std::make_unique<CPhysicsWorld>(kScale, 60);
        std::vector<Thing> links(kLinks + 1);
        BindBox(*world, links[0], 0, 0, 0.25f, 0);
        for (int32_t i = 1; i <= kLinks; ++i) {
            BindBox(*world, links[size_t(i)], float(i) * 0.5f, 0, 0.2f, 1);
            // Pixels: each link hangs from the one before, at their meeting point.
            const float x = (float(i) - 0.5f) * 0.5f / kScale;
            world->CreateRevoluteJoint(links[size_t(i) - 1].body, links[size_t(i)].body, x, 0, 0, 0, false, 0, 0, false,
                                       false);
        }
        state.ResumeTiming();
        for (int32_t frame = 0; frame < kFrames; ++frame) world->Update(60, false);
        state.PauseTiming();
        world.reset();
        for (Thing& link : links) delete link.body;
        PhysicsJoint_DeleteAll();
        state.ResumeTiming();
    }
    state.counters["per joint step"] = benchmark::Counter(double(kLinks) * kFrames * double(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhysicsWater(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        physicstest::InstallHooks();
        auto world = std::make_unique<CPhysicsWorld>(kScale, 60);
        std::vector<Thing> walls(3);
        BindBox(*world, walls[0], 0, 41, 41, 0);    // the floor's top at y = 0
        BindBox(*world, walls[1], -81, -20, 41, 0); // the sides' inner faces at x = -40 and 40
        BindBox(*world, walls[2], 81, -20, 41, 0);
        PhysicsParticleSystem& particles = world->m_particles;
        particles.SetRadius(0.15f);
        PhysicsParticleGroupTemplate water;
        water.shape = PhysicsParticleShape::Box;
        water.halfWidth = 11.4f;
        water.halfHeight = 11.4f;
        water.position.Set(0, -12);
        particles.m_maxCount = kParticles;
        particles.CreateGroup(water);
        state.ResumeTiming();
        for (int32_t frame = 0; frame < kParticleFrames; ++frame) world->Update(60, false);
        state.PauseTiming();
        state.counters["particles"] = particles.Count();
        world.reset();
        for (Thing& wall : walls) delete wall.body;
        state.ResumeTiming();
    }
    state.counters["per particle step"] =
        benchmark::Counter(double(kParticles) * kParticleFrames * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PhysicsDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsRunner)->ArgNames({"events"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsChain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsWater)->Iterations(1)->Unit(benchmark::kMillisecond);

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
