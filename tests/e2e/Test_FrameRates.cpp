// The frame rates the runner prints at shut-down, held to the frames it really ran: a paced run
// of the real `runner` records its input, one record a frame, and the frames counted from that
// file over the run's time are the known rate the printed figures must show.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "input/IO_Record.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"

namespace {

using Clock = std::chrono::steady_clock;

// One empty room at the speed given.
void WriteGame(const std::string& path, int32_t speed) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    looptest::RoomSpec room;
    room.name = "room_paced";
    room.speed = speed;
    looptest::AddRoomChunk(writer, {room});
    writer.AddStringChunk();
    const std::vector<uint8_t> image = writer.Build();
    qxtest::WriteFile(path, std::string(image.begin(), image.end()));
}

struct Sample {
    Clock::time_point at;
    double frames;
};

Sample FramesRecorded(const std::string& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    return {Clock::now(), error ? 0.0 : double(bytes) / double(IO_RECORD_FRAME_BYTES)};
}

TEST(FrameRates, TheFiguresAtShutDownAreTheRateOfTheFramesRun) {
    constexpr int32_t kSpeed = 40;
    qxtest::TempDir dir;
    WriteGame(dir.File("game.win"), kSpeed);
    const std::string log = dir.File("debug.log"), record = dir.File("run.rec");
    const pid_t pid = qxtest::Spawn({qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win"), "-headless",
                                     "-record", record, "-debugoutput", log},
                                    dir.Path());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(qxtest::WaitForText(log, "Entering main loop.", std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Sample first = FramesRecorded(record);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const Sample last = FramesRecorded(record);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const double known = (last.frames - first.frames) / std::chrono::duration<double>(last.at - first.at).count();
    ASSERT_GT(known, kSpeed / 2) << "the run was not paced near its speed";
    const std::string text = qxtest::ReadFile(log);
    const size_t at = text.find("minFPS, maxFPS, avgFPS\n");
    ASSERT_NE(at, std::string::npos) << text;
    int low = -1, high = -1, average = -1;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "minFPS, maxFPS, avgFPS\n%d, %d, %d", &low, &high, &average), 3);
    // The mean of whole seconds beside the rate over most of the same span; no second of the run
    // stands for the loading before its first frame. The margin is for a loaded machine, where
    // the rate inside the window strays from the whole run's by a tenth or more.
    EXPECT_NEAR(average, known, std::max(3.0, known * 0.2)) << "counted from the recording: " << known;
    // A loaded machine can starve a whole second; the loading second counted gave 1.
    EXPECT_GE(low, known / 4);
    EXPECT_LE(high, kSpeed + 1);
}

}  // namespace
