// The operators under the script object model, run from bytecode.
#include <gtest/gtest.h>
#include <functional>

#include "core/Object_Base.h"
#include "core/Variable_BuiltIn.h"
#include "instance/Instance_Core.h"
#include "script/JS_CompilerSupport.h"
#include "script/JS_Exception.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"
#include "vm/Test_VMSupport.h"

using namespace vmtest;

namespace {

class VMModelTest : public VMTest {
protected:
    // Loads a game whose unit 0 is the listing and switches the model on over its globals.
    std::string Run(const std::string& listing) { return RunGame({{"main", listing}}); }
    // The same with scripts: unit k + 1 is script k.
    std::string RunGame(const std::vector<qxwriter::AssemblyUnit>& units) {
        if (!LoadWith(Game(units), StartModel)) return "load failed";
        JS_InitBuiltinObjects();
        return RunMain();
    }
    // Runs each case in a game of its own.
    void RunTable(const std::vector<RunCase>& cases) {
        for (const RunCase& c : cases) {
            EXPECT_EQ(Run(c.listing), c.result) << c.what;
            ExpectError(Error(), c.error, c.what);
            TearDown();
            SetUp();
        }
    }
    // The model's objects are reachable from nothing once the game is freed: they go with it.
    void TearDown() override {
        JS_ResetState();
        VMTest::TearDown();
        ObjectBase_ResetState();
        ObjectModel_SetOn(false);
    }
};

TEST_F(VMModelTest, OperatorTable) {
    const std::vector<RunCase> cases = {
        {"'1' + 2 concatenates", "push.s \"1\"\npush.d 2\n.word 0x0C600100\nret.v", "string 12"},
        {"1 + 2 adds", "push.d 1\npush.i 2\n.word 0x0C020100\nret.v", "real 3"},
        {"'3' + 2 numeric form", "push.s \"3\"\npush.d 2\n.word 0x0C600200\nret.v", "real 5"},
        {"'7' - 2", "push.s \"7\"\npush.d 2\n.word 0x0D600100\nret.v", "real 5"},
        {"'3' * '4'", "push.s \"3\"\npush.s \"4\"\n.word 0x08660100\nret.v", "real 12"},
        {"1 / 0", "push.d 1\npush.d 0\n.word 0x09000100\nret.v", "real 1.#INF"},
        {"5 % -0 is NaN", "push.d 5\npush.d -0\n.word 0x0B000100\nret.v", "real 1.#QNAN"},
        {"-0 % 5 is -0", "push.d -0\npush.d 5\n.word 0x0B000100\nret.v", "real -0"},
        {"-7 % 3", "push.d -7\npush.d 3\n.word 0x0B000100\nret.v", "real -1"},
        {"Infinity % 2 is NaN", "push.s \"Infinity\"\npush.d 2\n.word 0x0B600100\nret.v", "real 1.#QNAN"},
        {"5 % -Infinity is 5", "push.d 5\npush.s \"-Infinity\"\n.word 0x0B060100\nret.v", "real 5"},
        {"NaN % 2 is NaN", "push.s \"x\"\npush.d 2\n.word 0x0B600100\nret.v", "real 1.#QNAN"},
        {"'6' & 3", "push.s \"6\"\npush.d 3\n.word 0x0E600100\nret.v", "real 2"},
        {"-1 >>> 28", "push.d -1\npush.d 28\n.word 0x14008100\nret.v", "real 15"},
        {"-16 >> 2", "push.d -16\npush.d 2\n.word 0x14000100\nret.v", "real -4"},
        {"1 << 33", "push.d 1\npush.d 33\n.word 0x13000100\nret.v", "real 2"},
        {"-'2'", "push.s \"2\"\n.word 0x11060100\nret.v", "real -2"},
        {"+'2'", "push.s \"2\"\n.word 0x11060200\nret.v", "real 2"},
        {"~5", "push.d 5\n.word 0x12000200\nret.v", "real -6"},
        {"!''", "push.s \"\"\n.word 0x12060100\nconv.b.v\nret.v", "bool 1"},
        {"conv to number", "push.s \"12\"\n.word 0x07060200\nret.v", "real 12"},
        {"conv to boolean", "push.s \"x\"\n.word 0x07060100\nconv.b.v\nret.v", "bool 1"},
    };
    RunTable(cases);
}

// An unset operand is a ReferenceError, an object without a primitive value a TypeError; the
// catch hands back the message.
TEST_F(VMModelTest, OperatorErrorsTable) {
    auto caught = [](const std::string& expression) {
        return vmtest::CatchingTheMessage(expression + "\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\npush.i 1\nconv.i.v\nret.v");
    };
    // toString and valueOf both numbers.
    const std::string noPrimitive =
        "push.d 1\nconv.d.v\npush.s \"valueOf\"\nconv.s.v\npush.d 1\nconv.d.v\npush.s \"toString\"\nconv.s.v\n"
        "call.i @@NewObject@@ 4\n";
    const std::vector<RunCase> cases = {
        {"unset - 1", caught("push.v -14.x\npush.d 1\n.word 0x0D500100"),
         "string could not find variable before '-'"},
        {"1 - unset", caught("push.d 1\npush.v -14.x\n.word 0x0D050100"), "string could not find variable after '-'"},
        {"unset + 1", caught("push.v -14.x\npush.d 1\n.word 0x0C500100"),
         "string could not find variable before '+' operator"},
        {"-unset", caught("push.v -14.x\n.word 0x11050100"), "string could not find lhs variable in unary-"},
        {"no primitive - 1", caught(noPrimitive + "push.d 1\n.word 0x0D500100"),
         "string Could not convert left-hand-side of subtraction operator to a number"},
        {"1 % no primitive", caught("push.d 1\n" + noPrimitive + ".word 0x0B050100"),
         "string Could not convert right-hand-side of '%' operator to a number"},
    };
    RunTable(cases);
}

TEST_F(VMModelTest, ComparisonTable) {
    const struct {
        const char* what;
        const char* left;
        const char* right;
        int kind;
        bool want;
    } cases[] = {
        {"'10' < '9'", "push.s \"10\"", "push.s \"9\"", 7, true},
        {"'10' > '9'", "push.s \"10\"", "push.s \"9\"", 8, false},
        {"1 < NaN", "push.d 1", "push.s \"x\"", 7, false},
        {"1 >= NaN", "push.d 1", "push.s \"x\"", 10, false},
        {"2 <= 2", "push.d 2", "push.d 2", 9, true},
        {"2 >= 3", "push.d 2", "push.d 3", 10, false},
        {"'1' == 1", "push.s \"1\"", "push.d 1", 12, true},
        {"'1' != 1", "push.s \"1\"", "push.d 1", 13, false},
        {"'1' === 1", "push.s \"1\"", "push.d 1", 14, false},
        {"int 1 === real 1", "push.i 1", "push.d 1", 14, true},
        {"int 1 !== real 2", "push.i 1", "push.d 2", 15, true},
    };
    for (const auto& c : cases) {
        const std::string type = [](const char* push) { return std::string(push).substr(5, 1); }(c.left);
        const std::string rtype = std::string(c.right).substr(5, 1);
        const std::string listing = std::string(c.left) + "\n" + c.right + "\nset." + rtype + "." + type + " " +
                                    std::to_string(c.kind) + "\nconv.b.v\nret.v";
        EXPECT_EQ(Run(listing), c.want ? "bool 1" : "bool 0") << c.what;
        EXPECT_EQ(Error(), "") << c.what;
        TearDown();
        SetUp();
    }
}

// `name in object` (comparison 11) asks the object and its prototypes; a right-hand side that is
// no object throws the TypeError, which the catch (at 96) hands back.
TEST_F(VMModelTest, InOperatorTable) {
    const char* object = "push.d 1\nconv.d.v\npush.s \"a\"\nconv.s.v\ncall.i @@NewObject@@ 2\npop.v.v global.o\n";
    const std::vector<RunCase> cases = {
        {"an own member", std::string(object) + "push.s \"a\"\npush.v global.o\nset.v.s 11\nconv.b.v\nret.v", "bool 1"},
        {"a member of the prototype",
         std::string(object) + "push.s \"toString\"\npush.v global.o\nset.v.s 11\nconv.b.v\nret.v", "bool 1"},
        {"a name nobody has", std::string(object) + "push.s \"b\"\npush.v global.o\nset.v.s 11\nconv.b.v\nret.v",
         "bool 0"},
        {"an element index, by its text",
         "push.d 7\nconv.d.v\ncall.i @@NewArray@@ 1\npop.v.v global.a\npush.d 0\npush.v global.a\nset.v.d 11\n"
         "conv.b.v\nret.v",
         "bool 1"},
        {"a right-hand side that is no object",
         vmtest::CatchingTheMessage("push.s \"a\"\npush.d 1\nset.d.s 11\nconv.b.v\npopz.v\ncall.i @@try_unhook@@ 0\n"
                                    "popz.v\npush.i 1\nconv.i.v\nret.v"),
         "string right-hand side of in operator must be an object"},
    };
    RunTable(cases);
}

TEST_F(VMModelTest, MemberAndScopeTable) {
    const std::vector<RunCase> cases = {
        {"member write and read by name",
         "call.i @@NewObject@@ 0\npop.v.v local.o\npush.d 5\npush.v local.o\npop.v.d -9.field\n"
         "push.v local.o\npush.v -9.field\nret.v",
         "real 5"},
        {"a missing member reads undefined", "call.i @@NewObject@@ 0\npush.v -9.field\nret.v", "undefined"},
        {"member write and read by key",
         "call.i @@NewObject@@ 0\npop.v.v local.o\npush.s \"v\"\npush.s \"k\"\nconv.s.v\npush.v local.o\n"
         "pop.v.s -10.x\npush.s \"k\"\nconv.s.v\npush.v local.o\npush.v -10.x\nret.v",
         "string v"},
        {"member write and read by key through the forms without operands",
         "call.i @@NewObject@@ 0\npop.v.v local.o\npush.s \"v\"\nconv.s.v\npush.s \"k\"\nconv.s.v\npush.v local.o\n"
         "popv.v.v -10\npush.s \"k\"\nconv.s.v\npush.v local.o\npushv.v -10\nret.v",
         "string v"},
        {"an unset cell through the form without an operand", "pushv.v -14\nret.v", "unset"},
        {"array elements by key",
         "call.i @@NewArray@@ 0\npop.v.v local.a\npush.d 7\npush.d 0\nconv.d.v\npush.v local.a\npop.v.d -10.x\n"
         "push.d 8\npush.d 1\nconv.d.v\npush.v local.a\npop.v.d -10.x\n"
         "push.d 1\nconv.d.v\npush.v local.a\npush.v -10.x\nret.v",
         "real 8"},
        {"an array store grows the length",
         "call.i @@NewArray@@ 0\npop.v.v local.a\npush.d 9\npush.d 3\nconv.d.v\npush.v local.a\npop.v.d -10.x\n"
         "push.s \"length\"\nconv.s.v\npush.v local.a\npush.v -10.x\nret.v",
         "real 4"},
        {"an array read outside the length",
         "call.i @@NewArray@@ 0\npop.v.v local.a\npush.d 3\nconv.d.v\npush.v local.a\npush.v -10.x\nret.v",
         "undefined"},
        {"arguments beyond the links", "push.v -13.256\nret.v", "undefined"},
        {"arguments without an Arguments object", "push.v -13.0\nret.v", "undefined"},
        {"the interpreter's scope chain", "push.d 4\npop.v.d local.n\npush.v -12.n\nret.v", "real 4"},
    };
    RunTable(cases);
}

// Delete leaves its answer as the top cell; declare leaves nothing.
TEST_F(VMModelTest, DeleteAndDeclareTable) {
    const char* object = "call.i @@NewObject@@ 0\npop.v.v local.o\npush.d 5\npush.v local.o\npop.v.d -9.field\n";
    const char* kTwoLocals = "push.d 1\npop.v.d local.a\npush.d 2\npop.v.d local.b\n";
    const std::vector<RunCase> cases = {
        {"a member by name", std::string(object) + "push.v local.o\npop.v.8 -9.field\nret.v", "bool 1", ""},
        {"a deleted member reads undefined",
         std::string(object) + "push.v local.o\npop.v.8 -9.field\npopz.v\npush.v local.o\npush.v -9.field\nret.v",
         "undefined", ""},
        {"a member by key",
         std::string(object) + "push.s \"field\"\nconv.s.v\npush.v local.o\npop.v.8 -10.x\npopz.v\n"
                               "push.v local.o\npush.v -9.field\nret.v",
         "undefined", ""},
        {"an array element by key",
         "call.i @@NewArray@@ 0\npop.v.v local.a\npush.d 7\npush.d 0\nconv.d.v\npush.v local.a\npop.v.d -10.x\n"
         "push.d 0\nconv.d.v\npush.v local.a\npop.v.8 -10.x\npopz.v\n"
         "push.d 0\nconv.d.v\npush.v local.a\npush.v -10.x\nret.v",
         "undefined", ""},
        {"a member of a number", "push.d 3\nconv.d.v\npop.v.8 -9.field\nret.v", "real 0", ""},
        {"the model's scope chain, holding nothing", "pop.v.8 -11.field\nret.v", "bool 1", ""},
        // The chain's names and the locals' are named apart, so the chain names ids: two locals
        // make slots 0 and 1 (100001) of the locals object.
        {"the interpreter's chain, holding nothing", "pop.v.8 -12.100002\nret.v", "bool 1", ""},
        {"a declared variable reads undefined", std::string(kTwoLocals) + "pop.v.9 -12.100001\npush.v -12.100001\nret.v",
         "undefined", ""},
        {"a declared variable cannot be deleted",
         std::string(kTwoLocals) + "pop.v.9 -12.100001\npop.v.8 -12.100001\nret.v", "bool 0", ""},
        {"a slot of the chain holding a plain number stays",
         std::string(kTwoLocals) + "pop.v.8 -12.100001\npopz.v\npush.v -12.100001\nret.v", "real 2", ""},
        {"a configurable slot of the chain goes",
         std::string(object) + "push.v local.o\npush.v -9.field\npop.v.v local.b\npop.v.8 -12.100001\npopz.v\n"
                               "push.v -12.100001\nret.v",
         "undefined", ""},
        {"slot 0 keeps the Arguments object", std::string(kTwoLocals) + "pop.v.9 -12.100000\npush.l.v a\nret.v",
         "real 1", ""},
        {"a local holding undefined", std::string(kTwoLocals) + "pop.v.9 -12.100001\npop.v.8 local.b\nret.v", "bool 1",
         ""},
        {"a local holding a number", std::string(kTwoLocals) + "pop.v.8 local.b\nret.v", "bool 0", ""},
        {"an argument without an Arguments object", "pop.v.8 -13.0\nret.v", "undefined",
         "Unable to find any instance for argument scope '0 / 0'"},
    };
    RunTable(cases);
}

// A delete of a member of an unset value throws a ReferenceError, whose message the catch hands back.
TEST_F(VMModelTest, ADeleteOfAMemberOfAnUnsetValueThrows) {
    const std::string listing = vmtest::CatchingTheMessage(
        "push.v -14.x\npop.v.8 -9.field\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\npush.i 1\nconv.i.v\nret.v");
    EXPECT_EQ(Run(listing), "string Cannot find variable to delete");
    EXPECT_EQ(Error(), "");
}

// Arguments cannot be deleted; the answer is false and the argument stays.
TEST_F(VMModelTest, ArgumentsStayWhenDeleted) {
    const std::string main =
        "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v global.f\n"
        "push.i 8\nconv.i.v\npush.i 1\nconv.i.v\npush.v global.f\ncall.v 1\nret.v";
    const char* script = "pop.v.8 -13.0\npop.v.v global.answer\npush.v -13.0\nret.v";
    EXPECT_EQ(RunGame({{"main", main}, {"scr_arg", script}}), "real 8");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Describe(*GlobalVariableObject->GetSlot(1)), "bool 0");
}

