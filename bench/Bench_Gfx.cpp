// State changes and draw calls through the device layer, on the recording device (the cost of the
// cache and the layer themselves) and on OpenGL (offscreen on Mesa's software renderer unless a
// display is there). The figures to read are items per second: state changes sent, draws made.
// Medians of five runs; the last line gives OpenGL's time over the recording device's.
#include "Bench_Device.h"

namespace {

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Blend mode and filtering flip every round, so each flush sends three render states and two
// sampler states; the recording device's log is emptied now and then.
void BM_StateChanges(benchmark::State& state, OS_GfxBackend backend) {
    if (!Bench_StartDevice(backend, 256, 256)) {
        state.SkipWithError("no device");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        GR_State_SetBlendMode(flip ? 1 : 0);
        GR_State_SetInterpolationExt(0, flip);
        g_GPUState.Flush();
        if (backend == OS_GfxBackend::Record && OS_GfxRecord_Log().size() > 4096) OS_GfxRecord_TakeLog();
    }
    state.SetItemsProcessed(state.iterations() * 5);
    Bench_StopDevice();
}

// One textured quad per draw call, from user memory, as the vertex batch's smallest flush.
void BM_DrawCalls(benchmark::State& state, OS_GfxBackend backend) {
    if (!Bench_StartDevice(backend, 256, 256)) {
        state.SkipWithError("no device");
        return;
    }
    IGfxDevice* device = GR_Device();
    device->SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    device->SetTexture(0, g_GRDevice.defaultTexture);
    const Vertex quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0}, {16, 0, 0, 0xFFFFFFFF, 1, 0}, {0, 16, 0, 0xFFFFFFFF, 0, 1},
                            {16, 16, 0, 0xFFFFFFFF, 1, 1}};
    int64_t draws = 0;
    for (auto _ : state) {
        GR_D3D_BeginFrame();
        for (int i = 0; i < 100; ++i) device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        GR_D3D_EndFrame(false);
        draws += 100;
        if (backend == OS_GfxBackend::Record) OS_GfxRecord_TakeLog();
    }
    state.SetItemsProcessed(draws);
    Bench_StopDevice();
}

BENCHMARK_CAPTURE(BM_StateChanges, record, OS_GfxBackend::Record);
BENCHMARK_CAPTURE(BM_StateChanges, opengl, OS_GfxBackend::OpenGL);
BENCHMARK_CAPTURE(BM_DrawCalls, record, OS_GfxBackend::Record);
BENCHMARK_CAPTURE(BM_DrawCalls, opengl, OS_GfxBackend::OpenGL);

}  // namespace

int main(int argc, char** argv) {
    return Bench_Main(argc, argv, "OpenGL time / recording device time",
                      {{"state changes", "BM_StateChanges/opengl", "BM_StateChanges/record"},
                       {"draw calls", "BM_DrawCalls/opengl", "BM_DrawCalls/record"}});
}
