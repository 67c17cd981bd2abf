/*
 * Tests the global table of builtins, the search that turns a function name into an id, and the
 * gate through which a builtin is called by its index. Code_Function_Add returns the new count, so
 * an entry's index is that value minus one, and the tests rely on the order in which they add. The
 * gate copies the arguments, clears the result, sets g_pCurrentBuiltin for the routine and puts
 * the former value back afterwards. Routines have no context parameter, so the probes hand what
 * they saw to the tests through globals. Table, lookup lists and error state are shared by the
 * whole process and are emptied around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/TestGame_Code.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Function_Lookup.h"

namespace {

// Two routines that do nothing; the tests tell them apart by address to see which one an entry
// holds.
void Noop(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}
void Other(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}

class Builtins : public ::testing::Test {
protected:
    void SetUp() override {
        // Entries left in the table would shift the indices that the tests expect to start at 0.
        Code_Function_Free();
        FunctionLookup_Reset();
        Runtime_Error_Reset();
        Runtime_Error_SetCapture(true);
    }
    void TearDown() override {
        Code_Function_Free();
        // The lookup test points this at the test game's link info; clearing it keeps later tests
        // from searching as compiled code.
        Code_SetLinkInfo(nullptr);
        FunctionLookup_Reset();
        Runtime_Error_Reset();
    }
};

TEST_F(Builtins, TableGrowsBy500AndKeepsIndices) {
    for (int32_t k = 0; k < 500; ++k) {
        const std::string name = "fn_" + std::to_string(k);
        // The argument count cycles through -1, 0 and 1 and the flag alternates between 0 and 1,
        // so neighbouring entries differ and a mixed-up index shows.
        EXPECT_EQ(Code_Function_Add(name.c_str(), Noop, k % 3 - 1, uint8_t(k & 1)), k + 1);
    }
    EXPECT_EQ(Code_Function_Table().capacity, 500);
    // The first 500 entries fill the table exactly; this one makes it grow.
    EXPECT_EQ(Code_Function_Add("fn_500", Other, 2, 1), 501);
    EXPECT_EQ(Code_Function_Table().capacity, 1000);
    EXPECT_EQ(Code_Function_Table().entries[700].name[0], '\0');  // the new part is zero-filled

    // First, middle and last entry of the old part, then the first of the new one, to show that
    // growing kept the earlier entries.
    for (int32_t k : {0, 250, 499, 500}) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // 99 and 9 are values no entry has, so an output left unwritten fails the checks below.
        int32_t argCount = 99;
        uint8_t flag = 9;
        Code_Function_GetInfo(k, name, routine, argCount, flag);
        EXPECT_EQ(std::string(name), "fn_" + std::to_string(k));
        EXPECT_EQ(routine, k == 500 ? Other : Noop);
        EXPECT_EQ(argCount, k == 500 ? 2 : k % 3 - 1);
        EXPECT_EQ(flag, k == 500 ? 1 : k & 1);
        EXPECT_EQ(Code_Function_Table().entries[k].reserved, -1);
        int32_t id = -5;
        EXPECT_TRUE(Code_Function_Find(name, id));
        EXPECT_EQ(id, k);
    }

    Code_Function_Free();
    EXPECT_EQ(Code_Function_Table().count, 0);
    EXPECT_EQ(Code_Function_Table().capacity, 0);
    EXPECT_EQ(Code_Function_Table().entries, nullptr);
}

// With one entry, 1 is the first index past the end and 1000 lies beyond the allocated 500. The
// outputs start with marked values that have to survive.
TEST_F(Builtins, GetInfoOutsideTheTableLeavesOutputsAlone) {
    Code_Function_Add("only", Noop, 1, 0);
    for (int32_t index : {-1, 1, 1000}) {
        const char* name = "untouched";
        BuiltinRoutine routine = Other;
        int32_t argCount = 42;
        uint8_t flag = 7;
        Code_Function_GetInfo(index, name, routine, argCount, flag);
        EXPECT_STREQ(name, "untouched");
        EXPECT_EQ(routine, Other);
        EXPECT_EQ(argCount, 42);
        EXPECT_EQ(flag, 7);
    }
}

TEST_F(Builtins, NamesOf64BytesOrMoreAreRefused) {
    // 63 characters and the closing zero take 64 bytes, the longest name accepted.
    const std::string longest(63, 'a');
    const std::string tooLong(64, 'b');
    EXPECT_EQ(Code_Function_Add(longest.c_str(), Noop, 0, 0), 1);
    // The returned count stays at 1, which shows that nothing was added.
    EXPECT_EQ(Code_Function_Add(tooLong.c_str(), Noop, 0, 0), 1);
    int32_t id;
    EXPECT_TRUE(Code_Function_Find(longest.c_str(), id));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(Code_Function_Find(tooLong.c_str(), id));
}

// Ids tell where a name was found: a builtin gives its table index, a script 100000 plus its slot,
// an extension function an id from 500000 up.
TEST_F(Builtins, LookupOrderScriptsExtensionsThenBuiltins) {
    Code_Function_Add("string_length", Noop, 1, 0);     // 0
    Code_Function_Add("draw_text", Noop, 3, 0);         // 1
    Code_Function_Add("script_execute", Noop, -1, 0);   // 2
    Code_Function_Add("draw_text", Other, 3, 0);        // 3: a duplicate is never found by name
    Code_Function_Add("ext_or_script", Noop, 0, 0);     // 4
    // The empty name still takes slot 1, so "string_length" sits in slot 2 and gets 100002.
    // "scr_a" is in slots 0 and 4; the search from the end finds 4, hence 100004.
    FunctionLookup_SetScripts({"scr_a", "", "string_length", "ext_or_script", "scr_a"});
    FunctionLookup_SetExtensions({{"ext_one", 0}, {"draw_text", 1}, {"ext_or_script", 2}});

    struct Case {
        const char* name;
        bool compiled;
        bool found;
        // -1 when the name is not found.
        int32_t id;
    };
    const Case cases[] = {
        {"string_length", true, true, 100002},    // a script shadows the builtin
        {"draw_text", true, true, 500001},        // so does an extension function
        {"ext_or_script", true, true, 100003},    // scripts come before extensions
        {"scr_a", true, true, 100004},            // scripts are searched from the last slot
        {"ext_one", true, true, 500000},
        {"script_execute", true, true, 2},        // compiled code calls the builtin
        {"script_execute", false, true, 499999},  // bytecode always gets the special id
        {"String_Length", true, false, -1},       // case-sensitive
        {"string_lengt", true, false, -1},
        {"", true, false, -1},
        {nullptr, true, false, -1},
    };
    for (const Case& c : cases) {
        // Link info being set is what makes the search act for compiled code; null stands for
        // bytecode. Among these rows the difference shows in script_execute, which gives its table
        // index 2 or the special id 499999.
        Code_SetLinkInfo(c.compiled ? &testgame::LinkInfo() : nullptr);
        // A value no row expects, so the rows that find nothing also prove that -1 is written on
        // failure.
        int32_t id = 12345;
        EXPECT_EQ(Code_Function_Find(c.name, id), c.found) << (c.name ? c.name : "(null)");
        // Streaming a null char pointer is not allowed, so the row with a null name needs a
        // replacement text.
        EXPECT_EQ(id, c.id) << (c.name ? c.name : "(null)");
    }

    // Without the shadowing names the first builtin of a name is found.
    FunctionLookup_Reset();
    int32_t id;
    // A failed search has to stop the test here, before the id is compared.
    ASSERT_TRUE(Code_Function_Find("draw_text", id));
    EXPECT_EQ(id, 1);
}

TEST_F(Builtins, ReplaceChangesOnlyTheFirstEntryOfTheName) {
    Code_Function_Add("ds_grid_get", Noop, 3, 0);
    Code_Function_Add("ds_grid_get", Noop, 3, 0);
    Code_Function_Replace("ds_grid_get", Other);
    // An unknown name changes nothing and adds no entry; the count below stays at 2.
    Code_Function_Replace("missing", Other);
    EXPECT_EQ(Code_Function_Table().entries[0].routine, Other);
    EXPECT_EQ(Code_Function_Table().entries[1].routine, Noop);
    EXPECT_EQ(Code_Function_Table().count, 2);
}

// What the probe builtin saw of its call.
struct GateProbe {
    // Kept for comparing addresses and alignment. The array belongs to the gate's call and must
    // not be read through this pointer once the call is over.
    const ScriptValue* args = nullptr;
    // -1 until the probe has run, so a call that never reached it is noticed.
    int32_t argc = -1;
    // 0 is the kind of a real, not of undefined, so the check for undefined cannot pass on this
    // default.
    uint32_t resultKind = 0;
    uint32_t resultFlags = 0;
    const BuiltinFunction* current = nullptr;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // Taken while the call is running, as a reference held only during the call would not show
    // afterwards.
    int32_t stringRefs = 0;
};
GateProbe g_probe;

// Needs three arguments with a string in the middle. It records the result's kind and flags before
// writing to it, since they show the state in which the gate handed it over.
void Probe(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    g_probe.args = args;
    g_probe.argc = argc;
    g_probe.resultKind = result.kind;
    g_probe.resultFlags = result.flags;
    g_probe.current = g_pCurrentBuiltin;
    g_probe.self = self;
    g_probe.other = other;
    g_probe.stringRefs = args[1].str->refCount;
    result = ScriptValue::FromReal(Arg_GetReal(args, 0) + Arg_GetReal(args, 2));
}

TEST_F(Builtins, GateCopiesArgumentsBitForBitAndResetsTheResult) {
    // Moves the probe to index 1, so a gate that ignored the index would call the wrong routine.
    Code_Function_Add("first", Noop, 0, 0);
    Code_Function_Add("probe", Probe, 3, 0);

    ScriptValue a = ScriptValue::FromReal(1.5);
    ScriptValue text;
    text.InitString("kept");
    text.flags = VALUE_FLAG_WRITABLE;
    // An int32 beside the real 1.5: the probe reads both as reals, and 1.5 + 4 gives the 5.5
    // expected below.
    ScriptValue c = ScriptValue::FromInt32(4);
    ScriptValue* args[] = {&a, &text, &c};

    ScriptValue held;
    held.InitString("old result");
    ScriptValue result;
    result.Assign(held);  // the result shares the string: two references
    ASSERT_EQ(held.str->refCount, 2);
    // A flag that has to be gone when the probe looks, which shows that the gate resets the flags
    // along with the kind.
    result.flags = VALUE_FLAG_ENUMERABLE;

    // Made-up addresses, compared but not dereferenced by the probe.
    auto* self = reinterpret_cast<CInstance*>(uintptr_t(0x1000));
    auto* other = reinterpret_cast<CInstance*>(uintptr_t(0x2000));
    // After the result come the argument count, 3, and the table index, 1.
    ScriptValue& returned = Code_CallBuiltin(self, other, result, 3, 1, args);

    EXPECT_EQ(&returned, &result);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 5.5);
    EXPECT_EQ(held.str->refCount, 1);  // the old result was released before the call
    EXPECT_EQ(g_probe.resultKind, VALUE_UNDEFINED);
    EXPECT_EQ(g_probe.resultFlags, 0u);
    EXPECT_EQ(g_probe.argc, 3);
    EXPECT_EQ(g_probe.self, self);
    EXPECT_EQ(g_probe.other, other);
    EXPECT_EQ(g_probe.current, &Code_Function_Table().entries[1]);
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g_probe.args) % 16, 0u);
    EXPECT_EQ(g_probe.stringRefs, 1);  // borrowed: no reference taken for the copy
    EXPECT_EQ(text.str->refCount, 1);
    EXPECT_NE(g_probe.args, &a);  // a copy, not the caller's values

    // The gate released just the result's share, so this value still owns the last reference to
    // its string.
    held.FreePayload();
    text.FreePayload();
}

// A builtin that runs code which calls another builtin, then reads a wrong argument.
int32_t g_innerIndex = -1;
void Inner(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(Arg_GetReal(args, 0));
}
// The nested call comes first and the wrong argument second. If the gate left the inner builtin
// current, or set it to null, the error could not name outer_builtin.
void Outer(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    ScriptValue nested;
    ScriptValue number = ScriptValue::FromReal(2);
    ScriptValue* nestedArgs[] = {&number};
    Code_CallBuiltin(self, other, nested, 1, g_innerIndex, nestedArgs);
    EXPECT_STREQ(g_pCurrentBuiltin->name, "outer_builtin");
    Arg_GetInt32(args, 0);  // undefined: rejected
}

TEST_F(Builtins, NestedCallRestoresTheOuterBuiltinsName) {
    Code_Function_Add("outer_builtin", Outer, 1, 0);
    // Add returns 2 here, so the index is 1; outer_builtin has index 0, which the call below
    // passes.
    g_innerIndex = Code_Function_Add("inner_builtin", Inner, 1, 0) - 1;
    ScriptValue undefinedArg = ScriptValue::OfKind(VALUE_UNDEFINED);
    ScriptValue* args[] = {&undefinedArg};
    ScriptValue result;
    Code_CallBuiltin(nullptr, nullptr, result, 1, 0, args);
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_EQ(Runtime_Error_Text(), "outer_builtin argument 1 incorrect type (5) expecting a Number (QxGI32)");
    // Nothing was running before the outer call, so null is the value to put back.
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
}

// Beyond the gate's fixed frame the arguments go to an array sized to the call.
TEST_F(Builtins, GateTakesMoreArgumentsThanItsFrameHolds) {
    Code_Function_Add("probe_sum", [](ScriptValue& r, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
        double sum = 0;
        // The weight k + 1 makes the order count: the values 0, 1 and 2 give 0*1 + 1*2 + 2*3 = 8,
        // and swapping two of them would change the sum.
        for (int32_t k = 0; k < argc; ++k) sum += Arg_GetReal(args, k) * (k + 1);
        g_probe.args = args;
        g_probe.current = g_pCurrentBuiltin;
        r = ScriptValue::FromReal(sum);
    }, BUILTIN_ARGS_ANY, 0);
    // The last count that fits the fixed frame, the first that does not, and one chosen well apart
    // from a small excess.
    for (int32_t argc : {CODE_FRAME_ARGUMENTS, CODE_FRAME_ARGUMENTS + 1, 40}) {
        std::vector<ScriptValue> values;
        for (int32_t k = 0; k < argc; ++k) values.push_back(ScriptValue::FromReal(k));
        std::vector<ScriptValue*> pointers;
        // Pointers are taken only after all values are in place, because a growing vector moves
        // its elements and would leave earlier pointers stale.
        for (ScriptValue& v : values) pointers.push_back(&v);
        ScriptValue result;
        Code_CallBuiltin(nullptr, nullptr, result, argc, 0, pointers.data());
        double expected = 0;
        for (int32_t k = 0; k < argc; ++k) expected += double(k) * (k + 1);
        EXPECT_EQ(result.real, expected) << argc;
        EXPECT_EQ(g_probe.current, &Code_Function_Table().entries[0]) << argc;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(g_probe.args) % 16, 0u) << argc;
        EXPECT_EQ(g_pCurrentBuiltin, nullptr);
    }
}

TEST_F(Builtins, GateTakesNoArguments) {
    Code_Function_Add("probe_none", [](ScriptValue& r, CInstance*, CInstance*, int32_t argc, ScriptValue*) {
        r = ScriptValue::FromInt32(argc);
    }, 0, 0);
    // Starts as a real 9, so both the kind and the value have to change for the test to pass.
    ScriptValue result = ScriptValue::FromReal(9);
    // With a count of 0 the argument array may be null.
    Code_CallBuiltin(nullptr, nullptr, result, 0, 0, nullptr);
    EXPECT_EQ(result.Kind(), VALUE_INT32);
    EXPECT_EQ(result.i32, 0);
}

#if defined(__SANITIZE_ADDRESS__)
// The gate's frame ends at the arguments of the call: a routine that reads one more is caught as a
// read past them, whatever the frame holds.
TEST_F(Builtins, AReadPastTheArgumentsIsCaughtInTheGatesFrame) {
    // This style runs the test again in a fresh process, so the child goes through the
    // registration below itself before it dies.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Code_Function_Add("probe_one_more", [](ScriptValue& r, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
        // Indices run from 0 to argc - 1, so argc is one past the last argument: index 1 for this
        // call with one argument.
        r = ScriptValue::FromReal(Arg_GetReal(args, argc));
    }, 1, 0);
    ScriptValue one = ScriptValue::FromReal(1);
    ScriptValue* pointers[] = {&one};
    ScriptValue result;
    // The text is matched against what the dying process prints, here AddressSanitizer's name for
    // a read of memory marked as off limits.
    EXPECT_DEATH(Code_CallBuiltin(nullptr, nullptr, result, 1, 0, pointers), "use-after-poison");
}
#endif

}  // namespace
