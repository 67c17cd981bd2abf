// The data builtins in games played by the real `runner` program: what a game maker sees on the
// console, in the save area and in how the program ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/Test_Opener.h"
#include "common/Test_Program.h"
#include "common/Test_RunnerGame.h"
#include "common/Test_Support.h"
#include "os/Test_OSEnv.h"

namespace {

using namespace qxtest;

// Builds small games in memory, plays each in its own temporary folder through the runner, and
// judges them by console text, exit code and files left behind. Event code is put together from
// strings: Push pieces supply arguments, CallOf makes the call, and Drop, Print or SetGlobal
// consumes its result. Each game has to end by itself, so all but the first call game_end last;
// the first is ended by a fatal error. The constants are event numbers, with kGameEnd a subtype of
// kOther.
constexpr int32_t kCreate = 0, kOther = 7, kGameEnd = 3;

// Printing from the game end event leaves a trace on the console that the event really ran.
RunnerEvent GameEndPrints(const std::string& line) { return {kOther, kGameEnd, Print(PushText(line))}; }

TEST(DataInRunner, AGridResizedToNothingEndsTheGameThroughItsGameEndEvent) {
    TempDir dir;
    RunnerGame game;
    game.events = {
        {kCreate, 0,
         SetGlobal("g", CallOf("ds_grid_create", {PushReal(2), PushReal(2)})) +
             Drop(CallOf("ds_grid_resize", {PushGlobal("g"), PushReal(0), PushReal(4)}))},
        GameEndPrints("game end event"),
    };
    const RunnerEnd end = PlayToEnd(RunnerGameImage(game), dir.Path());
    EXPECT_NE(end.console.find("Can not resize a grid with a dimension of <=0"), std::string::npos) << end.console;
    EXPECT_NE(end.console.find("game end event\n"), std::string::npos) << end.console;
}

// 2^31 - 1 bytes round a 16-byte wrap buffer would hold the game for seconds a call.
TEST(DataInRunner, ARangeLongerThanOneCallMayWalkIsRefusedAndTheGameGoesOn) {
    TempDir dir;
    // These two hold code that pushes a value, not the value itself, so they can be repeated in
    // every call below.
    const std::string wrap = PushGlobal("w");
    const std::string huge = PushReal(2147483647);
    RunnerGame game;
    game.events = {{kCreate, 0,
                    SetGlobal("w", CallOf("buffer_create", {PushReal(16), PushReal(2), PushReal(1)})) +
                        Drop(CallOf("buffer_md5", {wrap, PushReal(0), huge})) +
                        Drop(CallOf("buffer_sha1", {wrap, PushReal(0), huge})) +
                        Drop(CallOf("buffer_fill", {wrap, PushReal(0), PushReal(1), PushReal(7), huge})) +
                        Print(CallOf("buffer_md5", {wrap, PushReal(0), PushReal(16)})) + Drop(CallOf("game_end"))}};
    const RunnerEnd end = PlayToEnd(RunnerGameImage(game), dir.Path());
    // A clean exit shows that the refusals are plain messages and not fatal errors.
    EXPECT_EQ(end.exitCode, 0);
    for (const char* builtin : {"buffer_md5", "buffer_sha1", "buffer_fill"}) {
        EXPECT_NE(end.console.find(std::string(builtin) + ": 2147483647 bytes are more than one call may walk; nothing done\n"),
                  std::string::npos)
            << end.console;
    }
    // This is the MD5 of sixteen zero bytes. Had the refused fill written even one 7, the digest
    // would differ, so it proves that nothing was done before the refusal.
    EXPECT_NE(end.console.find("4ae71336e44bf9bf79d2752e234818a5\n"), std::string::npos) << "16 zero bytes, unfilled";
}

TEST(DataInRunner, AGameStartsAHelperProgramWithItsParameterAndOpensATextFile) {
    TempDir dir;
    StandInOpener opener;
    // The script writes its first parameter to a file next to itself, found through $0, so the
    // result does not depend on the folder it is started in.
    WriteFile(dir.File("helper.sh"), "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/got.txt\"\n");
    // The execute permission sets the helper apart from notes.txt: the one is run as a program,
    // the other goes to the desktop opener.
    ASSERT_EQ(chmod(dir.File("helper.sh").c_str(), 0755), 0);
    WriteFile(dir.File("notes.txt"), "n");
    RunnerGame game;
    game.events = {{kCreate, 0,
                    Print(CallOf("execute_shell", {PushText("helper.sh"), PushText("from-game")})) +
                        Print(CallOf("execute_shell", {PushText("notes.txt"), PushText("-p")})) + Drop(CallOf("game_end"))}};
    const RunnerEnd end = PlayToEnd(RunnerGameImage(game), dir.Path());
    EXPECT_EQ(end.exitCode, 0);
    // The helper is a separate process that may still be running when the game has ended, so its
    // output is waited for rather than read at once.
    EXPECT_TRUE(WaitForText(dir.File("got.txt"), "from-game", std::chrono::seconds(60)));
    // The canonical form is needed because the temporary folder may be reached through a symbolic
    // link, while the log and the message hold the resolved path.
    const std::string notes = std::filesystem::canonical(dir.File("notes.txt")).string();
    // The opener got one argument, the path; the "-p" was left out, which is what the console
    // message reports.
    EXPECT_EQ(opener.LogOnceItHas("notes.txt"), "1\n[" + notes + "]\n");
    EXPECT_NE(end.console.find("0\n0\n"), std::string::npos) << end.console;
    EXPECT_NE(end.console.find("Cannot pass parameters to the desktop opener for " + notes + "\n"), std::string::npos)
        << end.console;
}

TEST(DataInRunner, ANameWhoseClimbStaysInsideIsWrittenReadAndFoundAndOneThatLeavesIsRefused) {
    TempDir dir;
    // Points the save area into the temporary folder, so the game never touches the user's own
    // data; the display name becomes the folder inside it.
    ScopedEnv data("XDG_DATA_HOME", dir.File("data").c_str());
    const auto open = [](const char* how, const char* name) { return CallOf(how, {PushText(name)}); };
    RunnerGame game;
    game.displayName = "climber";
    game.events = {
        {kCreate, 0,
         SetGlobal("f", open("file_text_open_write", "a/../b.txt")) +
             Drop(CallOf("file_text_write_string", {PushGlobal("f"), PushText("inside")})) +
             Drop(CallOf("file_text_close", {PushGlobal("f")})) + Print(open("file_exists", "a/../b.txt")) +
             SetGlobal("f", open("file_text_open_read", "a/../b.txt")) +
             Print(CallOf("file_text_read_string", {PushGlobal("f")})) +
             Print(open("file_text_open_write", "../b.txt")) + Print(open("file_exists", "a/../../b.txt")) +
             Print(open("file_text_open_read", "../b.txt")) + Drop(CallOf("game_end"))}};
    const RunnerEnd end = PlayToEnd(RunnerGameImage(game), dir.Path());
    EXPECT_EQ(end.exitCode, 0);
    // "a/../b.txt" comes down to b.txt at the top of the save area.
    EXPECT_EQ(ReadFile(dir.File("data/climber/b.txt")), "inside");
    // In order: the file exists, its text, then the three names that climb out. Refused opens give
    // -1 and the existence check gives 0, with no fatal error.
    EXPECT_NE(end.console.find("1\ninside\n-1\n0\n-1\n"), std::string::npos) << end.console;
}

// With a precision of 1, 2 ~ 1 and 1 ~ 0 while 2 > 0: what the list's insertion sort makes of
// such a list is its own, in both directions.
TEST(DataInRunner, AListOfNearEqualRealsSortsInInsertionOrder) {
    TempDir dir;
    // The precision is set once and holds for both sorts that follow.
    std::string listing = Drop(CallOf("ds_set_precision", {PushReal(1)}));
    for (const char* ascending : {"1", "0"}) {
        listing += SetGlobal("l", CallOf("ds_list_create")) +
                   Drop(CallOf("ds_list_add", {PushGlobal("l"), PushReal(2), PushReal(1), PushReal(0)})) +
                   Drop(CallOf("ds_list_sort", {PushGlobal("l"), PushReal(std::stod(ascending))}));
        for (int i = 0; i < 3; ++i) listing += Print(CallOf("ds_list_find_value", {PushGlobal("l"), PushReal(i)}));
    }
    RunnerGame game;
    game.events = {{kCreate, 0, listing + Drop(CallOf("game_end"))}};
    const RunnerEnd end = PlayToEnd(RunnerGameImage(game), dir.Path());
    EXPECT_EQ(end.exitCode, 0);
    // Ascending, 1 ties with 2 and stays, then 0 ties with 1 and stops there without meeting 2,
    // giving 2 1 0. Descending, the tie moves 1 ahead of 2, then 0 meets 2, which is truly larger,
    // and stays last: 1 2 0.
    EXPECT_NE(end.console.find("2\n1\n0\n1\n2\n0\n"), std::string::npos) << end.console;
}

}  // namespace
