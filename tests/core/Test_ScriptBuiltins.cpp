// script_execute, script_exists, script_get_name, script_name and script_get_text through the
// call gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/Function_ActionRoutines.h"
#include "common/TestGame_Code.h"
#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "core/Script_Table.h"
#include "runner/Runner_Loop.h"

namespace {

// Runs the builtins inside a test game whose scripts log what they receive. Dialogs are switched
// off so that a reported error cannot halt the run waiting for a user.
class ScriptBuiltins : public testing::Test {
protected:
    void SetUp() override { g_Options.errorDialogs = false; }

    // Calls a builtin by name with the given arguments; the result is released by the caller.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
        // A name that is not found fails the expectation but does not stop the call, which then
        // goes ahead with id -1.
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, id)) << name;
        // The pointers refer to elements of `args`, so that vector must not grow once they are
        // collected.
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& v : args) pointers.push_back(&v);
        // The starting value of -1 tells a result the builtin set from one it left alone, as when
        // undefined is expected.
        ScriptValue result = ScriptValue::FromReal(-1);
        Code_CallBuiltin(nullptr, nullptr, result, int32_t(args.size()), id, pointers.data());
        for (ScriptValue& v : args) v.FreePayload();
        return result;
    }
    static ScriptValue Real(double d) { return ScriptValue::FromReal(d); }

    testgame::Session game_;
};

TEST_F(ScriptBuiltins, ExecutePassesAtMostFifteenArguments) {
    struct Case {
        int32_t given;
        int32_t seen;
    };
    // The cases lie above, at and below the limit, down to no arguments at all.
    for (const Case& c : {Case{19, 15}, Case{15, 15}, Case{3, 3}, Case{0, 0}}) {
        testgame::GameLog().argumentCounts.clear();
        std::vector<ScriptValue> args{Real(testgame::kScrSum)};
        // Each argument is 1, so the sum the script returns equals the number of arguments it saw:
        // 19 given must come back as 15.
        for (int32_t k = 0; k < c.given; ++k) args.push_back(Real(1));
        ScopedValue result(Call("script_execute", args));
        EXPECT_EQ(result->real, c.seen) << c.given;
        EXPECT_EQ(testgame::GameLog().argumentCounts, std::vector<int32_t>{c.seen}) << c.given;
    }
    // After the calls no script is running, so the current arguments must be empty again.
    EXPECT_EQ(Script_CurrentArguments().count, 0);
}

TEST_F(ScriptBuiltins, ExecuteGivesTheScriptSixteenSlotsAndTakesThemBack) {
    // Slot 16 comes last on purpose: its refused write leaves the error flag set for the checks
    // after the loop. Only one argument is passed, so slot 15 is writable because the slot exists,
    // not because the caller filled it.
    for (int32_t slot : {15, 16}) {
        Runtime_Error_SetCapture(true);
        Runtime_Error_ClearFlag();
        testgame::GameLog().writes.clear();
        ScopedValue result(Call("script_execute", {Real(testgame::kScrWrite), Real(slot)}));
        EXPECT_EQ(testgame::GameLog().writes, std::vector<bool>{slot < 16}) << slot;
    }
    // The refused write was captured inside the script; script_execute reports it afterwards.
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_NE(Runtime_Error_Text().find("illegal access of argument, argument is not provided to script"),
              std::string::npos);
}

// action_execute_script runs the script with copies of its five arguments, reports what the run
// left captured as a non-fatal error, and gives every copy back, whether the script ran or not.
TEST_F(ScriptBuiltins, TheExecuteScriptActionReportsTheRunsErrorAndGivesItsCopiesBack) {
    Runtime_Error_SetCapture(true);
    Runtime_Error_ClearFlag();
    ScriptValue message = ScriptValue::OfKind(VALUE_UNDEFINED);
    message.InitString("boom");
    // Keeps the shared string in view so that its reference count can be checked after each run.
    ScriptString* text = message.str;
    // The first script raises an error, while index 99 has no script, so the copies are checked on
    // both paths.
    for (double script : {double(testgame::kScrRaise), 99.0}) {
        // The script index comes first, then its five arguments: the message, the kind of error to
        // raise and three unused zeros. Putting `message` in the array adds no reference, which is
        // why a count of 1 is right while both still point to the string.
        ScriptValue args[6] = {Real(script), message, Real(testgame::kRuntimeError), Real(0), Real(0), Real(0)};
        ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
        F_ActionExecuteScript(*result, nullptr, nullptr, 6, args);
        EXPECT_EQ(text->refCount, 1) << script;
    }
    EXPECT_TRUE(Runtime_Error_Flag());
    // The text still comes from the first round; the round with the missing script did not erase
    // it.
    EXPECT_NE(Runtime_Error_Text().find("boom"), std::string::npos);
    EXPECT_FALSE(Runtime_Error_CapturedFatal());  // the fatal capture inside, reported again as non-fatal
    message.FreePayload();
}

