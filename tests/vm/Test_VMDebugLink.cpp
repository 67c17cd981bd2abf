// Stepping through assembled bytecode with source lines, driven by a debugger over loopback
// through the runner's own link: step into stops at the next line, or at the first line of a
// script called there; step over passes over the call; step out runs to the caller. A breakpoint
// set over the connection stops at its line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input/IO_Services.h"
#include "net/Test_DebugPeer.h"
#include "render/GR_Text.h"
#include "runner/Runner_DebugHooks.h"
#include "vm/Test_VMSupport.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Debug.h"
#include "vm/VM_Exec.h"
#include "vm/VM_Lines.h"
#include "vm/VM_State.h"
#include "writer/Writer_DebugInfo.h"

namespace {

using namespace nettest;
using vmtest::Game;

// main: line 1 stores 1, line 2 calls scr, line 3 returns 3. scr: line 1 stores 5, line 2
// returns 6. Instructions with an operand take 8 bytes, the others 4.
const std::vector<qxwriter::AssemblyUnit> kUnits = {
    {"main", "push.i 1\nconv.i.v\npop.v.v global.a\n"
             "call.i scr 0\npopz.v\n"
             "push.i 3\nconv.i.v\nret.v"},
    {"scr", "push.i 5\nconv.i.v\npop.v.v global.b\n"
            "push.i 6\nconv.i.v\nret.v"},
};
const std::string kMainSource = "main 1\nmain 2\nmain 3";
const std::string kScrSource = "scr 1\nscr 2";
const std::vector<qxwriter::DebugUnitInfo> kLines = {
    {{{0, 0}, {20, 7}, {32, 14}}, kMainSource},
    {{{0, 0}, {20, 6}}, kScrSource},
};

std::string Step(VMStepMode mode) { return DebugRequest(6, Words({uint32_t(mode)})); }
const std::string kRun = DebugRequest(4);

// Where each stop was ("main:2"), and the requests the debugger sends, one at each stop.
struct Session {
    Peer* debugger = nullptr;
    std::vector<std::string> answers;
    std::vector<std::string> stops;
};
Session g_session;

// The break handling's wait, seen by the test: the stop is noted, the debugger answers it over
// the connection, and the link's own wait takes the answer.
void WaitAndAnswer() {
    const VMExec* frame = VM_State().current;
    const char* source = frame->block->source;
    const int32_t line = VM_GetSourceLineNumber(VM_FindLineEntry(frame->block->lines, frame->pc), source, nullptr);
    g_session.stops.push_back(std::string(source, std::strcspn(source, " ")) + ":" + std::to_string(line));
    const size_t next = g_session.stops.size() - 1;
    g_session.debugger->Send(next < g_session.answers.size() ? g_session.answers[next] : kRun);
    Debug_WaitWhilePaused();
}

class VMDebugLink : public vmtest::VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        ASSERT_TRUE(Load(Game(kUnits), qxwriter::BuildDebugInfo(kLines)));
        Runner_InstallDebugHooks();
        VM_SetDebugHooks({Debug_ServerExists, Debug_Tick, Debug_RemoveBreakpoints, Debug_InsertBreakpoints,
                          WaitAndAnswer});
        debugger_ = ConnectDebugger(StartDebugServer());
        g_session = {&debugger_, {}, {}};
    }
    void TearDown() override {
        g_session = {};
        Debug_ResetLink();
        Debug_ResetConsole();
        Debug_Options() = {};
        Debug_InstallCodeHooks({});
        Debug_InstallRunnerHooks({});
        Debug_InstallModalHooks({});
        GR_Text_SetMarkerHook(nullptr);
        VM_SetDebugHooks({});
        VMTest::TearDown();
    }
    // The first step, asked before any bytecode runs, then the answers at each stop.
    std::vector<std::string> Run(VMStepMode first, std::vector<std::string> answers) {
        const int32_t before = Debug_LinkRecord().packets;
        debugger_.Send(Step(first));
        EXPECT_TRUE(ServeLinkUntil([&] { return Debug_LinkRecord().packets > before; }));
        g_session.answers = std::move(answers);
        EXPECT_EQ(RunMain(), "real 3");
        EXPECT_EQ(Error(), "");
        return g_session.stops;
    }

    Peer debugger_;
};

}  // namespace

TEST_F(VMDebugLink, StepOverPassesTheCallAndStopsOnEachLineOfTheCaller) {
    EXPECT_EQ(Run(VM_STEP_INTO, {Step(VM_STEP_OVER), Step(VM_STEP_OVER), kRun}),
              (std::vector<std::string>{"main:1", "main:2", "main:3"}));
}

TEST_F(VMDebugLink, StepIntoEntersTheCallAndStepOutReturnsToTheCaller) {
    EXPECT_EQ(Run(VM_STEP_INTO, {Step(VM_STEP_OVER), Step(VM_STEP_INTO), Step(VM_STEP_OUT), Step(VM_STEP_OVER), kRun}),
              (std::vector<std::string>{"main:1", "main:2", "scr:1", "main:2", "main:3"}));
}

TEST_F(VMDebugLink, StepIntoGoesLineByLineThroughTheCall) {
    const std::string into = Step(VM_STEP_INTO);
    EXPECT_EQ(Run(VM_STEP_INTO, {into, into, into, into, into, kRun}),
              (std::vector<std::string>{"main:1", "main:2", "scr:1", "scr:2", "main:2", "main:3"}));
}

TEST_F(VMDebugLink, ABreakpointSetOverTheConnectionStopsAtItsLine) {
    EXPECT_EQ(RunMain(), "real 3");  // main's block is prepared by its first run
    const uint64_t line3 = (uint64_t(1) << 32) + 32;  // unit 0, the push of line 3
    const int32_t before = Debug_LinkRecord().packets;
    debugger_.Send(DebugRequest(9, Words({1, uint32_t(line3), uint32_t(line3 >> 32), 1})));
    ASSERT_TRUE(ServeLinkUntil([&] { return Debug_LinkRecord().packets > before; }));
    ASSERT_EQ(Debug_BreakpointCount(), 1);
    g_session.answers = {kRun};
    EXPECT_EQ(RunMain(), "real 3");
    EXPECT_EQ(g_session.stops, std::vector<std::string>{"main:3"});
}