// Scopes that need no cells beneath the access may come from the stack; member scopes may not.
TEST_F(VMModelTest, ScopesFromTheStackTable) {
    const std::vector<RunCase> cases = {
        {"the interpreter's chain", "push.d 4\npop.v.d local.n\npush.i -12\npush.v stack.100000\nret.v", "real 4", ""},
        {"an assignment through the interpreter's chain",
         "push.d 4\npop.v.d local.n\npush.d 6\npush.i -12\npop.v.d stack.100000\npush.l.v n\nret.v", "real 6", ""},
        {"a declare through the interpreter's chain",
         "push.d 1\npop.v.d local.a\npush.d 2\npop.v.d local.b\npush.i -12\npop.v.9 stack.100001\npush.l.v b\nret.v",
         "undefined", ""},
        {"a delete through the model's chain", "push.i -11\npop.v.8 stack.field\nret.v", "bool 1", ""},
        {"an argument beyond the links", "push.i -13\npush.v stack.256\nret.v", "undefined", ""},
        {"a member scope", "call.i @@NewObject@@ 0\npush.i -9\npush.v stack.field\nret.v", "undefined",
         "Member scope -9 must be named by the instruction"},
        {"a delete of an instance variable", "push.i -1\npop.v.8 stack.field\nret.v", "undefined",
         "Variable references invalid object (-1)"},
    };
    RunTable(cases);
}