// With errors captured, a run that raised one fails, and the captured text says in which script
// it arose; a run without one succeeds and leaves nothing captured.
TEST_F(ScriptBuiltins, APerformanceThatFailsSaysInWhichScript) {
    Runtime_Error_SetCapture(true);
    Runtime_Error_ClearFlag();
    ScriptValue message = ScriptValue::OfKind(VALUE_UNDEFINED);
    message.InitString("boom");
    ScriptValue args[2] = {message, Real(testgame::kRuntimeError)};
    // The holder gives the values, how many are arguments and how many slots there are. The
    // script's run consumes them, so unlike in the action test, `message` is not freed at the end.
    ScriptArguments holder{args, 2, 2};
    ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
    EXPECT_FALSE(Script_Perform(testgame::kScrRaise, nullptr, nullptr, 2, *result, &holder));
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_EQ(Runtime_Error_Text(), "In script scr_raise:\nboom");
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
    ScriptValue one[1] = {Real(1)};
    ScriptArguments sum{one, 1, 1};
    EXPECT_TRUE(Script_Perform(testgame::kScrSum, nullptr, nullptr, 1, *result, &sum));
    // Nothing here clears the flag after the failed run, so Script_Perform must do so itself;
    // otherwise the old error would make this run look failed as well.
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(ScriptBuiltins, ExecuteOfAMissingScriptReportsAndGivesUndefined) {
    // Capturing is off in this test, so the report goes to standard output, where it can be
    // checked.
    testing::internal::CaptureStdout();
    ScopedValue result(Call("script_execute", {Real(99), Real(1)}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result->Kind(), VALUE_UNDEFINED);
    EXPECT_NE(out.find("ERROR!!! :: "), std::string::npos);
    EXPECT_NE(out.find("\n\n\nTrying to execute non-existing script.\n"), std::string::npos);
    EXPECT_EQ(out.find("FATAL"), std::string::npos);
    // The error is not fatal, so no room change may have been requested either.
    EXPECT_EQ(New_Room, NEW_ROOM_NONE);
}

TEST_F(ScriptBuiltins, ExecuteWithoutTheScriptIndexIsRefused) {
    Runtime_Error_SetCapture(true);
    // With an empty list `pointers.data()` may be null, so the count has to be checked before the
    // script index is read.
    ScopedValue result(Call("script_execute", {}));
    EXPECT_EQ(result->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Runtime_Error_Text(), "script_execute argument 1 incorrect type (5) expecting a Number (QxGI32)");
    // The empty log proves that no script ran.
    EXPECT_TRUE(testgame::GameLog().argumentCounts.empty());
}

TEST_F(ScriptBuiltins, NamesExistenceAndTexts) {
    Code_SetLinkInfo(nullptr);  // bytecode
    // The middle record is an empty slot: it takes up index 1 without existing, so the third
    // script keeps index 2. The third has no text, which reads as an empty string rather than
    // null.
    const ScriptRecord records[] = {
        {true, "scr_first", -1, "return 1;"},
        {},
        {true, "scr_third", -1, nullptr},
    };
    Script_LoadRecords(records);
    struct Case {
        double index;
        double exists;
        const char* name;
        const char* text;
    };
    // A missing script gives the name "<undefined>" as an ordinary string, and an empty text.
    // Indices 3 and -1 lie just outside the table.
    const Case cases[] = {
        {0, 1, "scr_first", "return 1;"},
        {1, 0, "<undefined>", ""},
        {2, 1, "scr_third", ""},
        {3, 0, "<undefined>", ""},
        {-1, 0, "<undefined>", ""},
        {0.9, 1, "scr_first", "return 1;"},  // indices truncate
    };
    for (const Case& c : cases) {
        ScopedValue exists(Call("script_exists", {Real(c.index)}));
        ScopedValue name(Call("script_get_name", {Real(c.index)}));
        // script_name must answer exactly as script_get_name does.
        ScopedValue alias(Call("script_name", {Real(c.index)}));
        ScopedValue text(Call("script_get_text", {Real(c.index)}));
        EXPECT_EQ(exists->real, c.exists) << c.index;
        EXPECT_STREQ(name->GetText(), c.name) << c.index;
        EXPECT_STREQ(alias->GetText(), c.name) << c.index;
        EXPECT_STREQ(text->GetText(), c.text) << c.index;
    }
}

}  // namespace
