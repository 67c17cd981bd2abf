// `runner` with no game file asks for one in the open dialog; a run answered from a file of canned
// answers plays the chosen file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace {
// Writes the smallest game these tests need: no objects and a single room, so the 0 in roomOrder
// can only mean room_chosen.
void WriteImage(const std::string& path) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::AddObjectChunk(writer, {}, header.version);
    looptest::RoomSpec room;
    room.name = "room_chosen";
    looptest::AddRoomChunk(writer, {room});
    writer.AddStringChunk();
    const std::vector<uint8_t> image = writer.Build();
    qxtest::WriteFile(path, std::string(image.begin(), image.end()));
}
}  // namespace

TEST(RunnerGameFileDialog, PlaysTheFileChosenInTheDialog) {
    // The copied runner gets a folder with no data.win in it, and the game lies in another, so the
    // answers file is what leads to it.
    qxtest::TempDir program, games;
    const std::string runner = program.File("runner");
    std::filesystem::copy_file(qxtest::BinaryDir() + "/runner", runner);
    std::filesystem::permissions(runner, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    // A folder of its own, with a name no narrowing to bytes would keep.
    std::filesystem::create_directory(games.File("j\xC3\xA9u x"));
    // A hex escape runs on while hex digits follow; the u after \xA9 ends it, where a letter from
    // a to f would be swallowed.
    const std::string game = games.File("j\xC3\xA9u x/chosen game.win");
    WriteImage(game);
    qxtest::WriteFile(program.File("answers"), "file " + game + "\n");

    const std::string log = program.File("debug.log");
    const pid_t pid = qxtest::Spawn({runner, "-dialoganswers", program.File("answers"), "-debugoutput", log}, program.Path());
    // Stops here on a failed spawn, because kill with a pid of -1 would signal every process this
    // user may signal.
    ASSERT_GT(pid, 0);
    // The result is only checked after the child has been stopped and reaped, so a timeout leaves
    // no runner behind.
    const bool entered = qxtest::WaitForText(log, "Entering main loop.", std::chrono::seconds(90));
    kill(pid, SIGTERM);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    const std::string text = qxtest::ReadFile(log);
    EXPECT_TRUE(entered) << text;
    EXPECT_NE(text.find("RunnerLoadGame() - " + game + "\n"), std::string::npos) << text;
    // A runner killed outright by SIGTERM would fail WIFEXITED, so passing means it caught the
    // signal and exited with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(RunnerGameFileDialog, ACancelledDialogEndsTheRunWithCodeOne) {
    qxtest::TempDir program;
    const std::string runner = program.File("runner");
    std::filesystem::copy_file(qxtest::BinaryDir() + "/runner", runner);
    std::filesystem::permissions(runner, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    qxtest::WriteFile(program.File("answers"), "cancel\n");
    const pid_t pid = qxtest::Spawn({runner, "-dialoganswers", program.File("answers"), "-debugoutput",
                                     program.File("debug.log")},
                                    program.Path());
    ASSERT_GT(pid, 0);
    int status = 0;
    // No signal is sent here: the wait lasts until the runner ends by itself on the cancelled
    // answer.
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // On Linux a failure prints the raw wait status, where exit code 1 shows as 256.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}