// Member stores hold one reference of their own: an overwritten string is released.
TEST_F(VMModelTest, MemberStoresKeepReferenceCounts) {
    const char* listing =
        "call.i @@NewObject@@ 0\npop.v.v global.o\n"
        "push.s \"first\"\npush.s \"k\"\nconv.s.v\npush.v global.o\npop.v.s -10.x\n"
        "push.s \"second\"\npush.s \"k\"\nconv.s.v\npush.v global.o\npop.v.s -10.x\n"
        "push.s \"k\"\nconv.s.v\npush.v global.o\npush.v -10.x\npopz.v\n"
        "push.v global.o\nret.v";
    EXPECT_EQ(Run(listing), "kind 6");
    EXPECT_EQ(Error(), "");
    QxObjectBase* object = JS_ObjectOf(*GlobalVariableObject->GetSlot(0));
    ASSERT_NE(object, nullptr);
    const ScriptValue* stored = JS_OwnNamed(object, "k");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored->GetText()), "second");
    EXPECT_EQ(stored->str->refCount, 1);
}

// Without the model the same words end their frame.
TEST_F(VMModelTest, ModelWordsNeedTheModel) {
    ASSERT_TRUE(Load(Game({{"main", "push.d 5\npush.d 0\n.word 0x0B000100\nret.v"}})));
    EXPECT_EQ(RunMain(), "undefined");
    EXPECT_NE(Error().find("needs the script object model"), std::string::npos) << Error();
}

