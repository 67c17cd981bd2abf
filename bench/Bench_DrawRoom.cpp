// Drawing a room of N instances, each drawing its S x S sprite (no draw event: room drawing draws
// the sprite itself), through the application surface onto a window of the room's size, beside
// the same scene drawn by LOVE 11 (bench/love/DrawRoom, where `love` is installed): N sprites of
// one S x S texture at the same places, vsync off, on the same video driver (offscreen on Mesa's
// software renderer unless a display is there; LP_NUM_THREADS reaches both).
//
//   --sprites=1000,10000,50000   the counts N, run in turn (engine, then LOVE, for each)
//   --sprite_size=16             S
//
// The figures to read, for each count:
//   frames_per_second   whole frames (begin, the room, the copy to the window, present) on OpenGL;
//   ns above device     CPU nanoseconds per sprite a frame spends above the device: the same
//                       frames on the recording device, which draws nothing. It logs every call it
//                       gets, so the figure is an upper bound.
// Medians of five runs each; the last line gives the engine's frame rate over LOVE's.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bench_Device.h"
#include "Bench_Lua.h"
#include "assets/Sprite_Table.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "render/GR_State.h"
#include "render/GR_Texture.h"
#include "room/Room_Draw.h"
#include "room/Room_Run.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kWarmUpFrames = 3;  // the software renderer compiles what the first frames draw
constexpr int32_t kRecordedFrames = 10;

struct Scene {
    std::vector<int32_t> sprites{1000, 10000, 50000};
    int32_t spriteSize = 16;
};

// A device, an object, a sprite and a room of instances spread over it.
class DrawnRoom {
public:
    DrawnRoom(OS_GfxBackend backend, int32_t count, int32_t size) {
        if (!Bench_StartDevice(backend, kWidth, kHeight)) return;
        GR_AppSurface_SetSize(kWidth, kHeight);
        GR_State_SetInterpolation(false);  // as a room starts without the game's interpolation option
        std::vector<uint32_t> pixels(size_t(size * size));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i) * 2654435761u >> 8;
        auto sprite = std::make_unique<CSprite>();
        sprite->m_numb = 1;
        sprite->m_width = sprite->m_height = size;
        sprite->m_boundingRadius = size;
        sprite->m_textures = {GR_Texture_Create(size, size, pixels.data(), uint32_t(pixels.size() * 4))};
        const int32_t index = Sprite_Add(std::move(sprite), "spr_bench");
        const int32_t object = Object_Add();
        room_.width = kWidth;
        room_.height = kHeight;
        Room_SetCurrent(&room_);
        for (int32_t i = 0; i < count; ++i) {
            CInstance* instance =
                room_.CreateInstance(float(i * 7 % (kWidth - size)), float(i * 13 % (kHeight - size)), object);
            instance->SetSpriteIndex(index);
            instance->visible = true;
        }
        for (int32_t frame = 0; frame < kWarmUpFrames; ++frame) Frame();
        ready_ = true;
    }
    ~DrawnRoom() {
        Room_SetCurrent(nullptr);
        Object_FreeAll();
        Sprite_FreeAll();
        Bench_StopDevice();
    }
    DrawnRoom(const DrawnRoom&) = delete;
    DrawnRoom& operator=(const DrawnRoom&) = delete;

    bool Ready() const { return ready_; }
    static void Frame() {
        GR_D3D_BeginFrame();
        DrawRoom();
        GR_D3D_EndFrame(true);
    }

private:
    CRoom room_;
    bool ready_ = false;
};

// The room on OpenGL that the benchmark draws; made per count, before its runs.
std::unique_ptr<DrawnRoom> g_room;

// Seconds a frame takes on the recording device: the median of five runs.
double RecordedFrameSeconds(const Scene& scene, int32_t count) {
    DrawnRoom room(OS_GfxBackend::Record, count, scene.spriteSize);
    if (!room.Ready()) return 0;
    std::vector<double> runs;
    for (int32_t run = 0; run < 5; ++run) {
        OS_GfxRecord_TakeLog();
        OS_GfxRecord_TakeDraws();
        const auto start = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < kRecordedFrames; ++frame) {
            DrawnRoom::Frame();
            OS_GfxRecord_TakeLog();
            OS_GfxRecord_TakeDraws();
        }
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                       kRecordedFrames);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void BM_RoomOfSprites(benchmark::State& state) {
    if (!g_room || !g_room->Ready()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) DrawnRoom::Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// LOVE's median nanoseconds per frame, of the clock and of CPU time in all its threads; zeros
// where love is not installed or the script fails.
struct FrameTimes {
    double ns = 0, cpuNs = 0;
};
FrameTimes LoveFrame(const Scene& scene, int32_t count) {
    Bench_Figures figures = bench_lua::ParseFigures(
        Bench_RunProgram({"love", QX_SOURCE_DIR "/bench/love/DrawRoom", std::to_string(count),
                          std::to_string(scene.spriteSize), std::to_string(kWidth), std::to_string(kHeight)}));
    return {figures["frame_ns"], figures["frame_cpu_ns"]};
}

// The median reporter that keeps the median CPU time per iteration too.
class CpuReporter : public Bench_MedianReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        Bench_MedianReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                cpuNanoseconds[run.run_name.str()] = run.GetAdjustedCPUTime() * 1e6;  // milliseconds here
    }
    std::map<std::string, double> cpuNanoseconds;
};

