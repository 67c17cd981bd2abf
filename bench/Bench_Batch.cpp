// The vertex batch under load: 100,000 textured quads a frame, 4 pixels square so that filling
// them does not hide the rest, written the way sprite drawing writes them (six vertices, two
// triangles, one request each); then the frame ends and is presented. The figures to read:
//   items_per_second   quads per second on OpenGL (offscreen on Mesa's software renderer unless a
//                      display is there);
//   batch_share        the part of a frame spent in the batch itself: the same frame on the
//                      recording device, which draws nothing, against the frame on OpenGL; the
//                      rest is the driver. The recording device logs every call it gets, so with
//                      many draw calls the share is an upper bound;
//   draws_per_frame    draw calls the batch made.
// Run with quads per texture of 100000 (one texture: the batch is drawn when its buffer is full)
// and 16 (a texture change every 16 quads: a draw call each). Medians of five runs; the last
// line gives the frame time with texture changes over the one without.
#include <chrono>
#include <cstdint>

#include "Bench_Device.h"
#include "render/GR_Batch.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"

namespace {

constexpr int32_t kQuads = 100000;
constexpr int32_t kSize = 256;

// Two small textures the quads take turns with, made on each device.
DeviceTexture* g_textures[2];

bool StartDevice(OS_GfxBackend backend) {
    if (!Bench_StartDevice(backend, kSize, kSize)) return false;
    GR_View_Set(0, 0, kSize, kSize, 0);
    const uint32_t pixels[4 * 4] = {};
    for (DeviceTexture*& texture : g_textures)
        texture = GR_Texture_GetDevice(GR_Texture_Create(4, 4, pixels, uint32_t(sizeof pixels)));
    return g_textures[0] && g_textures[1];
}

// One frame of small quads spread over the window; `perTexture` quads share a texture.
void DrawFrame(int32_t perTexture) {
    GR_D3D_BeginFrame();
    for (int32_t i = 0; i < kQuads; ++i) {
        DeviceTexture* texture = g_textures[i / perTexture % 2];
        auto* v = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, texture, GR_VERTEX_PRIM, 6));
        const float x = float(i % 240), y = float(i / 240 % 240);
        const uint32_t colour = 0xFF000000u | uint32_t(i) * 2654435761u >> 8;
        v[0] = {x, y, 0, colour, 0, 0};
        v[1] = {x + 4, y, 0, colour, 1, 0};
        v[2] = {x + 4, y + 4, 0, colour, 1, 1};
        v[3] = v[2];
        v[4] = {x, y + 4, 0, colour, 0, 1};
        v[5] = v[0];
    }
    GR_D3D_EndFrame(true);
}

// Seconds a frame takes on the recording device: the batch's own work.
double RecordedFrameSeconds(int32_t perTexture) {
    if (!StartDevice(OS_GfxBackend::Record)) return 0;
    constexpr int32_t kFrames = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        DrawFrame(perTexture);
        OS_GfxRecord_TakeLog();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    Bench_StopDevice();
    return spent.count() / kFrames;
}

void BM_TexturedQuads(benchmark::State& state) {
    const int32_t perTexture = int32_t(state.range(0));
    const double batchSeconds = RecordedFrameSeconds(perTexture);
    if (!StartDevice(OS_GfxBackend::OpenGL)) {
        state.SkipWithError("no device");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) DrawFrame(perTexture);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double frameSeconds = spent.count() / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["batch_share"] = frameSeconds > 0 ? batchSeconds / frameSeconds : 0;
    state.counters["draws_per_frame"] = double(g_GRBatchStats.drawCalls) / double(state.iterations());
    Bench_StopDevice();
}

BENCHMARK(BM_TexturedQuads)->Arg(kQuads)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return Bench_Main(argc, argv, "frame time, a texture change every 16 quads over one texture",
                      {{"16 per texture", "BM_TexturedQuads/16/real_time", "BM_TexturedQuads/100000/real_time"}});
}