// Script exceptions from bytecode. A try hook's arguments are pushed finally first, then catch
// (argument 0), as byte offsets into the unit; the handler starts with the exception value as
// the only cell. Offsets: push.i and call take 8 bytes, everything else here 4.
TEST_F(VMModelTest, TryHooksResumeAtTheirHandlers) {
    // Throws 7 from beneath a string cell and a call record. The scripts are functions, which
    // preparing the game does not run.
    const qxwriter::AssemblyUnit thrower = vmtest::FunctionScript(
        "scr_throw", "push.s \"held\"\npush.i 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v\npopz.s\npush.i 4\nconv.i.v\nret.v");
    // Only a finally, which records that it ran and passes the exception on.
    const qxwriter::AssemblyUnit finallyOnly = vmtest::FunctionBlock(
        "scr_finally",
        vmtest::WithCatchAt(std::string(vmtest::kFunctionTopLevel) + "push.i %C%\nconv.i.v\npush.i -1\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
                            "push.i 9\nconv.i.v\ncall.i @@throw@@ 1\npopz.v\npush.i 4\nconv.i.v\nret.v\n",
                            "call.i vmtest_visit 0\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\ncall.i @@finish_finally@@ 0\n"
                            "popz.v\npush.i 5\nconv.i.v\nret.v"));
    // Calls `callee` inside a try whose catch (at 92) hands back the exception value.
    auto tryCalling = [](const char* callee) {
        return std::string("push.i -1\nconv.i.v\npush.i 92\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n") +
               "push.i 2\nconv.i.v\ncall.i " + callee +
               " 0\npopz.v\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\npush.i 1\nconv.i.v\nret.v\n"
               "call.i @@try_unhook@@ 0\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\nret.v";
    };
    const struct {
        const char* what;
        std::string main;
        const char* want;
        size_t finallyRuns;
        const char* error;
    } cases[] = {
        {"a throw across a call lands in the caller's catch", tryCalling("scr_throw"), "real 7", 0, ""},
        {"a finally-only hook runs, then the exception goes on to the catch", tryCalling("scr_finally"), "real 9", 1,
         ""},
        {"a finally-only hook with no hook beyond ends the game", "call.i scr_finally 0\nret.v", "real 5", 1,
         "Unable to find a handler for exception 9"},
        {"a try without a throw", tryCalling("scr_none"), "real 1", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunGame({{"main", c.main}, thrower, finallyOnly, vmtest::FunctionScript("scr_none", "push.i 0\nconv.i.v\nret.v")}),
                  c.want)
            << c.what;
        EXPECT_EQ(Error(), c.error) << c.what;
        EXPECT_EQ(Record().visits.size(), c.finallyRuns) << c.what;
        TearDown();
        SetUp();
    }
}

