/*
 * Assembles small bytecode programs from text, runs them in the VM and checks the value they
 * return, the error they report or what they print. Tables of cases feed parameterised suites, one
 * test per row. The other tests load a game whose entry unit is main, run it with RunMain, then
 * look at the test record, the error text or the captured console. Switches in VM_State are set
 * after Load and before the run. The last test goes round the assembler and hands generated blocks
 * straight to VM_ExecCode.
 */
#include <gtest/gtest.h>

#include "common/Test_Support.h"
#include "vm/Test_VMSupport.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Exec.h"
#include "vm/VM_Services.h"
#include "vm/VM_State.h"

using vmtest::Game;
using vmtest::Record;
using vmtest::RunCase;
using vmtest::VMTableTest;
using vmtest::VMTest;

namespace {

// Pushes and pops of each scope the object model leaves to us, with each type of value.
const RunCase kStackCases[] = {
    {"int to global, read back", "push.i 5\npop.v.i global.a\npush.v global.a\nret.v", "real 5", ""},
    {"value first (pop.i): int64 becomes real", "push.l 9\npop.i.l global.a\npush.v global.a\nret.v", "real 9", ""},
    {"access first (pop.v): int64 stays", "push.l 9\npop.v.l global.a\npush.v global.a\nret.v", "int64 9", ""},
    {"double to local, push.l reads it", "push.d 2.5\npop.v.d local.x\npush.l.v x\nret.v", "real 2.5", ""},
    {"string to global, push.g reads it", "push.s \"hi\"\npop.v.s global.s\npush.g.v s\nret.v", "string hi", ""},
    {"bool", "push.b true\npop.v.b global.t\npush.v global.t\nret.v", "bool 1", ""},
    {"variable cell", "push.i 4\nconv.i.v\npop.v.v global.a\npush.v global.a\nret.v", "real 4", ""},
    {"immediate", "push.i.e -3\nconv.i.v\nret.v", "real -3", ""},
    {"extra pushes its low half", "push.e 12\nconv.i.v\nret.v", "real 12", ""},
    {"dup with a zero low half copies one cell",
     "push.i 3\ndup.i 0\npop.v.i global.a\npop.v.i global.b\npush.v global.b\nret.v", "real 3", ""},
    {"dup.i 1 copies two cells in order",
     "push.i 1\npush.i 2\ndup.i 1\npop.v.i global.a\npop.v.i global.b\npop.v.i global.c\npush.v global.b\nret.v",
     "real 1", ""},
    {"dup of a string holds its own reference",
     "push.s \"ab\"\ndup.s 0\npopz.s\npop.v.s global.s\npush.v global.s\nret.v", "string ab", ""},
    {"dup swap exchanges values",
     "push.i 1\nconv.i.v\npush.i 2\nconv.i.v\ndup.v swap 1 1\npopz.v\nret.v", "real 2", ""},
    {"popz of each type", "push.d 1\npopz.d\npush.l 1\npopz.l\npush.s \"x\"\npopz.s\npush.i 1\nconv.i.v\npopz.v\nexit.i",
     "undefined", ""},
    {"stack shuffle moves the top beneath",
     "push.i 1\nconv.i.v\npush.i 2\nconv.i.v\npop.e.v 4 0\npopz.v\nret.v", "real 2", ""},
    {"local unset before reading", "push.l.v nothing\nret.v", "undefined", "local variable nothing"},
    {"global unset before reading", "push.v global.missing\nret.v", "undefined", "not set before reading it"},
    {"pop into all is refused", "push.i 1\npop.v.i all.x\nexit.i", "undefined", "Variable references invalid object (-3)"},
    {"push from noone reads nothing", "push.v noone.x\nret.v", "undefined", "not set before reading it"},
    {"scope from the stack needing the object model", "push.i -9\npush.v stack.x\nret.v", "undefined",
     "needs the script object model"},
    {"index 0 passes", "push.i 0\nbreak -1\npopz.i\nexit.i", "undefined", ""},
    {"index 31999 passes", "push.i 31999\nbreak -1\npopz.i\nexit.i", "undefined", ""},
    {"index -1 fails", "push.i -1\nbreak -1\npopz.i\nexit.i", "undefined", "Array index must be +'ve"},
    {"index 32000 fails", "push.i 32000\nbreak -1\npopz.i\nexit.i", "undefined", "Array index must be < 32000"},
    {"arrays by index", "push.i 7\npush.i 3\npop.v.i global.arr[]\npush.i 3\npush.v global.arr[]\nret.v", "real 7", ""},
    {"out of range element", "push.i 7\npush.i 3\npop.v.i global.arr[]\npush.i 5\npush.v global.arr[]\nret.v",
     "undefined", "out of range"},
    {"the top cell is the result when code runs off its end", "push.i 6\nconv.i.v", "real 6", ""},
    {"branches", "push.i 0\nbt never\npush.i 1\nbt skip\nnever: push.i 8\nconv.i.v\nret.v\nskip: push.i 9\nconv.i.v\nret.v",
     "real 9", ""},
};

// Each table has its own fixture class because GoogleTest binds the rows of an instantiation to a
// suite name: with one shared class, each TEST_P body would run on the rows of all the tables.
class VMStack : public VMTableTest {};
TEST_P(VMStack, RunsAndReports) { RunTheCase(); }
INSTANTIATE_TEST_SUITE_P(Table, VMStack, ::testing::ValuesIn(kStackCases));

// The same programs in the old format, rewritten at load.
const RunCase kOldCases[] = {
    {"old format push and pop", "push.i 5\npop.v.i global.a\npush.v global.a\nret.v", "real 5", ""},
    {"old format branch and compare-free flow", "push.i 0\nbf skip\npush.i 8\nconv.i.v\nret.v\nskip: push.i 9\nconv.i.v\nret.v",
     "real 9", ""},
};
class VMOldFormat : public VMTableTest {};
// The empty list means that no scripts go with the program; 14 selects the old format.
TEST_P(VMOldFormat, RemappedCodeRuns) { RunTheCase({}, 14); }
INSTANTIATE_TEST_SUITE_P(Table, VMOldFormat, ::testing::ValuesIn(kOldCases));

// Calls: builtins, scripts, script_execute, extensions, a missing script, run-off end.
const RunCase kCallCases[] = {
    {"builtin", "push.i 2\nconv.i.v\npush.i 3\nconv.i.v\ncall.i vmtest_sum 2\nret.v", "real 5", ""},
    {"script with arguments", "push.i 4\nconv.i.v\npush.i 6\nconv.i.v\ncall.i scr_add 2\nret.v", "real 10", ""},
    {"script_execute", "push.i 4\nconv.i.v\npush.i 6\nconv.i.v\npush.i 0\nconv.i.v\ncall.i #499999 3\nret.v", "real 10", ""},
    {"a script that runs off its end gives 0", "call.i scr_empty 0\nret.v", "real 0", ""},
    {"a script that exits gives 0", "call.i scr_exit 0\nret.v", "real 0", ""},
    {"extension 1", "push.i 7\nconv.i.v\ncall.i #500001 1\nret.v", "real 10", ""},
    {"500000 is a script id: missing", "call.i #500000 0\nret.v", "undefined", "call to non-existent script"},
    {"a missing script", "call.i #100050 0\nret.v", "undefined", "call to non-existent script"},
};
// Order matters: the script_execute case pushes 0 as the script's id and expects scr_add, so
// scr_add has to stay first. scr_empty leaves a string and a number on its stack, which shows that
// a script running off its end returns 0 and not its top cell, unlike the main code in the stack
// table.
const std::vector<qxwriter::AssemblyUnit> kScripts = {
    {"scr_add", "push.i 0\nconv.i.v\ncall.i vmtest_arg 1\npush.i 1\nconv.i.v\ncall.i vmtest_arg 1\ncall.i vmtest_sum 2\nret.v"},
    {"scr_empty", "push.s \"left behind\"\npush.i 1\nconv.i.v"},
    {"scr_exit", "push.i 1\nconv.i.v\nexit.i"},
};

class VMCalls : public VMTableTest {};
TEST_P(VMCalls, CallAndReturn) { RunTheCase(kScripts); }
INSTANTIATE_TEST_SUITE_P(Table, VMCalls, ::testing::ValuesIn(kCallCases));

TEST_F(VMTest, ExtensionCallsReachTheHookWithTheirArguments) {
    // The first result is popped, so the value returned can only come from the second call, which
    // passes no arguments.
    ASSERT_TRUE(Load(Game({{"main", "push.i 7\nconv.i.v\npush.i 8\nconv.i.v\ncall.i #500001 2\npopz.v\ncall.i #500002 0\nret.v"}})));
    EXPECT_EQ(RunMain(), "real 20");
    // The last value pushed is the first argument: 7 then 8 are pushed, and the hook sees 8, 7.
    // The id reaches it counted from 500000, so 500001 is logged as 1.
    EXPECT_EQ(Record().log, (std::vector<std::string>{"extension 1: real 8, real 7", "extension 2: "}));
}

// Runaway recursion: the stack grows in steps with the arguments intact, until the cap ends it.
TEST_F(VMTest, RunawayRecursionGrowsThenStopsAtTheCap) {
    // Each scr_rec passes its argument through vmtest_next and calls itself with the result. main
    // starts with 0, so the recorded values have to run 0, 1, 2 and so on.
    ASSERT_TRUE(Load(Game({{"main", "push.i 0\nconv.i.v\ncall.i scr_rec 1\nret.v"},
                           {"scr_rec", "push.i 0\nconv.i.v\ncall.i vmtest_arg 1\ncall.i vmtest_next 1\ncall.i scr_rec 1\nret.v"}})));
    qxtest::ConsoleCapture console;
    RunMain();
    const std::vector<int32_t>& depths = Record().depths;
    // An early stop would leave too few calls to show that the stack grew, so it ends the test
    // here.
    ASSERT_GT(depths.size(), 10000u);
    // An argument lost or damaged while the stack grows shows up as the first k that doesn't match
    // its depth.
    for (size_t k = 0; k < depths.size(); ++k) ASSERT_EQ(depths[k], int32_t(k)) << "argument at depth " << k;
    EXPECT_NE(console.Text().find("Stack overflow in scr_rec"), std::string::npos);
}

// Native recursion through a builtin that runs the code again ends at the guard.
TEST_F(VMTest, NativeRecursionEndsAtTheGuard) {
    // Unlike the script recursion above, each level here also uses native stack, because the
    // builtin starts a new run from inside the current one.
    ASSERT_TRUE(Load(Game({{"main", "call.i vmtest_reenter 0\nret.v"}})));
    qxtest::ConsoleCapture console;
    RunMain();
    EXPECT_NE(console.Text().find("Stack overflow in main"), std::string::npos);
}

TEST_F(VMTest, TraceNamesUnitsAndCalls) {
    ASSERT_TRUE(Load(Game({{"main", "call.i scr_empty 0\nret.v"}, {"scr_empty", "exit.i"}})));
    VM_State().trace = true;
    qxtest::ConsoleCapture console;
    RunMain();
    // One search for both lines together also checks their order and that nothing is printed
    // between them.
    EXPECT_NE(console.Text().find("script = main\nscript call = scr_empty\n"), std::string::npos) << console.Text();
}

// The switch is off at start; on, each unit's block is listed after its trace line and before
// the unit runs (its call is traced after the listing).
TEST_F(VMTest, TheDisassemblySwitchListsTheBlockBeforeItRuns) {
    ASSERT_TRUE(Load(Game({{"main", "call.i scr_empty 0\nret.v"}, {"scr_empty", "exit.i"}})));
    VM_State().trace = true;
    {
        // The inner scope ends this capture before the second run starts its own.
        qxtest::ConsoleCapture console;
        RunMain();
        // The exact comparison proves that tracing alone prints no listing.
        EXPECT_EQ(console.Text(), "script = main\nscript call = scr_empty\n");
    }
    VM_State().disassemble = true;
    qxtest::ConsoleCapture console;
    RunMain();
    const std::string text = console.Text();
    const size_t named = text.find("script = main\n"), listed = text.find("00000000 : "),
                 call = text.find("call.i"), called = text.find("script call = scr_empty\n");
    // Only the last position needs this check. npos is the largest size_t, so if an earlier text
    // is missing, one of the less-than comparisons below fails.
    ASSERT_NE(called, std::string::npos) << text;
    EXPECT_LT(named, listed) << text;
    EXPECT_LT(listed, call) << text;
    EXPECT_LT(call, called) << text;
}

TEST_F(VMTest, ARefusedBlockNeverRuns) {
    ASSERT_TRUE(Load(Game({{"main", "call.i vmtest_log 0\npopz.v\npopz.v\nexit.i"}})));
    EXPECT_EQ(RunMain(), "undefined");
    // The call takes 8 bytes and the first popz 4, so offset 12 is the second popz, which finds
    // the stack already empty.
    EXPECT_NE(Error().find("Bytecode of main refused at offset 12"), std::string::npos) << Error();
    // The call to vmtest_log comes before the bad instruction, so an empty log shows that the
    // whole block is checked before its first instruction runs.
    EXPECT_TRUE(Record().log.empty());
}

}  // namespace

