/*
 * Drives throw, catch and finally handling through a fake interpreter whose frames are plain
 * records. Hook registers a try block on the newest record of the current frame; Throw then
 * searches records and calling frames for a hook, popping records on the way, and leaves the
 * chosen offset in that frame's pc. No script code runs, so each test plays the compiled code's
 * part itself: take the unwinding value, finish the catch or finally, and unhook the try. A throw
 * that finds no hook ends as a runtime error, which the tests read through ErrorText.
 */
#include "script/JS_Convert.h"
#include "Test_ScriptFakeVM.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

class ScriptExceptionTest : public ScriptTest {
protected:
    // Installing also resets the current frame to null, so a test has no running frame until it
    // sets one.
    ScriptExceptionTest() { FakeVM::Install(); }
    // Hooks still registered at the end of a test are heap objects owned by the records, so they
    // are freed here. The current pointer is cleared because it may point at a member frame about
    // to be destroyed.
    ~ScriptExceptionTest() override {
        FakeVM::Release(outer);
        FakeVM::Release(inner);
        FakeVM::current = nullptr;
    }

    // An offset of -1 means that the try block has no such part. The hook goes onto whichever
    // record is last in the current frame at the time of the call.
    static void Hook(int32_t catchOffset, int32_t finallyOffset) {
        ScriptValue args[] = {Real(catchOffset), Real(finallyOffset)};
        ScriptValue ignored = Undefined();
        JS_TryHook(ignored, nullptr, nullptr, 2, args);
    }

    static void Throw(ScriptValue value) {
        ScriptValue ignored = Undefined();
        JS_Throw(ignored, nullptr, nullptr, 1, &value);
    }

    static void Call(BuiltinRoutine routine) {
        ScriptValue ignored = Undefined();
        routine(ignored, nullptr, nullptr, 0, nullptr);
    }

    static std::string MessageOf(const ScriptValue& error) {
        ScriptValue message = Undefined();
        JS_GetProperty(error.obj, message, "message");
        std::string text = Text(message);
        message.FreePayload();
        return text;
    }

    FakeFrame outer;
    FakeFrame inner;
};

