// Script vertex buffers under load: 100,000 vertices (a 2D position and a colour each, triangles
// of one pixel spread over the window) a frame, through the builtins as compiled code calls them.
//   BM_BuildAndSubmit/1   vertex_begin, the checking element writers, vertex_end, vertex_submit;
//   BM_BuildAndSubmit/0   the same with the release-mode writers and submit;
//   BM_Submit/0           a buffer built once, submitted each frame (copied into the batch);
//   BM_Submit/1           the same buffer frozen once, drawn from its own device buffer.
// On OpenGL (offscreen on Mesa's software renderer unless a display is there). items_per_second
// counts vertices. The last lines give release over checking writers and frozen over copied.
#include <cstdint>

#include "Bench_Device.h"
#include "Bench_Gate.h"

#include "assets/Function_Vertex.h"
#include "core/Code_Builtins.h"
#include "render/GR_View.h"

namespace {

constexpr int32_t kVertices = 100000;
constexpr int32_t kSize = 256;

ScriptValue Real(double value) { return ScriptValue::FromReal(value); }

struct Builtins {
    Bench_Gate begin{"vertex_begin"}, end{"vertex_end"}, position{"vertex_position"}, colour{"vertex_colour"},
        submit{"vertex_submit"}, freeze{"vertex_freeze"}, create{"vertex_create_buffer"};
};

// The device, the builtins in the chosen variant and one buffer in a position + colour format.
double Start(bool validating) {
    Code_Function_Free();
    if (!Bench_StartDevice(OS_GfxBackend::OpenGL, kSize, kSize)) return -1;
    GR_View_Set(0, 0, kSize, kSize, 0);
    VertexBuffer_RegisterBuiltins();
    VertexFormat_RegisterBuiltins();
    VertexBuffer_SelectVariants(validating);
    GR_VertexFormat_BeginBuild();
    GR_VertexFormat_AddToBuild(VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
    GR_VertexFormat_AddToBuild(VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
    return double(GR_VertexFormat_EndBuild());
}

void Build(Builtins& b, ScriptValue& buffer, ScriptValue& format) {
    b.begin.Call({&buffer, &format});
    ScriptValue x, y, colour = Real(0x3399FF), alpha = Real(1);
    for (int32_t i = 0; i < kVertices; ++i) {
        // One-pixel triangles, row by row.
        const int32_t triangle = i / 3, corner = i % 3;
        x = Real(double(triangle % 250 + (corner == 1)));
        y = Real(double(triangle / 250 % 250 + (corner == 2)));
        b.position.Call({&buffer, &x, &y});
        b.colour.Call({&buffer, &colour, &alpha});
    }
    b.end.Call({&buffer});
}

void Submit(Builtins& b, ScriptValue& buffer) {
    ScriptValue kind = Real(GFX_PT_TRIANGLELIST), texture = Real(-1);
    b.submit.Call({&buffer, &kind, &texture});
}

void Stop() {
    Bench_StopDevice();
    Code_Function_Free();
}

void BM_BuildAndSubmit(benchmark::State& state) {
    const double id = Start(state.range(0) != 0);
    if (id < 0) return state.SkipWithError("no device");
    Builtins b;
    ScriptValue buffer = b.create.Call({}), format = Real(id);
    for (auto _ : state) {
        GR_D3D_BeginFrame();
        Build(b, buffer, format);
        Submit(b, buffer);
        GR_D3D_EndFrame(true);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    Stop();
}

void BM_Submit(benchmark::State& state) {
    const double id = Start(true);
    if (id < 0) return state.SkipWithError("no device");
    Builtins b;
    ScriptValue buffer = b.create.Call({}), format = Real(id);
    Build(b, buffer, format);
    if (state.range(0) != 0) b.freeze.Call({&buffer});
    for (auto _ : state) {
        GR_D3D_BeginFrame();
        Submit(b, buffer);
        GR_D3D_EndFrame(true);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    Stop();
}

BENCHMARK(BM_BuildAndSubmit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Submit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return Bench_Main(argc, argv, "frame time",
                      {{"release-mode writers over checking ones", "BM_BuildAndSubmit/0/real_time",
                        "BM_BuildAndSubmit/1/real_time"},
                       {"frozen over copied", "BM_Submit/1/real_time", "BM_Submit/0/real_time"}});
}