// A whole number in [low, high] from the text; false for anything else.
bool ParseCount(const char* text, int32_t low, int32_t high, int32_t& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || (*end != '\0' && *end != ',') || value < low || value > high) return false;
    out = int32_t(value);
    return true;
}

// Takes --sprites and --sprite_size off the command line; false (with a line on stderr) for a bad
// value.
bool ParseScene(int& argc, char** argv, Scene& scene) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--sprites=", 10) == 0) {
            scene.sprites.clear();
            for (const char* at = arg + 10; at; at = std::strchr(at, ',') ? std::strchr(at, ',') + 1 : nullptr) {
                int32_t count = 0;
                if (!ParseCount(at, 1, 1000000, count)) {
                    std::fprintf(stderr, "bench_DrawRoom: --sprites takes counts from 1 to 1000000: %s\n", arg);
                    return false;
                }
                scene.sprites.push_back(count);
            }
        } else if (std::strncmp(arg, "--sprite_size=", 14) == 0) {
            if (!ParseCount(arg + 14, 1, kHeight - 1, scene.spriteSize) || std::strchr(arg + 14, ',')) {
                std::fprintf(stderr, "bench_DrawRoom: --sprite_size takes a size from 1 to %d: %s\n", kHeight - 1, arg);
                return false;
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Scene scene;
    if (!ParseScene(argc, argv, scene)) return 1;
    Bench_UseDevices();
    Bench_Initialize(&argc, argv);
    CpuReporter reporter;
    struct Row {
        int32_t sprites;
        double aboveNs;
        FrameTimes engine, love;
    };
    std::vector<Row> rows;
    for (int32_t count : scene.sprites) {
        const double above = RecordedFrameSeconds(scene, count) * 1e9;
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark("BM_RoomOfSprites", BM_RoomOfSprites)
            ->ArgName("sprites")
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
        g_room = std::make_unique<DrawnRoom>(OS_GfxBackend::OpenGL, count, scene.spriteSize);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_room.reset();
        const std::string name = "BM_RoomOfSprites/sprites:" + std::to_string(count) + "/process_time/real_time";
        rows.push_back({count, above / count, {reporter.nanoseconds[name], reporter.cpuNanoseconds[name]},
                        LoveFrame(scene, count)});
    }
    benchmark::Shutdown();

    auto fps = [](double ns) { return ns > 0 ? 1e9 / ns : 0; };
    std::printf("\n%d x %d sprites, %d x %d window; CPU ms: per frame, all threads\n", scene.spriteSize,
                scene.spriteSize, kWidth, kHeight);
    std::printf("%-8s %11s %9s %11s %9s %12s %24s\n", "sprites", "engine fps", "CPU ms", "LOVE fps", "CPU ms",
                "engine/LOVE", "ns/sprite above device");
    std::vector<std::pair<std::string, double>> ratios;
    for (const Row& row : rows) {
        const double ratio = row.love.ns > 0 && row.engine.ns > 0 ? row.love.ns / row.engine.ns : 0;
        std::printf("%-8d %11.1f %9.1f %11.1f %9.1f %12.2f %24.1f\n", row.sprites, fps(row.engine.ns),
                    row.engine.cpuNs / 1e6, fps(row.love.ns), row.love.cpuNs / 1e6, ratio, row.aboveNs);
        ratios.emplace_back(std::to_string(row.sprites) + " sprites", ratio);
    }
    if (!rows.empty() && rows.front().love.ns <= 0) std::printf("(LOVE columns left out: love is not installed)\n");
    Bench_PrintRatios("room frame rate / LOVE frame rate, above 1 where the engine is faster", ratios);
    return 0;
}
