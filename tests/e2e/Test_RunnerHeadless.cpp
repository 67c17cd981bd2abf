// The real `runner` program on a data image built by the writer: a headless start announces its
// steps, runs frames at the room speed until it is asked to stop, and shuts down with code 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "os/Test_OSEnv.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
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
    // Frames for two whole seconds after the first, which carries the loading.
    const std::string text =
        qxtest::RunAndStop({qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win")}, dir.Path(), 2 * kRoomSpeed + 2);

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
    // Seconds were measured, and the figures are in order; how near they come to the frames really
    // run is the frame report benchmark's figure.
    EXPECT_GT(low, 0);
    EXPECT_LE(low, average);
    EXPECT_LE(average, high);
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

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

// Damaged game files are outside input: each ends the program with code 1 (never a signal, never
// a success) and a console line that says what is wrong; the error stream says it once.
TEST(RunnerHeadless, GamesThatCannotLoadEndWithCode1AndSayWhy) {
    const std::vector<uint8_t> good = BuildImage();
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    auto withChunks = [](void (*add)(qxwriter::ImageWriter&)) {
        qxwriter::ImageWriter writer;
        qxwriter::HeaderInfo header;
        header.displayName = "";
        qxwriter::AddHeaderChunk(writer, header);
        add(writer);
        writer.AddStringChunk();
        return writer.Build();
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string line;  // in the console logs
    };
    std::vector<Case> cases = {
        {"truncated in the header", std::vector<uint8_t>(good.begin(), good.begin() + 6),
         "The data image is damaged: it holds 6 bytes, too few for a FORM container"},
        {"truncated in a chunk", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
         "The data image is damaged: it holds"},
        {"FORM length too large", patched(4, 0x7FFFFFF0), "The data image is damaged: it holds"},
        {"first chunk overruns the image", patched(12, 0x7FFFFFF0),
         "The data image is damaged: chunk GEN8 at offset 8 claims 2147483632 bytes"},
        {"first chunk length cut short (overlap)", patched(12, 4), "The data image is damaged: "},
        // Not a driver's fault: the player is told the file is damaged, not to update drivers.
        {"a window taller than any screen", patched(16 + 64, 5308656),
         "The data image is damaged: chunk GEN8: the header asks for a window of 640x5308656 pixels"},
        {"an unknown chunk", withChunks([](qxwriter::ImageWriter& w) { w.AddChunk("QQQQ").U32(1); }),
         "unknown Chunk QQQQ:"},
        {"an unresolved function name",
         withChunks([](qxwriter::ImageWriter& w) { qxwriter::AddFunctionChunk(w, {{"no_such_builtin", 0, {}}}, true); }),
         "ERROR!!! :: Error on load\nUnable to find function no_such_builtin\n"},
    };
    qxtest::TempDir dir;
    qxtest::TempDir homes;
    ScopedEnv dataHome("XDG_DATA_HOME", homes.File("data").c_str());
    ScopedEnv configHome("XDG_CONFIG_HOME", homes.File("config").c_str());
    const std::string runner = qxtest::BinaryDir() + "/runner";
    for (const Case& c : cases) {
        const std::string game = dir.File("broken.win");
        qxtest::WriteFile(game, std::string(c.bytes.begin(), c.bytes.end()));
        const qxtest::Finished run = qxtest::RunToEnd({runner, "-game", game}, dir);
        ASSERT_NE(run.status, -1) << c.what << ": still running";
        EXPECT_TRUE(WIFEXITED(run.status)) << c.what << ": ended by signal " << WTERMSIG(run.status);
        EXPECT_EQ(WEXITSTATUS(run.status), 1) << c.what << "\n" << run.logs;
        EXPECT_NE(run.logs.find(c.line), std::string::npos) << c.what << "\n" << run.logs;
        EXPECT_EQ(run.logs.find("Entering main loop."), std::string::npos) << c.what;
        EXPECT_EQ(run.logs.find("Unable to find game"), std::string::npos) << c.what << "\n" << run.logs;
        EXPECT_EQ(Count(run.errors, "\n"), 1u) << c.what << "\n" << run.errors;
    }
    EXPECT_TRUE(std::filesystem::is_empty(homes.Path())) << "no save folder for a game that never ran";
}

// Without a game the person at the terminal reads one line saying how to give one, and why a named
// file could not be read.
TEST(RunnerHeadless, AMissingGameSaysHowToGiveOneOnce) {
    qxtest::TempDir dir;
    const std::string program = dir.File("runner");
    std::filesystem::copy_file(qxtest::BinaryDir() + "/runner", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    qxtest::Finished run = qxtest::RunToEnd({program}, dir);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.errors, "Unable to find game!! Put data.win beside the program, or name a game file with -game <file>.\n");
    EXPECT_EQ(Count(run.logs, "Unable to find game"), 1u) << run.logs;

    run = qxtest::RunToEnd({program, "-game", dir.File("gone.win")}, dir);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.errors, "Unable to find game!!: " + dir.File("gone.win") + " (No such file or directory)\n");
}

// "data.win" beside the program is looked for before anything else, whatever "-game" says: a
// pipe, a folder or a link to neither file nor anything is passed over at once, as if there were
// no such file, so the program neither hangs on the pipe nor tries to read the folder.
TEST(RunnerHeadless, ADataWinThatIsNoRegularFileIsPassedOver) {
    struct Case {
        const char* what;
        void (*plant)(const std::string& path, const qxtest::TempDir& dir);
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& path, const qxtest::TempDir&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path, const qxtest::TempDir&) { std::filesystem::create_directory(path); }},
        {"a link to a pipe",
         [](const std::string& path, const qxtest::TempDir& dir) {
             ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
             std::filesystem::create_symlink(dir.File("pipe"), path);
         }},
        {"a dangling link",
         [](const std::string& path, const qxtest::TempDir& dir) {
             std::filesystem::create_symlink(dir.File("nothing"), path);
         }},
    };
    qxtest::TempDir dir;
    const std::string program = dir.File("runner");
    std::filesystem::copy_file(qxtest::BinaryDir() + "/runner", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    for (const Case& c : cases) {
        for (const char* name : {"data.win", "pipe"}) std::filesystem::remove(dir.File(name));
        c.plant(dir.File("data.win"), dir);

        qxtest::Finished run = qxtest::RunToEnd({program}, dir);
        ASSERT_NE(run.status, -1) << c.what << ": still running";
        ASSERT_TRUE(WIFEXITED(run.status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(run.status), 1) << c.what;
        EXPECT_EQ(run.errors, "Unable to find game!! Put data.win beside the program, or name a game file with -game <file>.\n")
            << c.what;

        run = qxtest::RunToEnd({program, "-game", dir.File("gone.win")}, dir);
        ASSERT_NE(run.status, -1) << c.what << " with -game: still running";
        ASSERT_TRUE(WIFEXITED(run.status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(run.status), 1) << c.what;
        EXPECT_EQ(run.errors, "Unable to find game!!: " + dir.File("gone.win") + " (No such file or directory)\n") << c.what;
    }
}