// Bytecode that puts other offsets or other cells before a handler than its verified try hook
// did is stopped with an error when the exception comes, never resumed on cells the handler does
// not expect.
TEST_F(VMModelTest, HandlersResumeOnlyOnTheCellsTheirHookLeft) {
    using vmtest::WithCatchAt;
    const std::string hook = "push.i -1\nconv.i.v\npush.i %C%\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n";
    const std::string throwSeven = "push.i 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v\npush.i 1\nconv.i.v\nret.v\n";
    const char* const unfit = "does not fit the cells on the stack";
    RunTable({
        {"a catch offset that another path pushed",
         vmtest::CatchOffsetFromAnotherPath(),
         "undefined", unfit},
        {"a throw after the hook's with-loop ended",
         WithCatchAt("push.i -1\npushenv end\nbody: " + hook + "end: popenv body\n" + throwSeven,
                     "popz.v\n.word 0xBBF00000\npush.i 2\nconv.i.v\nret.v"),
         "undefined", unfit},
        {"the same hook inside its with-loop",
         WithCatchAt("push.i -1\npushenv end\nbody: " + hook + throwSeven.substr(0, throwSeven.find("push.i 1")) +
                         "end: popenv body\npush.i 1\nconv.i.v\nret.v\n",
                     "popz.v\n.word 0xBBF00000\npush.i 2\nconv.i.v\nret.v"),
         "real 2"},
    });
}

