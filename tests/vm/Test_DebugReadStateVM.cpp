// The debugger's frame state read while bytecode runs, through the hooks the runner installs:
// the running frame, its arguments and locals, and the caller's call record with its own.
#include <gtest/gtest.h>

#include "core/Code_Builtins.h"
#include "net/Debug_FrameHooks.h"
#include "net/Debug_Link.h"
#include "net/Test_DebugReadStateSupport.h"
#include "runner/Runner_DebugState.h"
#include "vm/Test_VMSupport.h"

namespace {

using namespace debugtest;

std::unique_ptr<IBuffer> g_captured;

// Reads the frame state with locals and the call stack, as a paused debugger would.
void Capture(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Debug_SetPaused(true);
    g_captured = Ask(11, Words({(1u << 4) | (1u << 6)})).buffer;
    Debug_SetPaused(false);
}
void AddCapture() { Code_Function_Add("dbgtest_capture", Capture, 0, 0); }

class DebugReadStateVM : public vmtest::VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        Runner_InstallDebugStateHooks();
    }
    void TearDown() override {
        g_captured.reset();
        Debug_InstallFrameHooks({});
        VMTest::TearDown();
    }
};

TEST_F(DebugReadStateVM, TheCallStackGivesEachRecordItsOwnArgumentsAndLocals) {
    ASSERT_TRUE(LoadWith(vmtest::Game({{"main", "push.i 5\nconv.i.v\npop.v.v local.m\n"
                                                "push.i 1\nconv.i.v\npush.i 2\nconv.i.v\ncall.i scr_inner 2\nret.v"},
                                       {"scr_inner", "push.i 9\nconv.i.v\npop.v.v local.n\n"
                                                     "call.i dbgtest_capture 0\nret.v"}}),
                         AddCapture));
    RunMain();
    ASSERT_TRUE(g_captured);
    ReplyReader r(*g_captured);
    EXPECT_EQ(r.U32(), 1u);
    r.Skip(12);
    EXPECT_EQ(r.U64(), uint64_t(2) << 32) << "scr_inner is the second unit";
    EXPECT_GT(r.U32(), 0u);
    r.Skip(8);
    ASSERT_EQ(r.U32(), 1u) << "scr_inner's one local";
    r.S32();
    EXPECT_EQ(r.Number(), 9.0);
    EXPECT_EQ(r.U32(), 0u) << "self's record is switched off";
    ASSERT_EQ(r.U32(), 2u) << "scr_inner's two arguments";
    const double a = r.Number(), b = r.Number();
    EXPECT_EQ(a + b, 3.0);
    ASSERT_EQ(r.U32(), 1u) << "one record: main's";
    EXPECT_EQ(r.U64(), uint64_t(1) << 32);
    EXPECT_GT(r.U32(), 0u) << "main's place after its call";
    r.Skip(8);
    EXPECT_EQ(r.U32(), 0u) << "main runs without arguments";
    ASSERT_EQ(r.U32(), 1u) << "main's own local";
    r.S32();
    EXPECT_EQ(r.Number(), 5.0);
}

}  // namespace
