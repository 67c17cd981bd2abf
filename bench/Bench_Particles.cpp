// 100,000 live particles a frame: one step of their system (aging, motion with gravity and
// wiggles, colour and alpha over the life) and drawing them, half additive, as small disks through
// the vertex batch. The figures to read:
//   items_per_second   particles per second, for the step and for the drawing on each device;
//   draws_per_frame    draw calls the batch made for one frame of particles.
// Drawing runs on the recording device (the particle module and the batch alone, nothing drawn)
// and on OpenGL (offscreen on Mesa's software renderer unless a display is there). Medians of five
// runs; the last line gives a drawn frame on OpenGL over one on the recording device.
#include <cstdint>

#include "Bench_Device.h"
#include "assets/Particle_Main.h"
#include "core/Random_Well512.h"
#include "render/GR_Batch.h"
#include "render/GR_View.h"

namespace {

constexpr int32_t kParticles = 100000;
constexpr int32_t kSize = 256;

// A system of kParticles that live longer than any run, in two types that differ in blending
// only, taking turns in blocks so that blend switches stay few as they would in a game.
int32_t MakeSystem() {
    Particle_FreeAll();
    Random_Seed(1);
    const int32_t ps = Particle_SystemCreate();
    ParticleSystem_SetAutoUpdate(ps, false);
    int32_t types[2];
    for (int32_t& t : types) {
        t = Particle_TypeCreate();
        ParticleType_SetShape(t, 1);
        ParticleType_SetSize(t, 0.05f, 0.1f, 0, 0.01f);
        ParticleType_SetLife(t, 1 << 30, 1 << 30);
        ParticleType_SetSpeed(t, 0.5f, 2, 0, 0.2f);
        ParticleType_SetDirection(t, 0, 360, 0.5f, 5);
        ParticleType_SetGravity(t, 0.01f, 270);
        ParticleType_SetColour2(t, 0xFF8000, 0x0080FF);
        ParticleType_SetAlpha2(t, 1, 0.2f);
    }
    ParticleType_SetBlend(types[1], true);
    for (int32_t block = 0; block < kParticles / 1000; ++block)
        Particle_CreateParticles(ps, kSize / 2, kSize / 2, types[block % 2], 1000);
    return ps;
}

void BM_ParticleStep(benchmark::State& state) {
    const int32_t ps = MakeSystem();
    for (auto _ : state) ParticleSystem_Update(ps);
    state.SetItemsProcessed(state.iterations() * ParticleSystem_ParticleCount(ps));
    Particle_FreeAll();
}

void BM_ParticleDraw(benchmark::State& state) {
    const auto backend = static_cast<OS_GfxBackend>(state.range(0));
    if (!Bench_StartDevice(backend, kSize, kSize)) {
        state.SkipWithError("no device");
        return;
    }
    GR_View_Set(0, 0, kSize, kSize, 0);
    Particle_InitShapes();
    const int32_t ps = MakeSystem();
    g_GRBatchStats = GR_BatchStats{};
    for (auto _ : state) {
        GR_D3D_BeginFrame();
        ParticleSystem_Render(ps);
        GR_D3D_EndFrame(true);
        if (backend == OS_GfxBackend::Record) OS_GfxRecord_TakeLog();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    state.counters["draws_per_frame"] = double(g_GRBatchStats.drawCalls) / double(state.iterations());
    Particle_Shutdown();
    Bench_StopDevice();
}

BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParticleDraw)
    ->Arg(int64_t(OS_GfxBackend::Record))
    ->Arg(int64_t(OS_GfxBackend::OpenGL))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const std::string record = "BM_ParticleDraw/" + std::to_string(int(OS_GfxBackend::Record)) + "/real_time";
    const std::string gl = "BM_ParticleDraw/" + std::to_string(int(OS_GfxBackend::OpenGL)) + "/real_time";
    return Bench_Main(argc, argv, "a drawn frame on OpenGL over one on the recording device",
                      {{"OpenGL over recording", gl.c_str(), record.c_str()}});
}
