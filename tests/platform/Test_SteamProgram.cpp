// The Steam layer in the real `runner`: started from the game's header while the builtins are
// registered, served every frame and shut down at the end; and off, with nothing tried, for the
// image without an app id.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace {

// Both the run length asked of the program and the least number of callback runs its log must
// show.
constexpr int32_t kFrames = 10;

// Writes the smallest game these tests need: a header carrying the app id, one object and one
// room. The tests differ in the id alone.
void WriteImage(const std::string& path, int32_t appId) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    // -777, for example, is stored as 4294966519.
    header.steamAppId = uint32_t(appId);  // the header keeps the signed id's bits
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::ObjectInfo object;
    object.name = "obj_idle";
    qxwriter::AddObjectChunk(writer, {object}, header.version);
    looptest::RoomSpec room;
    room.name = "room_first";
    room.speed = 60;
    room.instances = {{10, 10, 0, 100001, -1}};
    looptest::AddRoomChunk(writer, {room});
    writer.AddStringChunk();
    const std::vector<uint8_t> image = writer.Build();
    // Built from a pair of iterators, so zero bytes in the image are kept and do not end the
    // string.
    qxtest::WriteFile(path, std::string(image.begin(), image.end()));
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Counts places where the text occurs, moving on by one character each time, so overlapping
// matches count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

TEST(SteamProgram, ANegativeIdIsPrintedWithoutAFileAndAMissingLibraryLeavesTheGameRunning) {
    qxtest::TempDir dir;
    WriteImage(dir.File("game.win"), -777);
    // Two frames are enough here: the start's lines come before the first frame, and the run shows
    // that the game goes on without the library.
    const std::string text =
        qxtest::RunAndStop({qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win")}, dir.Path(), 2);
    // The id is printed without its sign. The match stops after "error " because the loader's own
    // message follows.
    EXPECT_NE(text.find("Steam being initialised with appId 777\n"
                        "Steam_Init\n"
                        "ERROR: Failed to load libsteam_api.so error "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("SteamInit failed: Error loading libsteam_api.so\n"), std::string::npos) << text;
    // A negative id writes no id file, neither beside the program nor beside the game.
    EXPECT_FALSE(Exists(qxtest::BinaryDir() + "/steam_appid.txt"));
    EXPECT_FALSE(Exists(dir.File("steam_appid.txt")));
}

TEST(SteamProgram, AGameWithoutAnIdTriesNothing) {
    qxtest::TempDir dir;
    WriteImage(dir.File("game.win"), 0);
    const std::string text =
        qxtest::RunAndStop({qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win")}, dir.Path(), 2);
    // Any mention of Steam in the output would mean that the start had been tried.
    EXPECT_EQ(text.find("Steam"), std::string::npos) << text;
}

// The program in a folder of its own, with the double beside it as the client library.
TEST(SteamProgram, StartedItRunsTheCallbacksEveryFrameAndShutsDownInOrder) {
    qxtest::TempDir dir;
    const std::string program = dir.File("runner");
    std::error_code error;
    // A hard link gives the program a real path in the new folder without copying it. Links cannot
    // cross file systems, so a copy is the way out when the temporary folder is on another one.
    std::filesystem::create_hard_link(qxtest::BinaryDir() + "/runner", program, error);
    if (error) std::filesystem::copy_file(qxtest::BinaryDir() + "/runner", program);
    ASSERT_EQ(symlink(QX_STEAM_DOUBLE, dir.File("libsteam_api.so").c_str()), 0);
    WriteImage(dir.File("game.win"), 480);

    const std::string calls = dir.File("calls.log");
    // The started program inherits this variable, and the double loaded there writes its calls to
    // the named file. It is unset after the run so that later tests are not affected.
    setenv("STEAMDOUBLE_LOG", calls.c_str(), 1);
    const std::string text = qxtest::RunAndStop({program, "-game", dir.File("game.win")}, dir.Path(), kFrames);
    unsetenv("STEAMDOUBLE_LOG");

    EXPECT_NE(text.find("steamfile:" + dir.File("steam_appid.txt") + "\n"), std::string::npos) << text;
    EXPECT_EQ(qxtest::ReadFile(dir.File("steam_appid.txt")), "480");
    EXPECT_NE(text.find("LoadSteamLib and _steamInit both ok\n"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "Steam_Shutdown\n"), 1u) << text;

    const std::string log = qxtest::ReadFile(calls);
    // Searching backwards from position 0 can match at the very start only, so this asks whether
    // the log begins with the line.
    EXPECT_EQ(log.rfind("SteamAPI_InitSafe\n", 0), 0u) << log;
    // A lower bound, because the program may run the callbacks more often than the frames asked
    // for.
    EXPECT_GE(Count(log, "SteamAPI_RunCallbacks\n"), size_t(kFrames)) << log;
    // Every frame's update sits between the modules' start and their stop, which ends the run.
    const size_t firstUpdate = log.find("SteamAPI_RunCallbacks\n");
    // 3405 is the last callback the modules register and 1102 the first they take back, so these
    // two lines enclose the updates.
    EXPECT_LT(log.find("SteamAPI_RegisterCallback 3405\n"), firstUpdate);
    EXPECT_GT(log.find("SteamAPI_UnregisterCallback 1102\n"), log.rfind("SteamAPI_RunCallbacks\n"));
    const std::string tail = "SteamAPI_UnregisterCallback 3405\nSteamAPI_Shutdown\n";
    // The smaller length keeps the subtraction from wrapping below zero: a log shorter than the
    // tail is compared whole and fails plainly.
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), tail.size())), tail) << log;
}

}  // namespace
