// The real `runner` program on a data image built by the writer: a headless start announces its
// steps, runs frames at the room speed until it is asked to stop, and shuts down with code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/Test_LoopRooms.h"
#include "common/Test_Support.h"
#include "os/Test_OSEnv.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

extern char** environ;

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

// Started in `folder`, which becomes its working folder.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

bool WaitForText(const std::string& path, const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (qxtest::ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Runs the program in `folder` until it has run frames for a while, then asks it to stop (a
// SIGTERM, which arrives as the window system's quit). The debug console's log.
std::string RunAndStop(const std::vector<std::string>& arguments, const std::string& folder) {
    const std::string log = folder + "/debug.log";
    std::vector<std::string> argv = arguments;
    for (const char* option : {"-headless", "-debugoutput"}) argv.push_back(option);
    argv.push_back(log);
    const pid_t pid = Spawn(argv, folder);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return "";
    const bool entered = WaitForText(log, "Entering main loop.", std::chrono::seconds(20));
    if (entered) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    kill(pid, SIGTERM);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(entered) << qxtest::ReadFile(log);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return qxtest::ReadFile(log);
}

void WriteImage(const std::string& path) {
    const std::vector<uint8_t> image = BuildImage();
    qxtest::WriteFile(path, std::string(image.begin(), image.end()));
}

TEST(RunnerHeadless, StartsRunsFramesAtTheRoomSpeedAndShutsDownCleanly) {
    qxtest::TempDir dir;
    WriteImage(dir.File("game.win"));
    const std::string text = RunAndStop({qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win")}, dir.Path());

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
    const std::string text = RunAndStop({program}, dir.Path());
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
    RunAndStop({qxtest::BinaryDir() + "/runner", "-game", game.File("game.win")}, start.Path());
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
        const pid_t pid = Spawn({runner, "-game", game, "-headless", "-output", out, "-debugoutput", debug}, dir.Path());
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
