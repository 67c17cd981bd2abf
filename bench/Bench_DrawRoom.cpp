// Drawing a room of 10,000 instances, each drawing its 16 x 16 sprite (no draw event: room drawing
// draws the sprite itself), through the application surface onto a 640 x 480 window. The figures
// to read:
//   frames_per_second   whole frames (begin, the room, the copy to the window, present) on OpenGL,
//                       offscreen on Mesa's software renderer unless a display is there;
//   ms_above_device     CPU milliseconds a frame spends above the device: the same frames on the
//                       recording device, which draws nothing. It logs every call it gets, so the
//                       figure is an upper bound.
// Medians of five runs; the last line gives the time above the device over the whole frame's.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "Bench_Device.h"
#include "assets/Sprite_Table.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "render/GR_Texture.h"
#include "room/Room_Draw.h"
#include "room/Room_Run.h"

namespace {

constexpr int32_t kInstances = 10000;
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kSpriteSize = 16;

// A device, an object, a sprite and a room of instances spread over it.
class DrawnRoom {
public:
    explicit DrawnRoom(OS_GfxBackend backend) {
        if (!Bench_StartDevice(backend, kWidth)) return;
        GR_AppSurface_SetSize(kWidth, kHeight);
        std::vector<uint32_t> pixels(size_t(kSpriteSize * kSpriteSize));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i) * 2654435761u >> 8;
        auto sprite = std::make_unique<CSprite>();
        sprite->m_numb = 1;
        sprite->m_width = sprite->m_height = kSpriteSize;
        sprite->m_boundingRadius = kSpriteSize;
        sprite->m_textures = {GR_Texture_Create(kSpriteSize, kSpriteSize, pixels.data(), uint32_t(pixels.size() * 4))};
        const int32_t index = Sprite_Add(std::move(sprite), "spr_bench");
        const int32_t object = Object_Add();
        room_.width = kWidth;
        room_.height = kHeight;
        Room_SetCurrent(&room_);
        for (int32_t i = 0; i < kInstances; ++i) {
            CInstance* instance = room_.CreateInstance(float(i * 7 % (kWidth - kSpriteSize)),
                                                       float(i * 13 % (kHeight - kSpriteSize)), object);
            instance->SetSpriteIndex(index);
            instance->visible = true;
        }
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

double RecordedFrameSeconds() {
    DrawnRoom room(OS_GfxBackend::Record);
    if (!room.Ready()) return 0;
    constexpr int32_t kFrames = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        DrawnRoom::Frame();
        OS_GfxRecord_TakeLog();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kFrames;
}

void BM_RoomOfSprites(benchmark::State& state) {
    const double aboveDevice = RecordedFrameSeconds();
    DrawnRoom room(OS_GfxBackend::OpenGL);
    if (!room.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) DrawnRoom::Frame();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double frameSeconds = spent.count() / double(state.iterations());
    state.counters["frames_per_second"] = frameSeconds > 0 ? 1 / frameSeconds : 0;
    state.counters["ms_above_device"] = aboveDevice * 1000;
    state.SetItemsProcessed(state.iterations() * kInstances);
}

BENCHMARK(BM_RoomOfSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_RunWithDevices(argc, argv, reporter);
    const char* name = "BM_RoomOfSprites/real_time";
    const double frameMs = reporter.nanoseconds[name] / 1e6;
    const double aboveMs = reporter.counters[name]["ms_above_device"];
    Bench_PrintRatios("CPU time above the device / whole frame time",
                      {{"room of 10,000 sprites", frameMs > 0 ? aboveMs / frameMs : 0}});
    return 0;
}
