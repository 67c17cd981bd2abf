// The frame rates the runner prints at shut-down beside the frames it really ran: a paced run of
// the real `runner` on one empty room records its input, one record a frame, and the frames
// counted from that file over four seconds of the run are the yardstick the printed mean of whole
// seconds is set beside.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Bench_Images.h"
#include "Bench_Report.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "input/IO_Record.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kSpeed = 40;

// The count is kept with the moment it was taken, so a rate divides by the time that really passed
// and not by the nominal length of a sleep.
struct Sample {
    Clock::time_point at;
    double frames;
};

// Derives the count from the file's size alone, without parsing it. A size that can't be read, as
// when the file does not exist yet, counts as zero frames.
Sample FramesRecorded(const std::string& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    return {Clock::now(), error ? 0.0 : double(bytes) / double(IO_RECORD_FRAME_BYTES)};
}

// `run` turns true only when all three printed figures were parsed; `known` stays 0 if the main
// loop was not seen to start.
struct Report {
    bool run = false;
    double known = 0;
    int low = 0, high = 0, average = 0;
};

Report RunPaced() {
    Report report;
    qxtest::TempDir dir;
    const std::vector<uint8_t> image = Bench_EmptyRoomImage("room_paced", kSpeed);
    qxtest::WriteFile(dir.File("game.win"), std::string(image.begin(), image.end()));
    const std::string log = dir.File("debug.log"), record = dir.File("run.rec");
    const pid_t pid = qxtest::Spawn({qxtest::BinaryDir() + "/runner", "-headless", "-game", dir.File("game.win"),
                                     "-record", record, "-debugoutput", log},
                                    dir.Path());
    // Must come before the kill below: a pid of 0 or -1 there would signal a whole group of
    // processes instead of one child.
    if (pid <= 0) return report;
    if (qxtest::WaitForText(log, "Entering main loop.", std::chrono::seconds(20))) {
        // Keeps the first half second of the loop out of the measured span.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Sample first = FramesRecorded(record);
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const Sample last = FramesRecorded(record);
        // For example, 20 frames at the first sample and 180 at the last, 4.0 seconds apart, give
        // 40 a second.
        report.known = (last.frames - first.frames) / std::chrono::duration<double>(last.at - first.at).count();
    }
    // Also reached when the wait for the main loop timed out, so the child is ended and reaped
    // either way. The log is read only after waitpid, since the rates are printed at shut-down.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string text = qxtest::ReadFile(log);
    const size_t at = text.find("minFPS, maxFPS, avgFPS\n");
    // The npos test comes first because the scan starts at that offset.
    report.run = at != std::string::npos &&
                 std::sscanf(text.c_str() + at, "minFPS, maxFPS, avgFPS\n%d, %d, %d", &report.low, &report.high,
                             &report.average) == 3;
    return report;
}

}  // namespace

int main() {
    // The last argument 0 leaves a value already set in the environment in force.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const Report report = RunPaced();
    if (!report.run) std::printf("The runner printed no frame rates\n");
    std::printf("\n%-40s %12s\n", "frames a second, room speed 40", "");
    std::printf("%-40s %12.1f\n", "counted from the recording", report.known);
    std::printf("%-40s %12d\n", "printed: lowest second", report.low);
    std::printf("%-40s %12d\n", "printed: highest second", report.high);
    std::printf("%-40s %12d\n", "printed: mean of the seconds", report.average);
    // `known` is a double, so the integer mean is not truncated in the division; 0 stands for no
    // measurement.
    Bench_PrintRatios("the printed mean over the frames counted",
                      {{"printed/counted", report.known > 0 ? report.average / report.known : 0}});
    return 0;
}
