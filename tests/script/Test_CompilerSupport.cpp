/*
 * Calls the builtins that compiled script code relies on, for typeof, new, instanceof, literals,
 * for-in loops and exceptions, and checks the values, reference counts and errors they leave
 * behind. A routine is reached either straight through Run or through the function table, which
 * has to be filled by JS_RegisterCompilerSupport first. The test that needs throws makes the
 * fixture's frame current and sets a try hook, so an exception stays pending and can be read back
 * as an object. The function table, current frame and resource families outlive a test, so the
 * fixture's destructor clears them.
 */
#include <set>
#include <string>
#include <vector>

#include "core/Code_Builtins.h"
#include "script/JS_CompilerSupport.h"
#include "script/JS_Convert.h"
#include "Test_ScriptFakeVM.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

class CompilerSupportTest : public ScriptTest {
protected:
    CompilerSupportTest() { FakeVM::Install(); }
    ~CompilerSupportTest() override {
        // The frame is released while the fake VM still has its current pointer. Emptying the
        // function table lets the next test register from index 0 again.
        FakeVM::Release(frame);
        FakeVM::current = nullptr;
        Code_Function_Free();
        JS_SetResourceFamilies({});
    }

    // Takes the arguments by value, so whatever a routine writes into them is lost when this
    // returns. Payloads are not freed here: strings passed in still belong to the caller, and so
    // does the returned result.
    static ScriptValue Run(BuiltinRoutine routine, std::vector<ScriptValue> args, CInstance* self = nullptr,
                           CInstance* other = nullptr) {
        ScriptValue result = Undefined();
        routine(result, self, other, int32_t(args.size()), args.data());
        return result;
    }

    FakeFrame frame;
};

void Noop(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}

TEST_F(CompilerSupportTest, TheTableIsRegisteredInItsOrder) {
    // Takes index 0, so the names below must follow at index k + 1: "$ERROR" at 1, "ERROR" at 2.
    // This shows that registration appends to a table already in use.
    Code_Function_Add("before", Noop, 0, 0);
    JS_RegisterCompilerSupport();
    const char* names[] = {"$ERROR", "ERROR", "testFailed", "@@typeof@@", "@@new@@", "@@delete@@", "@@try_hook@@",
                           "@@try_unhook@@", "@@throw@@", "@@finish_catch@@", "@@finish_finally@@", "@@script_ref@@",
                           "@@instanceof@@", "@@This@@", "@@Other@@", "@@GlobalScope@@", "@@NewVSLArray@@",
                           "@@NewArray@@", "@@NewObject@@", "@@NewProperty@@", "@@ForInIterator@@",
                           "@@ForInIteratorGetNext@@", "@@ForInIteratorDelete@@"};
    // The builders, "@@new@@" and the for-in builtins take their arguments as the code passes them,
    // whatever their registered count.
    const int32_t counts[] = {1, 1, 1, 1, 1, 1, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // For these names the registered count is no limit: "@@new@@" is registered with 1 but takes
    // from 0 to BUILTIN_ARGS_ANY arguments, while "@@try_hook@@", not in the set, takes exactly
    // its 2.
    const std::set<std::string> asPassed = {"@@new@@",        "@@script_ref@@",    "@@NewVSLArray@@",
                                            "@@NewArray@@",   "@@NewObject@@",     "@@NewProperty@@",
                                            "@@ForInIterator@@", "@@ForInIteratorGetNext@@", "@@ForInIteratorDelete@@"};
    for (int32_t k = 0; k < int32_t(std::size(names)); ++k) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // Neither -5 nor the null pointers are expected results, so an output that GetInfo leaves
        // unwritten fails the checks.
        int32_t argCount = -5;
        uint8_t flag = 0;
        Code_Function_GetInfo(k + 1, name, routine, argCount, flag);
        ASSERT_NE(name, nullptr) << k;
        EXPECT_STREQ(name, names[k]);
        EXPECT_EQ(argCount, counts[k]) << names[k];
        const BuiltinTakes takes = Code_Function_Table().entries[k + 1].takes;
        EXPECT_EQ(takes.least, asPassed.count(names[k]) ? 0 : counts[k]) << names[k];
        EXPECT_EQ(takes.most, asPassed.count(names[k]) ? BUILTIN_ARGS_ANY : counts[k]) << names[k];
        EXPECT_EQ(flag, 1) << names[k];
    }
    // Registration starts the model: the core now reads properties through it.
    QxObjectBase* o = JS_NewObject();
    JS_PutValue(o, "p", Real(3), 0);
    ScriptValue out = Undefined();
    JS_GetProperty(o, out, "p");
    EXPECT_EQ(out.real, 3);
}