namespace {

// Blocks of random words, most of them built from real opcodes and small operands, go through the
// verifier and, when they pass, run under an instruction budget: nothing may crash or leak.
TEST_F(VMTest, RandomBlocksAreRefusedOrRunSafely) {
    ASSERT_TRUE(Load(Game({{"main", "exit.i"}})));
    // Random branches can form endless loops; the budget ends them.
    VM_State().budget = 2000;
    static const uint8_t kOpcodes[] = {0xC0, 0xC1, 0xC2, 0x84, 0x45, 0x86, 0x07, 0x0C, 0x15, 0xB6,
                                       0xB7, 0xB8, 0xD9, 0x9C, 0x9D, 0x9E, 0xFF, 0x05, 0x80, 0x11};
    // The fixed seed lets a failing round be repeated. It must not be zero, since the xorshift
    // steps below would then return zero for ever.
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return uint32_t(seed);
    };
    int32_t ran = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> bytes;
        const uint32_t words = 1 + next() % 24;
        for (uint32_t k = 0; k < words; ++k) {
            uint32_t word = next();
            // Three words in four get a listed opcode; the rest stay fully random.
            if (next() % 4 != 0) {
                // One time in three the low half is 0 to 7, otherwise 0 to -7. For -5 the
                // conversion gives 0xFFFFFFFB, and the mask below keeps 0xFFFB; without it the
                // sign bits would overwrite the opcode.
                const uint32_t low = next() % 3 == 0 ? (next() % 8) : uint32_t(int16_t(-int32_t(next() % 8)));
                word = uint32_t(kOpcodes[next() % sizeof kOpcodes]) << 24 | (next() % 16) << 20 | (next() % 16) << 16 |
                       (low & 0xFFFF);
            }
            // Lowest byte first: 0x84010003 is stored as 03 00 01 84.
            for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(word >> (8 * i)));
        }
        VMBlock block;
        block.size = int32_t(bytes.size());
        // The block only borrows the bytes, so the vector must stay alive and unchanged until the
        // run is over.
        block.instructions = bytes.data();
        block.name = "random";
        CCode code(-1, 0);
        code.m_pBytecode = &block;
        // Gives FreePayload a definite kind to work on even when a refused block produces no
        // result.
        ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
        Runtime_Error_SetCapture(true);
        // No assertion follows in the loop: a crash would end the test program itself.
        VM_ExecCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
        // A result that owns memory, such as a string, would otherwise leak in each round.
        result.FreePayload();
        // The block is a local of this round, so code lets go of it before its destructor runs.
        code.m_pBytecode = nullptr;
        // The flag is read after VM_ExecCode, as the check happens during that call.
        if (!block.refused) ++ran;
    }
    EXPECT_GT(ran, 100);  // enough blocks pass to exercise the executors
}

}  // namespace
