// The runner-control builtins: the release mode, launching another game, and whether this game
// was launched.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_BytecodeGame.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Support.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "data/DS_Pool.h"
#include "data/DS_SecureMap.h"
#include "data/LoadSave_Paths.h"
#include "os/OS_System.h"
#include "platform/Platform_System.h"
#include "platform/Test_PlatformSupport.h"
#include "runner/Runner_Startup.h"

namespace {

using calltest::Num;
using calltest::Str;

// Checks the builtins that set the release mode, launch another game and tell a game whether it
// was launched. The fixture's tests install runner services that write into one shared record,
// reset before each test, and compare what reached it. The later tests leave those services out:
// two run a game loop inside this process, and the last starts a real runner and ends it with a
// signal.
struct Seen {
    std::vector<bool> releaseModes;
    std::vector<std::string> launches;
    bool firstPass = true;
};
Seen g_seen;

class PlatformLaunch : public platformtest::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_seen = Seen{};
        PlatformRunnerServices services;
        services.setReleaseMode = [](bool checked) { g_seen.releaseModes.push_back(checked); };
        // Reads the record at each call, so a test can change the answer halfway through.
        services.firstPass = [] { return g_seen.firstPass; };
        services.requestLaunch = [](const std::string& game, const std::string& returnTo, const std::string& prefix) {
            g_seen.launches.push_back(game + " | " + returnTo + " | " + prefix);
        };
        Platform_InstallRunnerServices(services);
        LoadSave_SetSavePrePend(save_.Path());
        LoadSave_SetBundleDirectory(bundle_.Path());
    }
    void TearDown() override {
        // Empty services take the lambdas out again, so later tests do not write into this record.
        Platform_InstallRunnerServices({});
        PlatformTest::TearDown();
    }

    // Takes the number without looking at the result's kind, so it suits only builtins that answer
    // with a number or whose answer is ignored.
    static double Real(const char* name, std::vector<ScriptValue> args = {}) {
        calltest::Call call(name, std::move(args));
        return call.Result().real;
    }

    qxtest::TempDir save_, bundle_;
};

TEST_F(PlatformLaunch, ReleaseModeIsCheckedBelowOneHalf) {
    // The flag is split at 0.5 and turned round: 0.4 still means checked, 0.5 already means
    // release.
    for (double flag : {0.0, 0.4, 0.5, 1.0}) Real("vsl_release_mode", {Num(flag)});
    EXPECT_EQ(g_seen.releaseModes, (std::vector<bool>{true, true, false, false}));
}

TEST_F(PlatformLaunch, ReleaseModeWithoutItsFlagReadsUndefinedNotTheCallFrame) {
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("vsl_release_mode", id));
    ScriptValue frame[1] = {Num(1)};  // what an earlier call left in the gate's frame
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    // No arguments are passed, but the frame holds a 1. Reading that 1 would give false and no
    // error; the missing argument gives an error and counts as 0, so the mode arrives as true.
    Code_RunBuiltin(Code_Function_Table().entries[id], nullptr, nullptr, result, 0, nullptr, frame);
    EXPECT_EQ(Runtime_Error_Text(), "vsl_release_mode argument 1 incorrect type (5) expecting a Number (QxGR)");
    EXPECT_EQ(g_seen.releaseModes, std::vector<bool>{true});
}

TEST_F(PlatformLaunch, OnlyAGameFileOfTheSaveAreaOrBesideTheProgramIsLaunched) {
    // The current game's file is handed on as the place to return to, the middle part of each
    // launch below.
    g_Options.gameFile = "/games/current.win";
    qxtest::WriteFile(save_.File("saved.win"), "FORM");
    qxtest::WriteFile(bundle_.File("shipped.win"), "FORM");
    Real("zez_player_run", {Str("saved.win"), Str("slot1"), Num(0), Num(0)});
    Real("zez_player_run", {Str("shipped.win"), Str("slot2"), Num(0), Num(0)});
    const size_t before = console_.Text().size();
    // A name found in neither folder, a path that climbs out and an absolute path. The exact list
    // below shows that none of them asked for a launch.
    for (const char* refused : {"missing.win", "../outside.win", "/etc/passwd"})
        Real("zez_player_run", {Str(refused), Str("slot3"), Num(0), Num(0)});
    // The prefix is placed in the save folder even when the game file comes from the bundle.
    EXPECT_EQ(g_seen.launches,
              (std::vector<std::string>{
                  save_.File("saved.win") + " | /games/current.win | " + save_.File("slot1"),
                  bundle_.File("shipped.win") + " | /games/current.win | " + save_.File("slot2"),
              }));
    EXPECT_NE(console_.Text().find("zez_player_run: no game file \"missing.win\"", before), std::string::npos);
}