TEST_F(CompilerSupportTest, TypeOfTable) {
    ScriptValue text = Str("s");
    ScriptValue array = Run(JS_NewVSLArray, {Real(1)});
    // The less obvious rows: an unset value answers like undefined, null answers "object", and an
    // array value that is not a script object gives "[[unknown]]".
    const struct {
        ScriptValue value;
        const char* type;
    } cases[] = {
        {Real(1), "number"},        {ScriptValue::FromInt64(2), "number"},  {ScriptValue::FromInt32(2), "number"},
        {text, "string"},           {Undefined(), "undefined"},             {Unset(), "undefined"},
        {Null(), "object"},         {ScriptValue::FromBool(false), "boolean"}, {array, "[[unknown]]"},
        {JS_ObjectValue(JS_NewObject()), "object"},
        {JS_ObjectValue(NativeFunction(Noop)), "function"},
    };
    for (const auto& c : cases) {
        ScriptValue result = Run(JS_TypeOf, {c.value});
        EXPECT_EQ(Text(result), c.type);
        result.FreePayload();
    }
    text.FreePayload();
    array.FreePayload();
}

TEST_F(CompilerSupportTest, ObjectLiteralKeepsEveryPairAndFindsTheLastOfAName) {
    ScriptValue a = Str("a"), first = Str("first"), second = Str("second");
    // Arguments alternate name and value, here the same name twice. Both pairs stay in the
    // property table, and a lookup returns the later one.
    ScriptValue object = Run(JS_NewObjectLiteral, {a, first, a, second});
    ASSERT_EQ(object.Kind(), VALUE_OBJECT);
    int32_t named = 0;
    // Walks the nodes themselves, because a lookup by name stops at one match and could not show
    // that the shadowed pair is still there.
    object.obj->m_pProperties->ForEachNode([&named](const VariableListNode& node) {
        if (node.key.GetText() && std::string(node.key.GetText()) == "a") ++named;
    });
    EXPECT_EQ(named, 2);
    ScriptValue out = Undefined();
    JS_GetProperty(object.obj, out, "a");
    EXPECT_EQ(Text(out), "second");
    EXPECT_EQ(out.flags, JS_FLAGS_ALL);
    // One reference is held by this test and one by the shadowed member, so a repeated name does
    // not release the earlier value.
    EXPECT_EQ(RefCount(first), 2);
    out.FreePayload();
    // An odd count's last name gets undefined.
    ScriptValue odd = Run(JS_NewObjectLiteral, {a});
    JS_GetProperty(odd.obj, out, "a");
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    for (ScriptValue* v : {&a, &first, &second}) v->FreePayload();
}

TEST_F(CompilerSupportTest, BuildersOfPairsArraysAndDeletion) {
    QxObjectBase* setter = NativeFunction(Noop);
    QxObjectBase* getter = NativeFunction(Noop);
    // The setter is passed first, but the pair stores the getter in slot 0 and the setter in slot
    // 1.
    ScriptValue pair = Run(JS_NewProperty, {JS_ObjectValue(setter), JS_ObjectValue(getter)});
    ASSERT_TRUE(JS_IsAccessorPair(pair));
    EXPECT_EQ(pair.obj->GetSlot(0)->obj, getter);
    EXPECT_EQ(pair.obj->GetSlot(0)->Kind(), VALUE_ACCESSOR);
    EXPECT_EQ(pair.obj->GetSlot(1)->obj, setter);
    // A number in the setter's place is not an error; that half of the pair just stays unset.
    ScriptValue half = Run(JS_NewProperty, {Real(1), JS_ObjectValue(getter)});
    EXPECT_EQ(half.obj->GetSlot(1)->Kind(), VALUE_UNSET);

    ScriptValue text = Str("t");
    ScriptValue array = Run(JS_NewVSLArray, {Real(4), text});
    ASSERT_EQ(array.Kind(), VALUE_ARRAY);
    ASSERT_EQ(array.arr->rowCount, 1);
    EXPECT_EQ(array.arr->rows[0].length, 2);
    EXPECT_EQ(array.arr->rows[0].items[0].real, 4);
    // The array holds its own reference beside the test's, 1 + 1 = 2, and freeing the array must
    // give back exactly that one.
    EXPECT_EQ(RefCount(text), 2);
    array.FreePayload();
    EXPECT_EQ(RefCount(text), 1);

    // Called without Run, because the builtin changes its argument in place and Run would hide
    // that in its copy. The result starts as 9 to prove that it is overwritten with undefined.
    ScriptValue args[] = {text};
    ScriptValue result = Real(9);
    JS_DeleteValue(result, nullptr, nullptr, 1, args);
    EXPECT_EQ(args[0].Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(args[0].flags, 0u);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

TEST_F(CompilerSupportTest, SelfOtherGlobalAndScriptErrors) {
    QxObjectBase* self = JS_NewObject();
    QxObjectBase* other = JS_NewObject();
    QxObjectBase* global = JS_NewObject();
    JS_Standard().global = global;
    JS_RegisterCompilerSupport();  // a fresh start forgets the global object
    EXPECT_EQ(JS_Standard().global, nullptr);
    // Has to be set again after registration, or "@@GlobalScope@@" below would have no object to
    // return.
    JS_Standard().global = global;
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("@@This@@", id));
    const char* names[] = {"@@This@@", "@@Other@@", "@@GlobalScope@@"};
    QxObjectBase* expected[] = {self, other, global};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(Code_Function_Find(names[k], id));
        ScriptValue result = Undefined();
        Code_Function_Table().entries[id].routine(result, JS_AsInstance(self), JS_AsInstance(other), 0, nullptr);
        EXPECT_EQ(result.kind, uint32_t(VALUE_OBJECT)) << names[k];
        EXPECT_EQ(result.obj, expected[k]) << names[k];
    }
    ASSERT_TRUE(Code_Function_Find("testFailed", id));
    ScriptValue text = Str("assertion 3");
    ScriptValue result = Undefined();
    Code_Function_Table().entries[id].routine(result, nullptr, nullptr, 1, &text);
    EXPECT_EQ(ErrorText(), "assertion 3");
    text.FreePayload();
}

