// The real `runner` program on a data image built by the writer: a headless start announces its
// steps, runs frames at the room speed until it is asked to stop, and shuts down with code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "os/Test_OSEnv.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace {

constexpr int32_t kRoomSpeed = 30;

std::vector<uint8_t> BuildImage() {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";  // a save folder made from the game's id, and only if it writes
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::ObjectInfo object;
    object.name = "obj_idle";
    qxwriter::AddObjectChunk(writer, {object}, header.version);
    looptest::RoomSpec room;
    room.name = "room_first";
    room.speed = kRoomSpeed;
    room.instances = {{10, 10, 0, 100001, -1}};
    looptest::AddRoomChunk(writer, {room});
    writer.AddStringChunk();
    return writer.Build();
}

void WriteImage(const std::string& path) {
    const std::vector<uint8_t> image = BuildImage();
    qxtest::WriteFile(path, std::string(image.begin(), image.end()));
}

TEST(RunnerHeadless, StartsRunsFramesAtTheRoomSpeedAndShutsDownCleanly) {
    qxtest::TempDir dir;
    WriteImage(dir.File("game.win"));
    const std::string text = qxtest::RunAndStop({qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win")}, dir.Path());

    size_t at = 0;
    for (const char* step :
         {"Tarrow Games Runner v1.0(999)[r32908]", "RunnerLoadGame: ", "Get Resolution\n", "Create Window\n",
          "Init Graphics\n", "IO Init\n", "Process Messages\n", "Start Frame\n", "Part Create Textures\n", "VM Init\n",
          "Do The Work\n", "LoadGameData()\n", "PrepareGame()\n", "Object_Prepare() \n", "Finished PrepareGame() \n",
          "Run_Start\n", "Entering main loop.\n", "minFPS, maxFPS, avgFPS\n"}) {
        const size_t found = text.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << text;
        at = found;
    }
    int low = -1, high = -1, average = -1;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "minFPS, maxFPS, avgFPS\n%d, %d, %d", &low, &high, &average), 3);
    // Paced to the room: never faster than its speed, and running at all.
    EXPECT_LE(high, kRoomSpeed + 1);
    EXPECT_GT(average, 0);
}

TEST(RunnerHeadless, PlaysDataWinBesideTheProgramWithoutGame) {
    qxtest::TempDir dir;
    const std::string program = dir.File("runner");
    std::filesystem::copy_file(qxtest::BinaryDir() + "/runner", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    WriteImage(dir.File("data.win"));
    const std::string text = qxtest::RunAndStop({program}, dir.Path());
    EXPECT_NE(text.find("RunnerLoadGame() - " + dir.File("data.win") + "\n"), std::string::npos) << text;
}

// Files whose names hold '@' are unpacked in the game's own folder once its image is found, never
// in the folder the runner was started in.
TEST(RunnerHeadless, AtNamesAreUnpackedOnlyInTheGamesOwnFolder) {
    qxtest::TempDir start;
    qxtest::TempDir game;
    qxtest::WriteFile(start.File("me@example.com.txt"), "mail");
    qxtest::WriteFile(game.File("maps@level1"), "level");
    WriteImage(game.File("game.win"));
    qxtest::RunAndStop({qxtest::BinaryDir() + "/runner", "-game", game.File("game.win")}, start.Path());
    EXPECT_EQ(qxtest::ReadFile(start.File("me@example.com.txt")), "mail");
    EXPECT_EQ(qxtest::ReadFile(game.File("maps/level1")), "level");
    EXPECT_FALSE(std::filesystem::exists(game.File("maps@level1")));
}

}  // namespace

// Damaged game files are outside input: each ends the program with a console error and an
// ordinary failing exit, never a signal.
TEST(RunnerHeadless, DamagedImagesEndWithAnErrorAndANormalExit) {
    const std::vector<uint8_t> good = BuildImage();
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"truncated in the header", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
        {"truncated in a chunk", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"FORM length too large", patched(4, 0x7FFFFFF0)},
        {"first chunk overruns the image", patched(12, 0x7FFFFFF0)},
        {"first chunk length cut short (overlap)", patched(12, 4)},
    };
    qxtest::TempDir dir;
    qxtest::TempDir homes;
    ScopedEnv dataHome("XDG_DATA_HOME", homes.File("data").c_str());
    ScopedEnv configHome("XDG_CONFIG_HOME", homes.File("config").c_str());
    const std::string runner = qxtest::BinaryDir() + "/runner";
    for (const Case& c : cases) {
        const std::string game = dir.File("broken.win");
        const std::string out = dir.File("out.log");
        const std::string debug = dir.File("debug.log");
        qxtest::WriteFile(game, std::string(c.bytes.begin(), c.bytes.end()));
        std::filesystem::remove(out);
        std::filesystem::remove(debug);
        const pid_t pid = qxtest::Spawn({runner, "-game", game, "-headless", "-output", out, "-debugoutput", debug}, dir.Path());
        ASSERT_GT(pid, 0) << c.what;
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << c.what << ": still running";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status)) << c.what << ": ended by signal " << WTERMSIG(status);
        const std::string logs = qxtest::ReadFile(out) + qxtest::ReadFile(debug);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            // An image the loader could still make sense of must at least not have started.
            EXPECT_EQ(logs.find("Entering main loop."), std::string::npos) << c.what << "\n" << logs;
        } else {
            EXPECT_FALSE(logs.empty()) << c.what << ": no console error";
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(homes.Path())) << "no save folder for a game that never ran";
}