TEST_F(VMModelTest, TryHookOffsetsMustBeConstants) {
    EXPECT_EQ(Run("push.i -1\nconv.i.v\npush.g.v x\ncall.i @@try_hook@@ 2\npopz.v\npush.i 1\nconv.i.v\nret.v"),
              "undefined");
    EXPECT_NE(Error().find("a try hook's offsets are not integer constants"), std::string::npos) << Error();
}

}  // namespace

namespace {

void ThrowsTypeError(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    JS_ThrowTypeError("refused by the builtin");
}

// Calls `global.f` through callv inside a try whose catch hands back the error's message.
std::string CallvInTry() {
    return vmtest::CatchingTheMessage(
        "push.i 1\nconv.i.v\npush.v global.f\ncall.v 0\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\npush.i 1\nconv.i.v\nret.v");
}

}  // namespace

// Native TypeErrors from a call through a function value land in the script's catch with the
// error object: a value that is no object, an object that is no function, and a builtin that throws.
TEST_F(VMModelTest, NativeTypeErrorsFromCallvAreCaughtByScript) {
    const struct {
        const char* what;
        std::function<ScriptValue()> callee;
        const char* want;
    } cases[] = {
        {"a number", [] { return ScriptValue::FromReal(5); }, "string Invalid callv target #2"},
        {"a plain object", [] { return JS_ObjectValue(JS_NewBareObject()); }, "string Invalid callv target #1"},
        {"a throwing builtin", [] { return JS_ObjectValue(JS_MakeBuiltinFunction(ThrowsTypeError, 0, false)); },
         "string refused by the builtin"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadWith(Game({{"main", CallvInTry()}}), StartModel)) << c.what;
        JS_InitBuiltinObjects();
        *GlobalVariableObject->GetSlot(0) = c.callee();
        EXPECT_EQ(RunMain(), c.want) << c.what;
        EXPECT_EQ(Error(), "") << c.what;
        TearDown();
        SetUp();
    }
}

