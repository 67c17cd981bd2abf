/*
 * Feeds short assembled listings, and a few raw bytes, to VM_Verify and checks its verdict; none
 * of the code is run. The refusals come first: a table of malformed units shares one set of limits
 * and is matched by a part of the error text. The builtin argument counts follow with limits of
 * their own per case, and there the whole text must match. The last tests cover sizes and
 * instruction offsets, which need no table of strings or builtins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/VM_Verify.h"
#include "writer/Writer_Assembler.h"

namespace {

// A row is judged under the limits that the test body sets: one string, one builtin that takes one
// argument and two builtin variables. So `push.s #7`, `call.i #3 0` and `push.b.v 9` are refused
// only because those limits are so small, and raising them can make a row pass the verifier.
struct Malformed {
    const char* what;
    const char* listing;
    const char* reason;  // a part of the refusal
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// structure; a failing row is then shown by its `what`.
void PrintTo(const Malformed& c, std::ostream* os) { *os << c.what; }

// Blocks the verifier refuses, each for one reason.
const Malformed kMalformed[] = {
    {"operand past the end", ".word 0xC0000000", "runs past the end"},
    {"branch outside", "b away\nexit.i\naway:\n.word 0xB6000010", "outside the code"},
    {"branch into an operand", ".word 0xB6000002\npush.d 1\nexit.i", "into the operand"},
    {"pop below the frame", "popz.v", "below the unit's frame"},
    {"paths disagree", "push.i 0\nbt two\npush.i 1\ntwo: exit.i", "different cells"},
    {"conditional on a value", "push.i 1\nconv.i.v\nbt end\nend: exit.i", "expects a i cell"},
    {"string index outside the table", "push.s #7\npopz.s", "not in the string table"},
    {"unknown builtin", "call.i #3 0\npopz.v", "builtin 3 is unknown"},
    {"builtin with the wrong argument count", "call.i #0 2\npopz.v", "argument"},
    {"variable id between the ranges", "push.v self.50000\npopz.v", "variable id 50000 is unknown"},
    {"unknown builtin variable", "push.b.v 9\npopz.v", "builtin variable 9 is unknown"},
    {"object-model scope", "push.v -9.100001\npopz.v", "needs the script object model"},
    {"delete of an instance variable", "pop.v.8 self.100001\npopz.v", "delete cannot take scope -1"},
    {"delete taking a value first", "push.i 1\npop.i.8 self.100001", "pop cannot assign type 8"},
    {"breakpoint word", ".word 0xFFFF0000", "breakpoint"},
    {"call through a value", "call.v 0", "object model"},
    {"popenv without a with-loop", "push.i 1\npopenv end\nend: exit.i", "no with-loop"},
    {"pushenv of a real", "push.d 1\npushenv end\nend: popenv end", "expects a i cell"},
    {"a with-loop body that leaves a cell", "push.i -1\npushenv end\nbody: push.i 1\nend: popenv body", "different cells"},
    {"a with-loop's record moved by dup", "push.i -1\npushenv end\ndup.i 0\nend: popenv end", "cannot move"},
    {"dup splits a cell", "push.d 1\ndup.i 0", "splits a cell"},
    {"dup of values over raw cells", "push.d 1\npush.d 1\ndup.v 0", "cannot move"},
    {"ret of a type it cannot return", "push.i 1\n.word 0x9C070000", "ret cannot return"},
    {"push of debugger strings", ".word 0xC0070000\n.word 0", "push cannot take"},
    {"operator on mismatched strings", "push.s #0\npush.i 1\nadd.i.s", "cannot combine"},
    {"set reading cells as other types", "push.i 1\npush.i 2\nset.s.d eq", "expects a s cell"},
    {"set of floats", "push.f 1\npush.f 2\nset.f.f eq", "cannot take"},
    {"script_execute without the script", "call.i #499999 0", "script_execute"},
    {"negative function id", "call.i #-5 0", "function id -5"},
    {"shuffle beneath the frame", "push.i 1\npop.e.i 4 0", "below the unit's frame"},
    {"the stack without end", "loop: push.i 1\nb loop", "different cells"},
    {"pushv of a scope that needs an id", "pushv.v -1\nret.v", "needs a variable id"},
    {"popv of a scope that needs an id", "push.d 1\nconv.d.v\npopv.v.v -5\nexit.i", "needs a variable id"},
};

class VMVerifyRefuses : public ::testing::TestWithParam<Malformed> {};

TEST_P(VMVerifyRefuses, WithItsReason) {
    const Malformed& c = GetParam();
    const std::vector<uint8_t> code = qxwriter::AssembleListing(c.listing);
    VMVerifyLimits limits;
    // Index 0 is the only string, which the rows with `push.s #0` rely on to get as far as the
    // fault they are about.
    limits.stringCount = 1;
    limits.builtins = {{"one", Takes(1)}};
    limits.builtinVariableCount = 2;
    const VMVerified v = VM_Verify(code.data(), int32_t(code.size()), 0, limits);
    EXPECT_FALSE(v.ok);
    // A part of the text is enough here; the full error is printed on a mismatch, which shows when
    // a row was refused for another reason than its own.
    EXPECT_NE(v.error.find(c.reason), std::string::npos) << v.error;
}
// The TEST_P above runs only through this line. Its cases are numbered in table order, so a row
// added at the end leaves the other numbers as they are.
INSTANTIATE_TEST_SUITE_P(Table, VMVerifyRefuses, ::testing::ValuesIn(kMalformed));

// A call to builtin 0 with `count` arguments, each a value.
std::string CallWith(int32_t count) {
    std::string listing;
    // An argument has to be a value cell, hence the conversion after the push. A count of 2 gives
    // push, conv, push, conv, then `call.i #0 2`; a count of 0 gives the call alone.
    for (int32_t k = 0; k < count; ++k) listing += "push.i 1\nconv.i.v\n";
    return listing + "call.i #0 " + std::to_string(count) + "\npopz.v";
}

// A call gives one of the counts the builtin takes; a refusal names the builtin and its counts.
TEST(VMVerify, ABuiltinCallGivesACountItTakes) {
    struct Case {
        BuiltinTakes takes;
        int32_t count;
        const char* refusal;  // null: accepted
    };
    // The wording follows the range: equal ends give one number, 1 and 2 give "1 or 2", 5 and 7
    // give "5 to 7", and an open end gives "at least". The last row differs from the one before it
    // in having no lower bound, so 0 arguments pass.
    const Case cases[] = {
        {Takes(2), 2, nullptr},
        {Takes(2), 1, "builtin 0 (b) takes 2 arguments, the call gives 1"},
        {Takes(1), 0, "builtin 0 (b) takes 1 argument, the call gives 0"},
        {Takes(1, 2), 1, nullptr},
        {Takes(1, 2), 3, "builtin 0 (b) takes 1 or 2 arguments, the call gives 3"},
        {Takes(5, 7), 6, nullptr},
        {Takes(5, 7), 4, "builtin 0 (b) takes 5 to 7 arguments, the call gives 4"},
        {Takes(1, BUILTIN_ARGS_ANY), 9, nullptr},
        {Takes(1, BUILTIN_ARGS_ANY), 0, "builtin 0 (b) takes at least 1 argument, the call gives 0"},
        {Code_TakesOfCount(BUILTIN_ARGS_ANY), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        VMVerifyLimits limits;
        limits.builtins = {{"b", c.takes}};
        const std::vector<uint8_t> code = qxwriter::AssembleListing(CallWith(c.count));
        const VMVerified v = VM_Verify(code.data(), int32_t(code.size()), 0, limits);
        EXPECT_EQ(v.ok, c.refusal == nullptr) << v.error;
        if (c.refusal) {
            EXPECT_EQ(v.error, c.refusal);
        }
    }
}

TEST(VMVerify, EmptyCodeAndOddSizes) {
    const VMVerifyLimits limits;
    // With a size of 0 the code pointer may be null, and the unit ends in the state of an empty
    // stack.
    const VMVerified empty = VM_Verify(nullptr, 0, 0, limits);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.endState, VM_NODE_EMPTY);
    const uint8_t bytes[6] = {0, 0, 0x0F, 0x9D, 0, 0};
    // Six bytes are no whole number of four-byte words. The second call has one whole word, but
    // its third argument, 8, lies past the four bytes given.
    EXPECT_FALSE(VM_Verify(bytes, 6, 0, limits).ok);
    EXPECT_FALSE(VM_Verify(bytes, 4, 8, limits).ok);
}

// A word without the operand flag is followed at once by the next instruction, whatever its type.
TEST(VMVerify, WordsWithoutTheOperandFlagTakeNone) {
    const std::vector<uint8_t> code = qxwriter::AssembleListing("push.i.d 3\npopz.i\nexit.i");
    const VMVerified v = VM_Verify(code.data(), int32_t(code.size()), 0, VMVerifyLimits{});
    ASSERT_TRUE(v.ok) << v.error;
    // Three instructions, three offsets four bytes apart: the 3 of `push.i.d` sits in its own
    // word. Had the type made the verifier skip an operand, offset 4 would not be in the list.
    EXPECT_EQ(v.offsets, (std::vector<int32_t>{0, 4, 8}));
}

}  // namespace
