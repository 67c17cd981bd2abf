/*
 * Checks how functions of several origins are created, called and used as constructors or
 * accessors: native routines, scripts of the script table, and builtin variable getters and
 * setters. Script functions are made while a fake frame is current, so that they capture its
 * locals as their scope; later calls go to FakeVM, which logs every run with its self, locals and
 * arguments object. Tests that call a script load script 0 first and then inspect that log. A test
 * that needs the code to return something sets FakeVM::body.
 */
#include "core/Script_Table.h"
#include "script/JS_Arguments.h"
#include "script/JS_CompilerSupport.h"
#include "script/JS_Convert.h"
#include "Test_ScriptFakeVM.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

class ScriptFunctionTest : public ScriptTest {
protected:
    ScriptFunctionTest() { FakeVM::Install(); }
    // The body is static and would otherwise carry one test's lambda into the next. The script
    // table is shared as well and is emptied here.
    ~ScriptFunctionTest() override {
        FakeVM::body = nullptr;
        Script_Free();
    }

    // "@@script_ref@@" of script 0.
    static QxObjectBase* ScriptFunction() {
        // Script ids are offset by FUNCTION_ID_SCRIPT, so the bare constant selects script 0 and
        // the constant plus 5 would select script 5.
        ScriptValue id = Real(FUNCTION_ID_SCRIPT);
        ScriptValue result = Undefined();
        JS_CreateScriptFunction(result, nullptr, nullptr, 1, &id);
        return JS_ObjectOf(result);
    }
};

void Sum(ScriptValue& r, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double total = 0;
    for (int32_t k = 0; k < argc; ++k) total += args[k].real;
    r = Real(total);
}

// At namespace scope because the getter and setter are passed as plain function pointers and
// cannot capture a test's local variable.
double g_variable = 0;
bool GetVariable(CInstance*, int32_t, ScriptValue* out) {
    *out = Real(g_variable);
    return true;
}
bool SetVariable(CInstance*, int32_t, ScriptValue* value) {
    g_variable = value->real;
    return true;
}

TEST_F(ScriptFunctionTest, CallableTable) {
    // A function object built around a builtin variable getter, not a builtin routine. It is an
    // object of function type, yet it must not count as callable.
    QxObjectBase* builtinOnly = JS_CreateBuiltinFunction(reinterpret_cast<void*>(&GetVariable), 0);
    ScriptValue text = Str("f");
    const struct {
        ScriptValue value;
        bool callable;
    } cases[] = {
        {Real(1), false},        {text, false}, {Undefined(), false}, {Unset(), false}, {Null(), false},
        {ScriptValue::FromBool(true), false},   {JS_ObjectValue(NativeFunction(Sum)), true},
        {JS_ObjectValue(JS_NewObject()), false}, {JS_ObjectValue(builtinOnly), false},
    };
    for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(JS_IsCallable(cases[k].value), cases[k].callable) << k;
    // A raw pointer is a kind the check does not handle: the answer is still false, but a runtime
    // error is raised as well.
    EXPECT_FALSE(JS_IsCallable(ScriptValue::FromPointer(nullptr)));
    EXPECT_EQ(ErrorText(), "unhandled type for JS_IsCallable");
    text.FreePayload();
}

TEST_F(ScriptFunctionTest, NativeCallsPassThisArgumentsAndResult) {
    ScriptValue args[] = {Real(2), Real(5)};
    ScriptValue result = Undefined();
    EXPECT_EQ(JS_CallValue(nullptr, result, JS_ObjectValue(NativeFunction(Sum)), 2, args), 0);
    EXPECT_EQ(result.real, 7);
    // A value that is not callable gives status 1, while a completed call gives 0.
    EXPECT_EQ(JS_CallValue(nullptr, result, Real(3), 0, nullptr), 1);
}