// A script that reaches itself again through the model nests the interpreter on the native
// stack: the guard ends it as a stack overflow, not a crash.
TEST_F(VMModelTest, ScriptRecursionThroughTheModelEndsAsStackOverflow) {
    const char* makeFunction = "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\n";
    const struct {
        const char* what;
        std::string main;
        const char* script;
    } cases[] = {
        {"a function calling itself through callv",
         std::string(makeFunction) + "pop.v.v global.f\npush.i 1\nconv.i.v\npush.v global.f\ncall.v 0\nret.v",
         "push.i 1\nconv.i.v\npush.v global.f\ncall.v 0\nret.v"},
        {"valueOf negating its own object",
         std::string("call.i @@NewObject@@ 0\npop.v.v global.o\n") + makeFunction +
             "push.v global.o\npop.v.v -9.valueOf\npush.v global.o\n.word 0x11050100\nret.v",
         "push.v global.o\n.word 0x11050100\nret.v"},
        {"toString concatenating its own object",
         std::string("call.i @@NewObject@@ 0\npop.v.v global.o\n") + makeFunction +
             "push.v global.o\npop.v.v -9.toString\npush.s \"\"\npush.v global.o\n.word 0x0C650100\nret.v",
         "push.s \"\"\npush.v global.o\n.word 0x0C650100\nret.v"},
        // An object literal whose member p has a getter (no setter) that reads p of this.
        {"a getter reading its own property",
         std::string(makeFunction) + "push.i 0\nconv.i.v\ncall.i @@NewProperty@@ 2\npush.s \"p\"\nconv.s.v\n"
                                     "call.i @@NewObject@@ 2\npush.v -9.p\nret.v",
         "call.i @@This@@ 0\npush.v -9.p\nret.v"},
    };
    for (const auto& c : cases) {
        qxtest::ConsoleCapture console;
        RunGame({{"main", c.main}, {"scr_self", c.script}});
        EXPECT_NE(console.Text().find("Stack overflow in"), std::string::npos) << c.what << ": " << Error();
        TearDown();
        SetUp();
    }
}

// callv hands the arguments to the function and leaves one result where the deepest argument was.
TEST_F(VMModelTest, CallvCallsScriptFunctions) {
    const std::string main =
        "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v global.f\n"
        "push.i 7\nconv.i.v\npush.i 8\nconv.i.v\npush.i 1\nconv.i.v\npush.v global.f\ncall.v 2\nret.v";
    EXPECT_EQ(RunGame({{"main", main}, {"scr_arg", "push.v -13.0\nret.v"}}), "real 8");
    EXPECT_EQ(Error(), "");
}

