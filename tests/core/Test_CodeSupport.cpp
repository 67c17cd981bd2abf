// Code objects, the code table, the execute entry and the helpers compiled code calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/TestGame_Code.h"
#include "common/Test_InstanceWorld.h"
#include "common/Test_Support.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Memory.h"
#include "core/Code_Support.h"
#include "core/MemoryManager.h"
#include "core/Object_Base.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"

namespace {

// gtest builds a new fixture object for each test, so game_ is constructed before a test body
// starts and destroyed after it ends. The tests rely on that starting state, for instance when the
// first Code_Main_AddCode call is expected to return position 0.
class CodeSupport : public testing::Test {
protected:
    testgame::Session game_;
};

TEST_F(CodeSupport, CodeObjectsTakeTheirCompiledEntryAndJoinTheListNewestFirst) {
    // The list may already hold objects at this point, so the test compares against this count.
    // Four objects are made below but the count rises by three, because the one with index -2 does
    // not join.
    const int32_t before = Code_ListCount();
    CCode step(testgame::kObjStep, 0);
    // Made on the heap so that it can be destroyed before its neighbours, which live until the end
    // of the scope.
    auto* with = new CCode(testgame::kObjWith, 1);
    // kCodeCount is one past the last compiled index. Such an object has no compiled entry and no
    // name, yet it still joins the list.
    CCode outside(testgame::kCodeCount, 0);
    CCode unlisted(-2, 0);

    EXPECT_EQ(step.m_pCompiled, &testgame::LinkInfo().functions[testgame::kObjStep]);
    EXPECT_STREQ(step.m_pName, "vsl_Object_obj_test_Step_0");
    EXPECT_STREQ(step.m_pSource, "");
    // The kind is one more than the second constructor argument: 0 gives 1 here, and 1 gives 2 for
    // the next object.
    EXPECT_EQ(step.m_kind, 1);
    EXPECT_EQ(with->m_kind, 2);
    EXPECT_EQ(outside.m_pCompiled, nullptr);
    EXPECT_EQ(outside.m_pName, nullptr);
    EXPECT_EQ(unlisted.m_pCompiled, nullptr);

    EXPECT_EQ(Code_ListCount(), before + 3);
    EXPECT_EQ(Code_ListHead(), &outside);
    delete with;  // from the middle of the list
    EXPECT_EQ(Code_ListCount(), before + 2);
    // The list was outside, with, step. Removing the middle one must join its neighbours, so the
    // node after the head is now step.
    EXPECT_EQ(Code_ListHead()->m_pNext, &step);
}

TEST_F(CodeSupport, BytecodeGamesBindThroughTheInterpreterInsideTheChunkOnly) {
    Code_SetLinkInfo(nullptr);  // bytecode
    // With a count of 3 the valid indexes are 0 to 2. The test takes the last valid one and the
    // first invalid one, and the latter must not reach the bind hook, so its name stays null.
    Code_SetImageCode(true, 3);
    // Static because the hook is a lambda without captures, which cannot reach an automatic local.
    static VMBuffer buffer{16, {0, 0}, nullptr};
    // The first hook binds an object while it is being constructed, so it has to be installed
    // before the CCode objects below. The second one runs code and may be null because nothing is
    // executed here.
    Code_SetInterpreter({[](CCode& code) {
                             code.m_pBytecode = &buffer;
                             code.m_pName = "gml_Script_x";
                         },
                         nullptr});
    CCode inside(2, 0);
    CCode beyond(3, 0);
    EXPECT_EQ(inside.m_pCompiled, nullptr);
    EXPECT_STREQ(inside.m_pName, "gml_Script_x");
    EXPECT_TRUE(inside.HasBytecode());
    EXPECT_FALSE(beyond.HasBytecode());
    EXPECT_EQ(beyond.m_pName, nullptr);
}

TEST_F(CodeSupport, TableStartsAtTheGameCodeCountAndKeepsEveryPosition) {
    // The return value is the position taken. Positions 3, 7, 11, 15 and 19 are added with index
    // -1: they hold no object but still use up their place, so later positions do not shift.
    for (int32_t k = 0; k < 20; ++k) EXPECT_EQ(Code_Main_AddCode(k % 4 == 3 ? -1 : k, 0), k);
    EXPECT_EQ(Code_Main_Count(), 20);
    for (int32_t k = 0; k < 20; ++k) {
        CCode* code = Code_Main_GetCode(k);
        if (k % 4 == 3) {
            EXPECT_EQ(code, nullptr) << k;
        } else {
            ASSERT_NE(code, nullptr) << k;
            EXPECT_EQ(code->m_index, k);
        }
    }
    EXPECT_EQ(Code_Main_GetCode(20), nullptr);
    EXPECT_EQ(Code_Main_GetCode(-1), nullptr);
}

TEST_F(CodeSupport, TableOfAGameWithoutCodeStaysEmpty) {
    Code_ResetState();  // no link record, no "CODE" chunk
    EXPECT_EQ(Code_Main_AddCode(0, 0), 0);
    EXPECT_EQ(Code_Main_Count(), 0);
    EXPECT_EQ(Code_Main_GetCode(0), nullptr);

    // A bytecode game's chunk sizes the table; without compiled code no object is made for a
    // slot until the interpreter binds it, but every slot is kept.
    Code_SetLinkInfo(nullptr);  // bytecode
    Code_SetImageCode(true, 2);
    // Position and code index are separate: code 1 is added third and gets position 2, one past
    // the chunk's count. Slot 1 reads as null because it was added with -1.
    EXPECT_EQ(Code_Main_AddCode(0, 0), 0);
    EXPECT_EQ(Code_Main_AddCode(-1, 0), 1);
    EXPECT_EQ(Code_Main_AddCode(1, 0), 2);
    EXPECT_NE(Code_Main_GetCode(0), nullptr);
    EXPECT_EQ(Code_Main_GetCode(1), nullptr);
}

TEST_F(CodeSupport, ExecuteRunsEventsScriptsAndConstants) {
    const int32_t obj = Object_StandInAdd("obj_test", -1);
    CInstance* self = Room_StandInAddInstance(obj);
    CInstance* other = Room_StandInAddInstance(obj);
    // Starts at -1 so that an event writing to the result would be noticed.
    ScopedValue result(ScriptValue::FromReal(-1));

    // Target -1 makes the with event visit self, which is why the logged pair below is self and
    // self although a different instance is passed as other.
    testgame::SetWithTarget(-1);
    CCode event(testgame::kObjWith, 0);
    EXPECT_TRUE(Code_Main_Execute(self, other, &event, *result, 0));
    ASSERT_EQ(testgame::GameLog().withVisits.size(), 1u);
    EXPECT_EQ(testgame::GameLog().withVisits[0], std::make_pair(self, self));
    EXPECT_EQ(result->real, -1);  // an event leaves the result alone

    CCode script(testgame::kScrSum, 0);
    EXPECT_TRUE(Code_Main_Execute(self, other, &script, *result, 0));
    EXPECT_EQ(result->Kind(), VALUE_REAL);
    EXPECT_EQ(result->real, 0);  // run as code: no arguments
    EXPECT_EQ(testgame::GameLog().argumentCounts, std::vector<int32_t>{0});

    CCode constant(-1, 0);
    // A constant has no code index, so its kind and value are set by hand. Executing it hands out
    // the same string object instead of a copy, and the count of 2 is one reference from the
    // constant and one from the result.
    constant.m_kind = CODE_KIND_CONSTANT;
    constant.m_constant.InitString("fixed");
    EXPECT_TRUE(Code_Main_ExecuteWithResult(self, other, &constant, *result, 0));
    EXPECT_STREQ(result->GetText(), "fixed");
    EXPECT_EQ(result->str, constant.m_constant.str);
    EXPECT_EQ(result->str->refCount, 2);

    CCode idle(testgame::kObjWith, 0);
    // Kind 0 is accepted but runs nothing, and the call still returns true. With code execution
    // switched off the event below behaves alike, so one visit and the text "fixed" remain from
    // earlier.
    idle.m_kind = 0;
    EXPECT_TRUE(Code_Main_ExecuteChecked(self, other, &idle, *result, 0));
    g_Options.codeExecution = false;  // "-oldexec"
    EXPECT_TRUE(Code_Main_Execute(self, other, &event, *result, 0));
    EXPECT_EQ(testgame::GameLog().withVisits.size(), 1u);
    EXPECT_STREQ(result->GetText(), "fixed");
}

TEST_F(CodeSupport, BytecodeRunsThroughTheInterpreterUnlessEmpty) {
    // Both are static so that the hook without captures can write them. The counter is set back to
    // 0 by hand because statics survive when the test is repeated in one process.
    static int runs;
    static int32_t lastArgument;
    runs = 0;
    Code_SetInterpreter({nullptr, [](CCode&, CInstance*, CInstance*, ScriptValue& result, int32_t argument) {
                             ++runs;
                             lastArgument = argument;
                             result = ScriptValue::FromReal(42);
                         }});
    VMBuffer full{8, {0, 0}, nullptr};
    VMBuffer empty{0, {0, 0}, nullptr};
    CCode code(-1, 0);
    ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
    // The buffer is attached by hand, so no bind hook is needed. A first field of 0 marks it as
    // empty and the interpreter is not called; with 8 it is called once.
    code.m_pBytecode = &empty;
    Code_Main_Execute(nullptr, nullptr, &code, *result, 1);
    EXPECT_EQ(runs, 0);
    code.m_pBytecode = &full;
    Code_Main_Execute(nullptr, nullptr, &code, *result, 1);
    EXPECT_EQ(runs, 1);
    // The last argument of the execute call reaches the interpreter unchanged.
    EXPECT_EQ(lastArgument, 1);
    EXPECT_EQ(result->real, 42);
}

TEST_F(CodeSupport, ProfilerTimesBytecodeUnderTheCodeObjectsName) {
    Code_SetLinkInfo(nullptr);  // bytecode
    Code_SetImageCode(true, 4);
    static VMBuffer buffer{8, {0, 0}, nullptr};
    Code_SetInterpreter({[](CCode& code) {
                             code.m_pBytecode = &buffer;
                             code.m_pName = "gml_Object_obj_test_Step_0";
                         },
                         [](CCode&, CInstance*, CInstance*, ScriptValue&, int32_t) {}});
    CCode code(3, 0);
    qxtest::TempDir dir;
    const std::string path = dir.File("profile.txt");
    g_Profiler.Start(path.c_str(), 0);
    // The code has to run between BeginFrame and EndFrame so that its time falls into a profiled
    // frame.
    g_Profiler.BeginFrame();
    ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
    Code_Main_Execute(nullptr, nullptr, &code, *result, 0);
    g_Profiler.EndFrame();
    // Capturing keeps what Finish prints out of the test output. The text is dropped, since the
    // assertion reads the file.
    testing::internal::CaptureStdout();
    g_Profiler.Finish();
    testing::internal::GetCapturedStdout();
    g_Profiler.Free();
    // The profiler is global, so its state and its name source are cleared before the next test.
    Profiler_SetCodeNameSource(nullptr);
    // The leading newline and trailing space make the search match the whole name at the start of
    // a row, not a part of a longer name.
    EXPECT_NE(qxtest::ReadFile(path).find("\ngml_Object_obj_test_Step_0 "), std::string::npos);
}

TEST_F(CodeSupport, ChainHeadComesFromTheLinkRecordAndIsEmptyBetweenRoutines) {
    EXPECT_EQ(Code_StackTraceHead(), nullptr);
    StackTraceFrame* head = nullptr;
    {
        // Each scope puts its frame at the head on construction and takes it off on destruction.
        // Scopes die in reverse order, so inner leaves before outer and the head is null again
        // after the brace.
        StackTraceScope outer(head, "outer");
        outer.Line(4);
        StackTraceScope inner(head, "inner");
        EXPECT_STREQ(head->name, "inner");
        // A new frame has line -1 until Line is called on it, while the outer frame keeps its 4.
        EXPECT_EQ(head->line, -1);
        EXPECT_EQ(head->previous->line, 4);
    }
    EXPECT_EQ(head, nullptr);
    Code_SetLinkInfo(nullptr);
    EXPECT_EQ(Code_StackTraceHead(), nullptr);
    EXPECT_EQ(Code_CompiledEntry(0), nullptr);
}

TEST(CodeMemory, HelpersOfCompiledCode) {
    EXPECT_EQ(VM_StringCopy(nullptr), nullptr);
    const char* text = "copy me";
    char* copy = VM_StringCopy(text);
    EXPECT_STREQ(copy, text);
    // The copy is a block of its own which the caller has to release with VM_Free.
    EXPECT_NE(copy, text);
    VM_Free(copy);

    EXPECT_EQ(String_BoundedLength("abc", 2), 2u);
    EXPECT_EQ(String_BoundedLength("abc", 10), 3u);
    // There is no terminator here, so the count must stop at the limit of 4 without reading a
    // fifth byte.
    const char unterminated[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(String_BoundedLength(unterminated, 4), 4u);

    // Indexed by the low four bits of the type. Higher bits do not matter: 2 and 0x32 both give 4.
    const int32_t sizes[] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t type = 0; type < 16; ++type) {
        EXPECT_EQ(VM_OperandSize(type), sizes[type]) << type;
        EXPECT_EQ(VM_OperandSize(type | 0x30), sizes[type]) << type;
    }

    auto* block = static_cast<uint8_t*>(Code_Main_Alloc(10));
    std::memset(block, 7, 10);
    block = static_cast<uint8_t*>(Code_Main_Realloc(block, 300));
    // Byte 9 is the last one of the original ten, so it shows that growing the block kept its
    // whole content.
    EXPECT_EQ(block[9], 7);
    Code_Main_Free(block);

    QxObjectBase* scope = VM_NewScopeObject(3);
    EXPECT_EQ(scope->m_pPrototype, nullptr);
    EXPECT_EQ(scope->GetSlot(2)->Kind(), VALUE_UNSET);
    QxObjectBase_Release(scope);
}

}  // namespace