TEST_F(CompilerSupportTest, ForInBuiltinsCheckTheirIterator) {
    JS_RegisterCompilerSupport();
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("@@ForInIteratorDelete@@", id));
    ScriptValue arg = Undefined();
    ScriptValue result = Undefined();
    Code_Function_Table().entries[id].routine(result, nullptr, nullptr, 1, &arg);
    // Undefined passes silently, as when there is no iterator to delete, whereas the number 1 in
    // the iterator's place raises the error.
    EXPECT_FALSE(Runtime_Error_Flag());
    arg = Real(1);
    Code_Function_Table().entries[id].routine(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(ErrorText(),
              "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
    // Without clearing the flag, the last check would pass on the error left by the delete
    // builtin.
    Runtime_Error_ClearFlag();
    ASSERT_TRUE(Code_Function_Find("@@ForInIteratorGetNext@@", id));
    Code_Function_Table().entries[id].routine(result, nullptr, nullptr, 1, &arg);
    EXPECT_TRUE(Runtime_Error_Flag());
}

TEST_F(CompilerSupportTest, NewAndInstanceOfGoThroughTheInternalMethods) {
    FakeVM::current = &frame;
    ScriptValue hook[] = {Real(10), Real(-1)};
    // With a hook set on the current frame, the throws below stay pending for JS_IsUnwinding
    // instead of ending as unhandled exceptions.
    Run(JS_TryHook, {hook[0], hook[1]});
    QxObjectBase* constructor = NativeFunction(Noop);
    // JS_New and JS_InstanceOf find their work in these internal properties. With the Boolean
    // creator as [[Construct]], constructing with 1 must give an object whose [[PrimitiveValue]]
    // is 1.
    constructor->AddPointerProperty("[[Construct]]", reinterpret_cast<void*>(&JS_CreateBooleanObject), 0);
    constructor->AddPointerProperty("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), 0);
    JS_MakePrototypeSlot(constructor);
    ScriptValue made = Run(JS_New, {JS_ObjectValue(constructor), Real(1)});
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(JS_OwnNamed(made.obj, "[[PrimitiveValue]]")->real, 1);
    ScriptValue plain = JS_ObjectValue(JS_NewObject());
    // Slot 0 of the constructor holds its prototype object. Linking plain to that object is what
    // makes it an instance.
    JS_SetPrototype(plain.obj, JS_ObjectOf(*constructor->GetSlot(0)));
    EXPECT_EQ(Run(JS_InstanceOf, {JS_ObjectValue(constructor), plain}).real, 1);
    // A number on the left is simply no instance and gives 0; an unset left side throws instead,
    // as the table below shows.
    EXPECT_EQ(Run(JS_InstanceOf, {JS_ObjectValue(constructor), Real(3)}).real, 0);

    // For JS_InstanceOf the first argument is the right-hand side and the second the left-hand
    // side. An unset value gives a ReferenceError, and a value of the wrong kind a TypeError.
    const struct {
        std::vector<ScriptValue> args;
        BuiltinRoutine routine;
        const char* name;
        const char* message;
    } throws[] = {
        {{Unset()}, JS_New, "ReferenceError", "Trying to find a constructor which does not exist"},
        {{Real(2)}, JS_New, "TypeError", "Trying to construct something which isn't an object"},
        {{plain}, JS_New, "TypeError", "Trying to construct something that isn't a function"},
        {{JS_ObjectValue(constructor), Unset()}, JS_InstanceOf, "ReferenceError", "lhs of instanceof does not exist"},
        {{Unset(), plain}, JS_InstanceOf, "ReferenceError", "rhs of instanceof does not exist"},
        {{Real(1), plain}, JS_InstanceOf, "TypeError", "Trying to look for instances of something which isn't an object"},
        {{plain, plain}, JS_InstanceOf, "TypeError", "Trying to find instances of something which isn't a function (2)"},
    };
    for (const auto& t : throws) {
        Run(t.routine, t.args);
        ASSERT_TRUE(JS_IsUnwinding()) << t.message;
        ScriptValue taken = Undefined();
        // The exception is taken and the catch finished within the pass, so the next pass's
        // JS_IsUnwinding answers for its own throw.
        JS_TakeUnwinding(taken);
        Run(JS_FinishCatch, {});
        ScriptValue field = Undefined();
        JS_GetProperty(taken.obj, field, "name");
        EXPECT_EQ(Text(field), t.name) << t.message;
        JS_GetProperty(taken.obj, field, "message");
        EXPECT_EQ(Text(field), t.message);
        field.FreePayload();
    }
    // A prototype slot that holds no object: code 2 of [[HasInstance]].
    *constructor->GetSlot(0) = Real(5);
    Run(JS_InstanceOf, {JS_ObjectValue(constructor), plain});
    ScriptValue field = Undefined();
    // Nothing takes this exception off; its message is read in place through JS_ExceptionValue.
    JS_GetProperty(JS_ExceptionValue().obj, field, "message");
    EXPECT_EQ(Text(field), "Left-hand side of instanceof is not an object");
    field.FreePayload();
    // A throw that meets a hook must not also be reported as a runtime error.
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(CompilerSupportTest, BuiltinGlobalNames) {
    for (const char* name : {"room", "argument15", "view_camera", "undefined", "application_surface", "view_yview"})
        EXPECT_TRUE(Variable_IsBuiltinGlobalName(name)) << name;
    // Instance variables are not global names, case matters ("Room" fails where "room" passes),
    // and the arguments end at argument15.
    for (const char* name : {"x", "image_index", "Room", "argument16", ""})
        EXPECT_FALSE(Variable_IsBuiltinGlobalName(name)) << name;
}

// Two resource families: sprites 0 "x" and 1 (missing), then sounds 0 "y" and 1 "x".
int32_t Two() { return 2; }
bool SpriteExists(int32_t i) { return i == 0; }
const char* SpriteName(int32_t) { return "x"; }
bool SoundExists(int32_t) { return true; }
const char* SoundName(int32_t i) { return i == 0 ? "y" : "x"; }

TEST_F(CompilerSupportTest, ResourceObjectTakesTheLaterFamilysIndex) {
    // A family is a count, an existence test and a name lookup by index. Name "x" belongs to
    // sprite 0 and sound 1; the sounds come later, so "x" ends as 1, while "y" keeps its own index
    // 0.
    const JS_ResourceFamily families[] = {{Two, SpriteExists, SpriteName}, {Two, SoundExists, SoundName}};
    JS_SetResourceFamilies(families);
    QxObjectBase* global = JS_NewObject();
    JS_Standard().global = global;
    JS_CreateResourceObject();
    ScriptValue resources = Undefined();
    JS_GetProperty(global, resources, "resource");
    ASSERT_EQ(resources.Kind(), VALUE_OBJECT);
    // Enumerable is the whole flag set, so the writable flag must be absent here and on the
    // members.
    EXPECT_EQ(resources.flags, uint32_t(VALUE_FLAG_ENUMERABLE));
    ScriptValue out = Undefined();
    JS_GetProperty(resources.obj, out, "x");
    EXPECT_EQ(out.real, 1);
    EXPECT_EQ(out.flags, uint32_t(VALUE_FLAG_ENUMERABLE));
    JS_GetProperty(resources.obj, out, "y");
    EXPECT_EQ(out.real, 0);
}

}  // namespace