// -13 with one link reads and writes an argument of the enclosing function: the inner function
// is made inside the outer one, so its activation links to the outer's locals.
TEST_F(VMModelTest, ArgumentScopeReachesTheEnclosingFunction) {
    const std::string main =
        "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v global.outer\n"
        "push.i 8\nconv.i.v\npush.i 1\nconv.i.v\npush.v global.outer\ncall.v 1\nret.v";
    const std::string callInner =
        "push.i 100001\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v global.inner\n"
        "push.i 1\nconv.i.v\npush.v global.inner\ncall.v 0\n";
    const struct {
        const char* what;
        std::string outer;
        const char* inner;
        const char* want;
    } cases[] = {
        {"a read", callInner + "ret.v", "push.v -13.256\nret.v", "real 8"},
        {"a write the outer reads back", callInner + "popz.v\npush.v -13.0\nret.v",
         "push.d 9\npop.v.d -13.256\npush.i 0\nconv.i.v\nret.v", "real 9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunGame({{"main", main}, {"scr_outer", c.outer}, {"scr_inner", c.inner}}), c.want) << c.what;
        EXPECT_EQ(Error(), "") << c.what;
        TearDown();
        SetUp();
    }
}

// new, instanceof and the Arguments object from bytecode. Script 0 is a constructor that sets
// `made` on this and returns another object; script 1 hands back its Arguments object's length.
// "prototype" is the game's first instance name, so it names slot 0, the prototype slot, as the
// compiler arranges it.
TEST_F(VMModelTest, ConstructionInstanceofAndArgumentsFromBytecode) {
    const char* constructor = "push.d 5\ncall.i @@This@@ 0\npop.v.d -9.made\ncall.i @@NewObject@@ 0\nret.v";
    const char* argumentsLength = "push.l.v arguments\npush.v -9.length\nret.v";
    const std::string made = "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v global.f\n"
                             "push.v global.f\ncall.i @@new@@ 1\npop.v.v global.o\n";
    const std::vector<RunCase> cases = {
        {"new yields the object this was, not what the code returned",
         made + "push.v global.o\npush.v -9.made\nret.v", "real 5"},
        {"new yields an object", made + "push.v global.o\ncall.i @@typeof@@ 1\nret.v", "string object"},
        {"the constructed object is an instance",
         made + "push.v global.o\npush.v global.f\ncall.i @@instanceof@@ 2\nret.v", "bool 1"},
        {"another object is not",
         made + "call.i @@NewObject@@ 0\npush.v global.f\ncall.i @@instanceof@@ 2\nret.v", "bool 0"},
        // f and o are made and 3 written to f's prototype slot inside the try.
        {"a prototype slot holding a number (HasInstance 2)",
         vmtest::CatchingTheMessage(made + "push.d 3\npush.v global.f\npop.v.d -9.prototype\n"
                                           "push.v global.o\npush.v global.f\ncall.i @@instanceof@@ 2\npopz.v\n"
                                           "call.i @@try_unhook@@ 0\npopz.v\npush.i 1\nconv.i.v\nret.v"),
         "string Left-hand side of instanceof is not an object"},
        {"the Arguments object's length is the count passed",
         "push.i 100001\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v global.g\n"
         "push.i 7\nconv.i.v\npush.i 8\nconv.i.v\npush.i 1\nconv.i.v\npush.v global.g\ncall.v 2\nret.v",
         "real 2"},
    };
    for (const RunCase& c : cases) {
        EXPECT_EQ(RunGame({{"main", c.listing}, {"scr_construct", constructor}, {"scr_length", argumentsLength}}),
                  c.result)
            << c.what;
        ExpectError(Error(), c.error, c.what);
        TearDown();
        SetUp();
    }
}

// A pointer has no object form: a member read through it is the TypeError, which the catch
// hands back, and a member write assigns nothing.
TEST_F(VMModelTest, APointerIsNoObjectForMemberAccess) {
    int32_t pointee = 0;
    const struct {
        const char* what;
        std::string listing;
        const char* want;
    } cases[] = {
        {"a read by name",
         vmtest::CatchingTheMessage(
             "push.v global.p\npush.v -9.field\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\npush.i 1\nconv.i.v\nret.v"),
         "string unable to convert to object"},
        {"a read by key",
         vmtest::CatchingTheMessage("push.s \"k\"\nconv.s.v\npush.v global.p\npush.v -10.x\npopz.v\n"
                                    "call.i @@try_unhook@@ 0\npopz.v\npush.i 1\nconv.i.v\nret.v"),
         "string unable to convert to object"},
        {"a write", "push.d 5\npush.v global.p\npop.v.d -9.field\npush.i 1\nconv.i.v\nret.v", "real 1"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadWith(Game({{"main", c.listing}}), StartModel)) << c.what;
        JS_InitBuiltinObjects();
        *GlobalVariableObject->GetSlot(0) = ScriptValue::FromPointer(&pointee);
        EXPECT_EQ(RunMain(), c.want) << c.what;
        EXPECT_EQ(Error(), "") << c.what;
        EXPECT_EQ(pointee, 0) << c.what;
        TearDown();
        SetUp();
    }
}

namespace {

bool GetSeven(CInstance*, int32_t, ScriptValue* out) {
    *out = ScriptValue::FromReal(7);
    return true;
}

}  // namespace

// Under the model a new instance carries its builtin variables as accessor pairs; the global
// ones stay on the global object.
TEST(InstanceAccessorsTest, NewInstancesGetPairsForTheirBuiltinVariables) {
    Variable_BuiltIn_Free();
    Variable_BuiltIn_Add("room_speed", GetSeven, nullptr);
    Variable_BuiltIn_Add("x", GetSeven, nullptr);
    ObjectModel_SetOn(true);
    auto* instance = new CInstance(0, 0, 5, -1, false);
    const ScriptValue* pair = JS_OwnNamed(instance, "x");
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(JS_IsAccessorPair(*pair));
    EXPECT_EQ(JS_OwnNamed(instance, "room_speed"), nullptr);
    delete instance;
    ObjectModel_SetOn(false);
    Variable_BuiltIn_Free();
    JS_ResetState();
    ObjectBase_ResetState();
}