TEST_F(ScriptExceptionTest, ThrowInACalledFunctionPopsItsRecordsAndResumesAtTheCatch) {
    FakeVM::current = &outer;
    outer.records[0].position = 500;
    // Registered while the base record is the last one, so the two records pushed next have to be
    // popped before this hook is found.
    Hook(40, -1);
    outer.records.push_back({nullptr, 300});  // a script called from the try block
    outer.records.push_back({nullptr, 200});  // and one it called
    ScriptValue thrown = Str("boom");
    Throw(thrown);
    // One reference is the test's own and the other is held by the exception state.
    EXPECT_EQ(RefCount(thrown), 2);
    EXPECT_TRUE(JS_IsUnwinding());
    EXPECT_TRUE(JS_ExceptionPending());
    EXPECT_EQ(outer.pops, 2);
    EXPECT_EQ(outer.records.size(), 1u);
    EXPECT_EQ(outer.pc, 40);
    EXPECT_EQ(JS_HandlingFrame(), reinterpret_cast<JS_Frame*>(&outer));
    // Popping a record yields its position plus 100. The first pop gives 200 + 100 = 300 and the
    // second 300 + 100 = 400; the last one is where execution resumes, not the base record's 500.
    EXPECT_EQ(JS_ResumePosition(), 400);
    ScriptValue pushed = Undefined();
    // Taking the value ends the unwinding and adds a reference for the taker, but the exception
    // stays pending until the catch is finished.
    JS_TakeUnwinding(pushed);
    EXPECT_FALSE(JS_IsUnwinding());
    EXPECT_EQ(Text(pushed), "boom");
    EXPECT_EQ(RefCount(thrown), 3);
    Call(JS_FinishCatch);
    EXPECT_FALSE(JS_ExceptionPending());
    EXPECT_EQ(JS_HandlingFrame(), nullptr);
    // Finishing the catch does not remove the hook; the try's own unhook does that.
    Call(JS_TryUnhook);
    EXPECT_EQ(outer.records[0].hooks, nullptr);
    // The next throw releases the old value's reference.
    Hook(8, -1);
    // The state keeps the old value even after the catch has finished. Storing the new one drops
    // the count from 3 to 2, leaving the test's reference and the pushed one. The hook set just
    // before gives this throw a handler, so no runtime error is raised.
    Throw(Real(1));
    EXPECT_EQ(RefCount(thrown), 2);
    pushed.FreePayload();
    thrown.FreePayload();
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(ScriptExceptionTest, HandlersAreFoundAcrossFrames) {
    outer.records[0].position = 900;
    Hook(-1, -1);  // no frame yet: nothing is pushed
    EXPECT_EQ(outer.records[0].hooks, nullptr);
    FakeVM::current = &outer;
    Hook(70, 90);
    inner.caller = &outer;
    // This record has no hook, so it is popped, and the search then moves on to the calling frame.
    inner.records.push_back({nullptr, 50});
    FakeVM::current = &inner;
    Throw(Real(5));
    EXPECT_EQ(inner.records.size(), 1u);  // the inner frame is left to its base
    EXPECT_EQ(inner.pc, -1);
    EXPECT_EQ(outer.pc, 70);  // the catch wins over the finally
    EXPECT_EQ(JS_HandlingFrame(), reinterpret_cast<JS_Frame*>(&outer));
    // No record of the outer frame was popped, so the resume position is that record's own 900
    // with nothing added.
    EXPECT_EQ(JS_ResumePosition(), 900);
}

TEST_F(ScriptExceptionTest, FinallyOnlyRunsThenUnwindsFurtherAndEndsUnhandled) {
    FakeVM::current = &outer;
    Hook(-1, 60);
    Throw(Str("late"));
    EXPECT_EQ(outer.pc, 60);
    ScriptValue pushed = Undefined();
    JS_TakeUnwinding(pushed);
    // This must come before JS_FinishFinally, which throws the pending value on: with the hook
    // still registered, the search would find the same finally again.
    Call(JS_TryUnhook);  // the finally code leaves its try
    ScriptValue result = Undefined();
    JS_FinishFinally(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Text(result), "late");
    EXPECT_FALSE(JS_IsUnwinding());
    EXPECT_EQ(ErrorText(), "Unable to find a handler for exception late");
    pushed.FreePayload();
    result.FreePayload();
}

// A finally block is also reached when nothing was thrown; the result passed in must then keep its
// value, here 3.
TEST_F(ScriptExceptionTest, FinishFinallyWithoutAPendingExceptionDoesNothing) {
    FakeVM::current = &outer;
    ScriptValue result = Real(3);
    JS_FinishFinally(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 3);
    EXPECT_FALSE(Runtime_Error_Flag());
}

// Throwing does not leave the native routine: control comes back to it and it still writes a
// result, so the caller has to notice the unwinding by itself.
void ConvertsBadly(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    JS_ThrowTypeError("no primitive");
    result = Real(-1);
}

TEST_F(ScriptExceptionTest, NativeTypeErrorsLandInTheNearestScriptHook) {
    FakeVM::current = &outer;
    Hook(12, -1);
    QxObjectBase* self = JS_NewObject();
    ScriptValue result = Undefined();
    // JS_Call returns 2 when the callee left an exception unwinding, as opposed to 0 for a call
    // that completed.
    EXPECT_EQ(JS_Call(self, result, NativeFunction(ConvertsBadly), 0, nullptr), 2);
    EXPECT_EQ(outer.pc, 12);
    const ScriptValue& error = JS_ExceptionValue();
    ASSERT_EQ(error.Kind(), VALUE_OBJECT);
    // The class is "Error" even for a TypeError; the kind shows in the name property read below.
    EXPECT_TRUE(JS_HasClass(error.obj, "Error"));
    EXPECT_EQ(MessageOf(error), "no primitive");
    ScriptValue name = Undefined();
    JS_GetProperty(error.obj, name, "name");
    EXPECT_EQ(Text(name), "TypeError");
    name.FreePayload();
    // Strict deletion of a non-configurable property throws the same way.
    JS_TakeUnwinding(result);
    // Ends the first exception so that the second is seen by itself. The hook was not removed, so
    // the strict deletion below finds a handler too.
    Call(JS_FinishCatch);
    // Flags of 0 leave the property non-configurable, which is what makes the deletion fail.
    JS_PutValue(self, "fixed", Real(1), 0);
    ScriptValue deleted = Undefined();
    JS_Delete(self, deleted, "fixed", true);
    EXPECT_EQ(deleted.real, 0);
    EXPECT_TRUE(JS_IsUnwinding());
    EXPECT_EQ(MessageOf(JS_ExceptionValue()), "Trying to delete a non-configurable variable in a strict mode script.");
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(ScriptExceptionTest, ErrorObjectsByConstructor) {
    QxObjectBase* typeProto = JS_NewObject();
    // Just this one prototype is registered, because the fixture does not run the builtin setup.
    // The other kinds are therefore expected to yield objects with a null prototype.
    JS_Standard().errorPrototypes[JS_TYPE_ERROR] = typeProto;
    const struct {
        BuiltinRoutine construct;
        const char* name;
    } cases[] = {{JS_ErrorConstructor<JS_ERROR>, "Error"},           {JS_ErrorConstructor<JS_EVAL_ERROR>, "EvalError"},
                 {JS_ErrorConstructor<JS_RANGE_ERROR>, "RangeError"}, {JS_ErrorConstructor<JS_REFERENCE_ERROR>, "ReferenceError"},
                 {JS_ErrorConstructor<JS_SYNTAX_ERROR>, "SyntaxError"}, {JS_ErrorConstructor<JS_TYPE_ERROR>, "TypeError"},
                 {JS_ErrorConstructor<JS_URI_ERROR>, "URIError"}};
    for (const auto& c : cases) {
        ScriptValue error = Undefined();
        c.construct(error, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(MessageOf(error), "") << c.name;
        ScriptValue name = Undefined();
        JS_GetProperty(error.obj, name, "name");
        EXPECT_EQ(Text(name), c.name);
        name.FreePayload();
        EXPECT_EQ(JS_PrototypeOf(error.obj), std::string(c.name) == "TypeError" ? typeProto : nullptr) << c.name;
    }
    ScriptValue text = Str("why");
    ScriptValue error = Undefined();
    JS_ErrorConstructor<JS_RANGE_ERROR>(error, nullptr, nullptr, 1, &text);
    EXPECT_EQ(MessageOf(error), "why");
    text.FreePayload();
}

TEST_F(ScriptExceptionTest, AThrowWithNoFrameAtAllIsUnhandled) {
    Throw(Real(2.5));
    EXPECT_EQ(ErrorText(), "Unable to find a handler for exception 2.5");
    EXPECT_FALSE(JS_IsUnwinding());
}

}  // namespace

namespace {

// A thrown error object may be held by nothing but the exception state: the collector keeps it.
TEST_F(ScriptExceptionTest, TheCollectorKeepsTheThrownValueAndTheStandardObjects) {
    FakeVM::current = &outer;
    Hook(4, -1);
    JS_ThrowTypeError("kept");
    QxObjectBase* error = JS_ExceptionValue().obj;
    QxObjectBase* prototype = JS_NewObject();
    JS_Standard().objectPrototype = prototype;
    QxObjectBase* garbage = JS_NewObject();
    // Saved before collecting, because the object may be gone afterwards and must not be read. The
    // check below compares the table entry with the old pointer without following it.
    const int32_t garbageIndex = garbage->m_gcIndex;
    QxObjectBase_CollectGarbage();
    EXPECT_GE(error->m_gcIndex, 0);
    EXPECT_EQ(GCObjectTable::Get(error->m_gcIndex), error);
    EXPECT_GE(prototype->m_gcIndex, 0);
    EXPECT_NE(GCObjectTable::Get(garbageIndex), garbage);
    EXPECT_EQ(MessageOf(JS_ExceptionValue()), "kept");
}

}  // namespace

namespace {

// An interpreter that reports call records but cannot pop them must not keep the search going.
TEST_F(ScriptExceptionTest, RecordsThatDoNotPopEndTheSearch) {
    // Starts from the installed hooks and replaces one of them. The next fixture installs the full
    // set again, so the change does not outlast this test.
    JS_InterpreterHooks hooks = JS_Interpreter();
    hooks.popCallRecord = [](JS_Frame*) { return int64_t(0); };
    JS_InstallInterpreterHooks(hooks);
    // With a second record the call depth stays at 1 however often the pop is tried, so a search
    // that trusted the depth alone would loop forever.
    outer.records.push_back({nullptr, 10});
    FakeVM::current = &outer;
    Throw(Real(6));
    EXPECT_EQ(ErrorText(), "Unable to find a handler for exception 6");
}

}  // namespace