TEST_F(ScriptFunctionTest, ScriptFunctionObjectAndItsCall) {
    LoadOneScript(3);
    FakeFrame frame;
    frame.locals = QxObjectBase_Create(4, VALUE_UNSET, true);
    // The current frame matters just while the function is created, since that is when its locals
    // become the scope. It is cleared afterwards so that the calls below cannot pick the scope up
    // from a running frame.
    FakeVM::current = &frame;
    QxObjectBase* f = ScriptFunction();
    FakeVM::current = nullptr;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(JS_IsFunctionObject(f));
    EXPECT_EQ(JS_OwnNamed(f, "[[Scope]]")->obj, frame.locals);
    // The captured locals must be marked as held by the frame, exactly once, as the function can
    // outlive the frame.
    EXPECT_EQ(frame.localsHold, 1);
    ScriptValue length = Undefined();
    JS_GetProperty(f, length, "length");
    EXPECT_EQ(length.real, 3);
    QxObjectBase* prototype = JS_ObjectOf(*f->GetSlot(0));
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(f->GetSlot(0)->flags, uint32_t(VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE));
    // The function and its prototype object refer to each other: slot 0 leads one way and
    // "constructor" leads back.
    EXPECT_EQ(JS_OwnNamed(prototype, "constructor")->obj, f);

    // A call runs the code with a fresh activation linked to the scope, and an Arguments object
    // of max(argc, length) elements.
    QxObjectBase* self = JS_NewObject();
    ScriptValue arg = Str("one");
    ScriptValue result = Undefined();
    EXPECT_EQ(JS_Call(self, result, f, 1, &arg), 0);
    ASSERT_EQ(FakeVM::runs.size(), 1u);
    const FakeRun& run = FakeVM::runs[0];
    EXPECT_EQ(run.self, self);
    EXPECT_EQ(run.argc, 1);
    // Running in the captured locals directly would let one call overwrite the variables of
    // another, so a new object is linked to them through m_pPrototype instead.
    EXPECT_NE(run.locals, frame.locals);
    EXPECT_EQ(run.locals->m_pPrototype, frame.locals);
    ScriptValue element = Undefined();
    JS_GetProperty(run.arguments, element, "length");
    EXPECT_EQ(element.real, 1);
    // Slot 1 holds the element storage. One argument was passed and the script declares three, so
    // max(1, 3) = 3 slots are made, while "length" still reports the 1 that was passed.
    EXPECT_EQ(JS_ObjectOf(*run.arguments->GetSlot(1))->m_slotCount, 3);
    for (const char* name : {"1", "2"}) {
        JS_GetProperty(run.arguments, element, name);
        EXPECT_EQ(element.Kind(), VALUE_UNDEFINED) << name;
    }
    JS_GetProperty(run.arguments, element, "0");
    EXPECT_EQ(Text(element), "one");
    EXPECT_EQ(element.flags, JS_FLAGS_ALL);
    element.FreePayload();
    JS_GetProperty(run.arguments, element, "callee");
    EXPECT_EQ(element.obj, f);
    arg.FreePayload();
}

TEST_F(ScriptFunctionTest, ConstructionYieldsTheNewObjectWhateverTheCodeReturns) {
    LoadOneScript(0);
    QxObjectBase* f = ScriptFunction();
    QxObjectBase* other = JS_NewObject();
    // The code returns some other object, and the checks below show that construction ignores it
    // and keeps the object it passed in as self.
    FakeVM::body = [other](const FakeRun&, ScriptValue* result, ScriptValue*) { *result = JS_ObjectValue(other); };
    ScriptValue made = Undefined();
    JS_ConstructScriptObject(made, JS_AsInstance(f), nullptr, 0, nullptr);
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_NE(made.obj, other);
    EXPECT_EQ(FakeVM::runs.at(0).self, made.obj);
    EXPECT_EQ(JS_PrototypeOf(made.obj), JS_ObjectOf(*f->GetSlot(0)));
    ScriptValue answer = JS_ObjectValue(made.obj);
    EXPECT_EQ(JS_HasInstance(f, answer), JS_INSTANCE_YES);
    EXPECT_EQ(JS_HasInstance(f, JS_ObjectValue(other)), JS_INSTANCE_NO);
    EXPECT_EQ(JS_HasInstance(f, Real(1)), JS_INSTANCE_NO);
    *f->GetSlot(0) = Real(4);
    // With a number in slot 0 there is no prototype to compare against, which gets its own answer
    // instead of a plain no.
    EXPECT_EQ(JS_HasInstance(f, answer), JS_INSTANCE_NO_PROTOTYPE);
    // Construction still works without a usable prototype; the new object then gets a null
    // [[Prototype]].
    JS_ConstructScriptObject(made, JS_AsInstance(f), nullptr, 0, nullptr);
    EXPECT_EQ(JS_OwnNamed(made.obj, "[[Prototype]]")->Kind(), VALUE_NULL);
}

