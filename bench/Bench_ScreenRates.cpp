// Frame rates of the real `typewords` program as a person sees them: the screen test's cheat run
// played on a virtual X screen (Mesa's software renderer), the frames played counted over time.
// The title with its menu is the yardstick; the fade into the round, the round and the result
// screen's spray are set beside it. A scene whose samples cover too little of it reads 0.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bench_Report.h"
#include "common/Test_Support.h"
#include "game/Test_WatchedRun.h"

namespace {

using gametest::FrameSpan;
using gametest::Sample;

// Frames per second over the frames of the span, from the samples taken inside it; 0 when they
// cover too little of it to tell.
double RateOver(const std::vector<Sample>& samples, FrameSpan span) {
    const Sample* first = nullptr;
    const Sample* last = nullptr;
    for (const Sample& sample : samples) {
        if (!span.Holds(sample.frames)) continue;
        if (!first) first = &sample;
        last = &sample;
    }
    if (!first || last->frames - first->frames < (span.last - span.first) / 2) return 0;
    return double(last->frames - first->frames) / (last->seconds - first->seconds);
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// The program's console lines would bury the figures: while the object lives, what it (and so the
// program it starts) writes to the terminal goes nowhere.
class Quiet {
public:
    Quiet() : out_(dup(STDOUT_FILENO)), err_(dup(STDERR_FILENO)) {
        std::fflush(nullptr);
        const int none = open("/dev/null", O_WRONLY);
        dup2(none, STDOUT_FILENO);
        dup2(none, STDERR_FILENO);
        close(none);
    }
    ~Quiet() {
        std::fflush(nullptr);
        dup2(out_, STDOUT_FILENO);
        dup2(err_, STDERR_FILENO);
        close(out_);
        close(err_);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int out_, err_;
};

gametest::WatchedRun Watch() {
    const Quiet quiet;
    return gametest::WatchCheatRun(qxtest::BinaryDir() + "/typewords");
}

}  // namespace

int main() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    const gametest::WatchedRun run = Watch();
    if (!run.failure.empty()) std::printf("The run could not be watched: %s\n", run.failure.c_str());
    const int64_t strobe = run.strobeFrame;
    const double title = RateOver(run.samples, gametest::kTitleFrames);
    const double fade = RateOver(run.samples, gametest::kFadeFrames);
    const double round = strobe >= 0 ? RateOver(run.samples, {gametest::kFadeFrames.last + 30, strobe - 10}) : 0;
    const FrameSpan spray{strobe + gametest::kSprayFrames.first, strobe + gametest::kSprayFrames.last};
    const double result = strobe >= 0 ? RateOver(run.samples, spray) : 0;
    std::printf("\n%-40s %12s\n", "scene", "per second");
    for (const auto& [scene, rate] :
         {std::pair{"title with its menu", title}, {"fade into the round", fade}, {"round", round},
          {"result screen, the spray spreading", result}})
        std::printf("%-40s %12.1f\n", scene, rate);
    Bench_PrintRatios("frames a second of each scene over the title's",
                      {{"fade/title", Ratio(fade, title)}, {"round/title", Ratio(round, title)},
                       {"result/title", Ratio(result, title)}});
    return 0;
}