TEST_F(PlatformLaunch, ALaunchedGameKnowsItAndSeesItsLaunchText) {
    g_Options.launchText = "level=3";
    EXPECT_EQ(Real("zez_player_restarted"), 0);
    g_seen.firstPass = false;
    EXPECT_EQ(Real("zez_player_restarted"), 1);
    calltest::Call args("zez_player_launch_args", {});
    EXPECT_STREQ(args.Result().GetText(), "level=3");
}

TEST(PlatformLaunchRunner, TheRunnerAnswersForItsFirstPassAndTakesTheReleaseMode) {
    looptest::GameSpec spec;
    spec.objects.push_back({"obj_probe", {{3, 0}}});
    spec.rooms.push_back({"room_one", 30, false, "", {{0, 0, "obj_probe", 100001}}});
    looptest::LoopGame game(spec);
    // Empty until the step event runs, so a probe that never ran cannot pass for the answer 0.
    std::optional<double> restarted;
    game.On("obj_probe_3_0", [&restarted](CInstance* self, CInstance* other) {
        restarted = looptest::CallBuiltin("zez_player_restarted", self, other, {});
        looptest::CallBuiltin("vsl_release_mode", self, other, {1});
    });
    ASSERT_TRUE(game.Start());
    game.Frames(1);
    EXPECT_EQ(restarted, 0);
    // The script passed 1, which means unchecked, so the grid checks must be off.
    EXPECT_FALSE(g_DS.gridDebugChecks);
}

TEST(PlatformLaunchRunner, SecureMapsTakeTheGamesMachineIdentifier) {
    looptest::GameSpec spec;
    spec.rooms.push_back({"room_one", 30, false, "", {}});
    looptest::LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    const std::string installed = DS_SecureHeader();
    // With the source removed, the header is made from the system's own identifier, so the two
    // differ if the game had installed another one.
    DS_SetMachineIdSource(nullptr);
    const std::string system = DS_SecureHeader();
    // Without a machine id both are made from "NOT SUPPORTED".
    if (OS_MachineId().empty())
        EXPECT_EQ(installed, system);
    else
        EXPECT_NE(installed, system);
}

// A game that launches itself, in the real `runner`: the launched game stays, and going back to the
// launcher would launch it again. A SIGTERM, as the session sends one, ends the whole chain after
// the normal shut-down.
TEST(PlatformLaunchRunner, ASignalEndsALaunchChain) {
    using namespace bytecodegame;
    ObjectCode launcher;
    launcher.name = "obj_launcher";
    // A create event. It jumps to `launched` unless zez_player_restarted gives 0; otherwise it
    // launches game.win. Arguments are pushed last to first, so the file name, pushed last, is the
    // first argument.
    launcher.events = {{0, 0,
                        "call.i zez_player_restarted 0\npush.i 0\nset.i.v eq\nbf launched\n" + Number(0) + Number(0) +
                            Text("slot") + Text("game.win") + "call.i zez_player_run 4\npopz.v\nb done\nlaunched:\n" +
                            Show(Text("launched")) + "done: exit.i\n"}};
    GameCode game;
    game.objects = {launcher};
    RunnerProcess runner(Image(game));
    // The text shows that the launched game is running. A signal sent earlier could hit the
    // launcher instead.
    ASSERT_TRUE(runner.WaitFor("launched\n")) << runner.Text();
    ASSERT_EQ(kill(runner.Pid(), SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(runner.WaitForExit(std::chrono::seconds(20), &status)) << runner.Text();
    // WIFEXITED is false for a process killed by the signal, so this asks for an ordinary exit
    // with code 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string text = runner.Text();
    // The first and last match are the same only when the text occurs once; going back to the
    // launcher would have printed it again.
    EXPECT_EQ(text.find("launched\n"), text.rfind("launched\n")) << "launched once only\n" << text;
}

}  // namespace
