// Whole frames of the game itself, in-process, on OpenGL (offscreen on Mesa's software renderer
// unless a display is there): the title with its menu shown, and the result screen at its
// heaviest, twenty seconds in (1,200 steps: every drop of the spray placed and every ring at its
// largest, the prompts shown). The figures are the median time of one whole frame, every stage
// and the present; draw_calls counts what one frame hands the device. The last line sets the
// result screen's frame beside the title's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "Bench_Report.h"
#include "common/Test_InProcess.h"
#include "core/Code_LinkInfo.h"
#include "game/Game_Assets.h"
#include "game/Game_Code.h"
#include "game/Game_Link.h"
#include "game/Game_Lists.h"
#include "game/Game_Routines.h"
#include "game/Game_Services.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "main/Main_GameServices.h"
#include "render/GR_Batch.h"
#include "room/Room_Run.h"

namespace {

constexpr int32_t kMenuShown = 230;      // frames until the title's menu is in place
constexpr int32_t kResultSteps = 1200;   // twenty seconds of the result screen
constexpr int32_t kTitleFrames = 60, kResultFrames = 10;

// The game as `typewords` starts it, for as long as the object lives.
class Game {
public:
    Game() {
        Main_InstallGameServices();
        GameCode_GetLinkInfo(link_);
        started_ = looptest::StartRunner("typewords", &link_);
    }
    ~Game() {
        looptest::StopRunner();
        game::GameServices_Reset();
        game::List_ResetOwners();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    bool Started() const { return started_; }

private:
    GameCodeLinkInfo link_{};
    bool started_ = false;
};

CInstance* FirstOf(game::Object object) {
    for (CInstance* i = Room_Current() ? Room_Current()->active.head : nullptr; i; i = i->m_pNext)
        if (i->object_index == object && !i->marked) return i;
    return nullptr;
}

// Times `frames` frames per iteration, with the draw calls of one frame.
void TimeFrames(benchmark::State& state, int32_t frames) {
    const int64_t calls = g_GRBatchStats.drawCalls;
    for (auto _ : state) looptest::RunFrames(frames);
    state.counters["draw_calls"] = double(g_GRBatchStats.drawCalls - calls) / double(frames * state.iterations());
}

void BM_TitleFrame(benchmark::State& state) {
    Game game;
    if (!game.Started()) return state.SkipWithError("the game did not start");
    looptest::RunFrames(kMenuShown);
    TimeFrames(state, kTitleFrames);
}
BENCHMARK(BM_TitleFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The steps of twenty seconds run without drawing, then the alarms that end the strobe and show
// the prompts; the frames timed draw all of it.
void BM_ResultScreenFrame(benchmark::State& state) {
    Game game;
    if (!game.Started()) return state.SkipWithError("the game did not start");
    looptest::RunFrames(2);
    game::GotoRoom(FirstOf(game::obj_intro), game::room_death);
    looptest::RunFrames(1);
    CInstance* end = FirstOf(game::obj_end);
    if (!end) return state.SkipWithError("no result screen");
    for (int32_t step = 0; step < kResultSteps; ++step) vsl_Object_obj_end_Step_0(end, end);
    vsl_Object_obj_end_Alarm_1(end, end);
    vsl_Object_obj_end_Alarm_0(end, end);
    looptest::RunFrames(2);
    TimeFrames(state, kResultFrames);
}
BENCHMARK(BM_ResultScreenFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    const double title = reporter.nanoseconds["BM_TitleFrame/iterations:1"] / kTitleFrames;
    const double result = reporter.nanoseconds["BM_ResultScreenFrame/iterations:1"] / kResultFrames;
    std::printf("\n%-40s %10s %12s %12s\n", "frame", "ms", "per second", "draw calls");
    std::printf("%-40s %10.2f %12.1f %12.0f\n", "title with its menu", title / 1e6, title > 0 ? 1e9 / title : 0,
                reporter.counters["BM_TitleFrame/iterations:1"]["draw_calls"]);
    std::printf("%-40s %10.2f %12.1f %12.0f\n", "result screen after 20 s", result / 1e6, result > 0 ? 1e9 / result : 0,
                reporter.counters["BM_ResultScreenFrame/iterations:1"]["draw_calls"]);
    Bench_PrintRatios("frame time, result screen after 20 s over the title", {{"result/title", title > 0 ? result / title : 0}});
    return 0;
}
