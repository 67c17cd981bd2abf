// The remote debugger as the command line asks for it: the options and their ports; and on the
// real runner the wait at start, which enters no room until the debugger runs the game, and a
// runtime error, shown to a connected debugger in place of the dialog until it lets the game go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_LoopGame.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "instance/Event_Perform.h"
#include "net/Test_DebugPeer.h"
#include "net/Test_DebugReplyReader.h"
#include "runner/Runner_CommandLine.h"
#include "runner/Runner_Loop.h"

namespace {

using namespace nettest;
using looptest::GameSpec;
using looptest::LoopGame;
using Log = std::vector<std::string>;

TEST(DebugOptions, TheCommandLineAsksForTheServerTheWaitTheConsoleAndTheAnnouncement) {
    struct Case {
        const char* args;
        DebugLinkOptions expected;  // server port, wait, console, announcement port
    };
    const Case cases[] = {
        {"", {-1, false, false, -1}},
        {"-debugserver 4000", {4000, false, false, -1}},
        {"-debugserver 0", {0, false, false, -1}},  // the system picks the port
        {"-debugserver 65535", {65535, false, false, -1}},
        {"-debugserver 70000", {-1, false, false, -1}},
        {"-debugserver -1", {-1, false, false, -1}},
        // A word or a missing value names no port: no debugger, rather than one on a port nobody asked for.
        {"-debugserver port", {-1, false, false, -1}},
        {"-debugserver", {-1, false, false, -1}},
        {"-debugwait", {-1, true, false, -1}},
        {"-debugconsole", {-1, false, true, -1}},
        {"-debugping 6510", {-1, false, false, 6510}},
        {"-debugping 65536", {-1, false, false, -1}},
        {"-debugserver 4000 -debugwait -debugconsole -debugping 6510", {4000, true, true, 6510}},
        {"-DEBUGSERVER 4000", {-1, false, false, -1}},
    };
    for (const Case& c : cases) {
        Runner_ResetOptions();
        Debug_Options() = {};
        Runner_ParseCommandLine((std::string("run ") + c.args).c_str());
        const DebugLinkOptions& o = Debug_Options();
        EXPECT_EQ(o.serverPort, c.expected.serverPort) << c.args;
        EXPECT_EQ(o.waitAtStart, c.expected.waitAtStart) << c.args;
        EXPECT_EQ(o.consoleForwarding, c.expected.consoleForwarding) << c.args;
        EXPECT_EQ(o.pingPort, c.expected.pingPort) << c.args;
    }
    Runner_ResetOptions();
    Debug_Options() = {};
}

// A game of one room with one instance that logs its creation, room start and step, started by
// the runner with the command line's debugger options.
class DebugOnTheRunner : public ::testing::Test {
protected:
    void Start(const std::string& options) {
        GameSpec spec;
        spec.objects = {{"obj_a", {{ev_create, 0}, {ev_other, ev_room_start}, {ev_step, 0}}}};
        looptest::RoomSpecNamed room;
        room.name = "room0";
        room.instances = {{0, 0, "obj_a", 100001}};
        spec.rooms = {room};
        spec.commandLine = "runner " + options;
        game_ = std::make_unique<LoopGame>(spec);
        ASSERT_TRUE(game_->Start());
        ASSERT_TRUE(Debug_ServerExists());
    }
    void TearDown() override {
        game_.reset();
        Debug_ResetLink();
        Debug_Options() = {};
    }

    std::unique_ptr<LoopGame> game_;
};

TEST_F(DebugOnTheRunner, WaitingAtStartEntersNoRoomUntilTheDebuggerRunsTheGame) {
    Start("-debugserver 0 -debugwait");
    EXPECT_NE(game_->Console().find("...Waiting for debugger to connect...\n"), std::string::npos);
    EXPECT_TRUE(Run_DebuggerWait);
    EXPECT_EQ(game_->TakeLog(), Log{}) << "no room was entered";
    Peer debugger = ConnectDebugger(Debug_ServerPort());
    game_->Frames(3);
    EXPECT_EQ(game_->TakeLog(), Log{}) << "the held frames run nothing";

    debugger.Send(DebugRequest(4));
    Log log;
    for (int i = 0; i < 2000 && log.empty(); ++i) {
        game_->Frames(1);
        log = game_->TakeLog();
        SleepMs(1);
    }
    // The frame whose tick took the request enters the first room; the next one steps.
    EXPECT_EQ(log, (Log{"obj_a_0_0 100001", "obj_a_7_4 100001"}));
    EXPECT_FALSE(Run_DebuggerWait);
    game_->Frames(1);
    EXPECT_EQ(game_->TakeLog(), Log{"obj_a_3_0 100001"});
}

TEST_F(DebugOnTheRunner, ARuntimeErrorIsShownToAConnectedDebuggerUntilItRunsTheGame) {
    Start("-debugserver 0");
    Peer debugger = ConnectDebugger(Debug_ServerPort());
    // Waiting before the error comes: the frame state, then run.
    debugger.Send(DebugRequest(11, Words({0})) + DebugRequest(4));
    EXPECT_FALSE(Error_ShowDialog("the script went wrong", true)) << "the debugger never aborts the game";
    EXPECT_EQ(Debug_PendingError(), nullptr) << "the report went with the wait";
    EXPECT_FALSE(Debug_IsPaused());

    debugtest::ReplyReader r(debugger.Receive(2000));
    EXPECT_EQ(r.U32(), kDebugPacketMagic);
    r.Skip(4);
    EXPECT_EQ(r.U32(), 11u);
    EXPECT_EQ(r.U32(), 1u) << "paused";
    r.Skip(4 + 8);
    EXPECT_EQ(r.U64(), ~uint64_t(0)) << "no bytecode runs";
    EXPECT_EQ(r.U32(), 0u) << "no globals asked for";
    EXPECT_EQ(r.Text(), "");
    r.Skip(24);
    EXPECT_EQ(r.U32(), 0u) << "no instances asked for";
    EXPECT_EQ(r.U32(), 0u) << "no render state asked for";
    EXPECT_EQ(r.S32(), 0) << "no surfaces asked for";
    const std::string shown = r.Text();
    EXPECT_EQ(shown, Error_DialogRecord().text);
    EXPECT_NE(shown.find("the script went wrong"), std::string::npos) << shown;
    EXPECT_EQ(r.Left(), 0u);
}

}  // namespace
