// The debugger's side of the interpreter, with a debugger of the test's own behind the hooks:
// breakpoints written into the code, the break word that outlives its breakpoint, step and break
// requests, the periodic tick, and the start-up reset of the debug loop's state.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Code_Support.h"
#include "vm/Test_VMSupport.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Debug.h"
#include "vm/VM_Services.h"
#include "writer/Writer_DebugInfo.h"

using vmtest::Game;
using vmtest::VMTest;

namespace {

// The test's debugger: one breakpoint, the word it replaced and where.
struct Debugger {
    bool server = true;
    int waits = 0;
    int ticks = 0;
    uint8_t* breakpoint = nullptr;
    uint32_t savedWord = 0;
};
Debugger g_debugger;

void WriteWord(uint8_t* address, uint32_t word) {
    if (address) std::memcpy(address, &word, 4);
}

const VMDebugHooks kHooks = {
    [] { return g_debugger.server; },
    [] { ++g_debugger.ticks; },
    [] { WriteWord(g_debugger.breakpoint, g_debugger.savedWord); },
    [] { WriteWord(g_debugger.breakpoint, VM_BREAKPOINT_WORD); },
    [] { ++g_debugger.waits; },
};

// 2 + 3, with the add at offset 24.
constexpr char kSum[] = "push.i 2\nconv.i.v\npush.i 3\nconv.i.v\nadd.v.v\nret.v";
constexpr int32_t kAddAt = 24;

class VMDebug : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        g_debugger = Debugger{};
        VM_SetDebugHooks(kHooks);
    }
    void TearDown() override {
        delete code_;
        VM_SetDebugHooks({});
        VMTest::TearDown();
    }

    // Loads the game and prepares unit 0, whose code the debugger may then write.
    void Prepare(const char* listing, const std::vector<uint8_t>& debugInfo = {}) {
        ASSERT_TRUE(Load(Game({{"main", listing}}), debugInfo));
        code_ = new CCode(0, 0);
        block_ = static_cast<VMBlock*>(code_->m_pBytecode);
        ASSERT_TRUE(block_ && block_->Prepare());
    }
    // A breakpoint on the instruction at `offset`, written into the code.
    void Break(int32_t offset) {
        g_debugger.breakpoint = const_cast<uint8_t*>(block_->instructions) + offset;
        std::memcpy(&g_debugger.savedWord, g_debugger.breakpoint, 4);
        kHooks.insertBreakpoints();
    }
    uint32_t WordAt(int32_t offset) const {
        uint32_t word;
        std::memcpy(&word, block_->instructions + offset, 4);
        return word;
    }

    CCode* code_ = nullptr;
    VMBlock* block_ = nullptr;
};

TEST_F(VMDebug, ABreakpointPausesThenRunsItsInstruction) {
    Prepare(kSum);
    Break(kAddAt);
    EXPECT_EQ(RunMain(), "real 5");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(g_debugger.waits, 1);
    EXPECT_EQ(WordAt(kAddAt), VM_BREAKPOINT_WORD) << "the breakpoint is written back";
}

TEST_F(VMDebug, TheFastLoopTakesBreakWordsToo) {
    Prepare(kSum);
    Break(kAddAt);
    g_debugger.server = false;  // the code started before the debugger came
    EXPECT_EQ(RunMain(), "real 5");
    EXPECT_EQ(Error(), "");
}

TEST_F(VMDebug, ABreakWordWithoutItsBreakpointEndsTheFrame) {
    Prepare(kSum);
    Break(kAddAt);
    g_debugger.breakpoint = nullptr;  // cleared, its word left in the code
    EXPECT_EQ(RunMain(), "undefined");
    EXPECT_NE(Error().find("Break word without its instruction at offset 24 of main"), std::string::npos) << Error();
    EXPECT_EQ(g_debugger.waits, 1);
}

TEST_F(VMDebug, StepsStopWhereThereIsSource) {
    Prepare(kSum, qxwriter::BuildDebugInfo({{{{0, 0}, {kAddAt, 2}}, std::string("a\nb + c")}}));
    VM_DebugState().stepMode = VM_STEP_INTO;
    EXPECT_EQ(RunMain(), "real 5");
    EXPECT_EQ(g_debugger.waits, 1);
    EXPECT_EQ(VM_DebugState().stepMode, VM_STEP_NONE);

    // Over, from the first line of this unit: the next line stops.
    VM_DebugState().stepMode = VM_STEP_OVER;
    VM_DebugState().stepSource = block_->source;
    VM_DebugState().stepLine = 1;
    EXPECT_EQ(RunMain(), "real 5");
    EXPECT_EQ(g_debugger.waits, 2);
}

TEST_F(VMDebug, StepsDoNotStopWithoutSource) {
    Prepare(kSum);
    VM_DebugState().stepMode = VM_STEP_INTO;
    EXPECT_EQ(RunMain(), "real 5");
    EXPECT_EQ(g_debugger.waits, 0);
}

TEST_F(VMDebug, ABreakRequestStopsTheNextInstruction) {
    Prepare(kSum);
    VM_DebugState().breakRequest = true;
    EXPECT_EQ(RunMain(), "real 5");
    EXPECT_EQ(g_debugger.waits, 1);
    EXPECT_FALSE(VM_DebugState().breakRequest);
}

TEST_F(VMDebug, LongRunsTickTheDebugger) {
    Prepare("push.i 12000\npop.v.i global.n\n"
            "loop: push.v global.n\nconv.v.i\npush.i 1\nsub.i.i\ndup.i 0\npop.v.i global.n\npush.i 0\nset.i.i gt\nbt loop\n"
            "exit.i");
    VM_DebugState().lastTick = -10'000'000;
    RunMain();
    EXPECT_EQ(Error(), "");
    EXPECT_GE(g_debugger.ticks, 1);
}

TEST_F(VMDebug, StartUpForgetsTheDebugLoopsState) {
    Prepare(kSum);
    VM_DebugState().instructionCounter = 7;
    VM_DebugState().stepMode = VM_STEP_OVER;
    VM_Init();
    VM_Init();
    EXPECT_EQ(VM_DebugState().instructionCounter, 0);
    EXPECT_EQ(VM_DebugState().stepMode, VM_STEP_NONE);
}

}  // namespace