TEST_F(ScriptFunctionTest, ScriptGetterUsesItsScopeAndSetterAFreshActivation) {
    LoadOneScript(0);
    FakeFrame frame;
    frame.locals = QxObjectBase_Create(4, VALUE_UNSET, true);
    FakeVM::current = &frame;
    QxObjectBase* getter = ScriptFunction();
    QxObjectBase* setter = ScriptFunction();
    FakeVM::current = nullptr;
    // One body serves both accessors: a getter is run with no arguments and a setter with one, so
    // argc tells them apart.
    FakeVM::body = [](const FakeRun& run, ScriptValue* result, ScriptValue*) {
        if (run.argc == 0) *result = Real(11);
    };
    QxObjectBase* o = JS_NewObject();
    JS_PutValue(o, "p", JS_ObjectValue(Pair(getter, setter)), JS_FLAGS_ALL);
    ScriptValue out = Undefined();
    JS_GetValue(o, out, "p");
    EXPECT_EQ(out.real, 11);
    ASSERT_EQ(FakeVM::runs.size(), 1u);
    // The getter runs in the captured scope object itself, without the fresh activation that an
    // ordinary call or a setter gets.
    EXPECT_EQ(FakeVM::runs[0].locals, frame.locals);
    EXPECT_EQ(FakeVM::runs[0].self, o);
    // The own-property lookup yields the stored pair, where JS_GetValue would run the getter and
    // yield 11.
    JS_CallSetter(o, Real(3), *JS_OwnNamed(o, "p"));
    ASSERT_EQ(FakeVM::runs.size(), 2u);
    EXPECT_NE(FakeVM::runs[1].locals, frame.locals);
    EXPECT_EQ(FakeVM::runs[1].locals->m_pPrototype, frame.locals);
    EXPECT_EQ(FakeVM::runs[1].argc, 1);
}

TEST_F(ScriptFunctionTest, BuiltinVariablePairsCallGetterAndSetter) {
    QxObjectBase* pair =
        JS_NewAccessorPair(reinterpret_cast<void*>(&GetVariable), reinterpret_cast<void*>(&SetVariable));
    EXPECT_EQ(pair->GetSlot(0)->Kind(), VALUE_ACCESSOR);
    // Builtin functions carry no own-property reader of their own: Function.prototype lends it.
    EXPECT_EQ(JS_OwnNamed(JS_ObjectOf(*pair->GetSlot(0)), "length")->real, 0);
    // The lengths follow the roles: a getter takes no argument and a setter takes the new value.
    EXPECT_EQ(JS_OwnNamed(JS_ObjectOf(*pair->GetSlot(1)), "length")->real, 1);
    const ScriptValue value = JS_ObjectValue(pair);
    JS_CallSetter(nullptr, Real(9), value);
    EXPECT_EQ(g_variable, 9);
    ScriptValue out = Undefined();
    JS_CallGetter(nullptr, out, value);
    EXPECT_EQ(out.real, 9);
    QxObjectBase* readOnly = JS_NewAccessorPair(reinterpret_cast<void*>(&GetVariable), nullptr);
    // A missing half is stored as unset, which lets the call below skip it and leave the variable
    // at 9.
    EXPECT_EQ(readOnly->GetSlot(1)->Kind(), VALUE_UNSET);
    JS_CallSetter(nullptr, Real(1), JS_ObjectValue(readOnly));  // no setter: nothing happens
    EXPECT_EQ(g_variable, 9);
    QxObjectBase* writeOnly = JS_NewAccessorPair(nullptr, reinterpret_cast<void*>(&SetVariable));
    JS_CallGetter(nullptr, out, JS_ObjectValue(writeOnly));
    // Reading through a pair without a getter replaces the 9 left in the output with undefined.
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
}

TEST_F(ScriptFunctionTest, BooleanObjectsAndCalls) {
    ScriptValue args[] = {Str("")};
    ScriptValue result = Undefined();
    // With no argument the conversion gives false, as a primitive and not as an object.
    JS_Boolean_Call(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.real, 0);
    JS_CreateBooleanObject(result, nullptr, nullptr, 1, args);
    EXPECT_TRUE(JS_HasClass(result.obj, "Boolean"));
    EXPECT_EQ(JS_OwnNamed(result.obj, "[[PrimitiveValue]]")->real, 0);
    EXPECT_EQ(JS_ObjectOf(*result.obj->GetSlot(0))->m_objectKind, OBJECT_KIND_PLAIN);
    args[0].FreePayload();
    JS_ReturnUndefined(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

TEST_F(ScriptFunctionTest, UnknownScriptLeavesTheResultAlone) {
    ScriptValue id = Real(FUNCTION_ID_SCRIPT + 5);
    // No script is loaded in this test, so the id matches nothing and the value set here has to
    // survive.
    ScriptValue result = Undefined();
    JS_CreateScriptFunction(result, nullptr, nullptr, 1, &id);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

}  // namespace
