/*
 * Checks the methods of Function.prototype, the Object constructor and its static functions,
 * freezing and sealing, and a put on an undefined property. The tests build plain objects or
 * arrays, run a method on them and read the outcome from property flags, the element storage or
 * the thrown message. Calls that reach the recorder leave their receiver, argument count and first
 * argument in variables of the file, so these have to be reset before a call that may be refused.
 * Thrown clears the pending exception as it reads it, so it belongs right after the step it
 * checks.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "script/JS_Array.h"
#include "script/JS_CompilerSupport.h"
#include "script/JS_Put.h"
#include "Test_ObjectMethods.h"

using namespace scripttest;

namespace {

// What the last call of Record saw.
QxObjectBase* g_this = nullptr;
// Minus one means that no call got through, which a count of 0 could not say, as a call without
// arguments also gives 0.
int32_t g_argc = -1;
// Not reset between calls by the tests, so it keeps what the last call that reached Record was
// given.
double g_firstArg = 0;
// The fixed answer 42 lets a caller see that the result was handed back through apply or call.
void Record(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    g_this = JS_Self(self);
    g_argc = argc;
    g_firstArg = argc > 0 ? JS_NumberOf(args[0]) : 0;
    JS_SetReal(result, 42);
}

// A getter with a new answer on every read.
double g_ticks = 0;
// The counter is not set back between tests, so a test can compare two reads with each other but
// not with a fixed number.
void Tick(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { JS_SetReal(result, ++g_ticks); }

// Adds a recording function and a reader of name arrays to the standard objects. The base
// constructor has already made the builtin objects when the recorder is created, and the recorder
// needs them: toString, apply and call are looked up along its prototype chain.
class ObjectMethodsTest : public StandardObjectsTest {
protected:
    ObjectMethodsTest() {
        g_this = nullptr;
        g_argc = -1;
        recorder = JS_MakeBuiltinFunction(Record, 0, false);
    }
    // Reads the element storage directly, not through the array's properties, and checks on the
    // way that each name carries all flags. The value must hold an object, as its pointer is used
    // unchecked; an object without storage gives an empty list.
    std::vector<std::string> NameList(const ScriptValue& array) {
        std::vector<std::string> names;
        QxObjectBase* storage = JS_ElementStorage(array.obj);
        for (int32_t k = 0; storage && k < storage->m_slotCount; ++k) {
            names.push_back(Text(storage->m_slots[k]));
            EXPECT_EQ(storage->m_slots[k].flags, JS_FLAGS_ALL);
        }
        return names;
    }
    QxObjectBase* recorder = nullptr;
};

// The methods are found by name and run through JS_Call, so a method can be taken from one object
// and run on another that does not have it.
TEST_F(ObjectMethodsTest, FunctionToStringApplyAndCall) {
    ScriptValue text = Call(recorder, "toString");
    EXPECT_EQ(Text(text), "function () {}");
    text.FreePayload();
    QxObjectBase* plain = JS_NewObject();
    // The method comes from Function.prototype but runs on a plain object, which is no function,
    // so it throws.
    Call(plain, "toString", {}, JS_Standard().functionPrototype);
    EXPECT_EQ(Thrown(), "NoMessage");
    // Function.prototype is refused too, although the method is its own.
    Call(JS_Standard().functionPrototype, "toString");
    EXPECT_EQ(Thrown(), "NoMessage");

    QxObjectBase* lengthZero = JS_NewObject();
    JS_PutValue(lengthZero, "length", Real(0), JS_FLAGS_ALL);
    QxObjectBase* two = JS_NewObject();
    // Only element 0 exists, yet the length says 2: the argument count must follow the length and
    // not the elements that are there.
    JS_PutValue(two, "length", Real(2), JS_FLAGS_ALL);
    JS_PutValue(two, "0", Real(5), JS_FLAGS_ALL);
    QxObjectBase* huge = JS_NewObject();
    // 4e9 is more than an int32_t argument count can hold. The object has no elements, so the
    // length alone has to bring the refusal.
    JS_PutValue(huge, "length", Real(4e9), JS_FLAGS_ALL);
    QxObjectBase* receiver = JS_NewObject();
    const struct {
        const char* method;
        std::vector<ScriptValue> args;
        // Null here, with a count of -1, means that the recorder must not run at all. An undefined
        // receiver becomes the global object. The receiver is not counted as an argument: call
        // with a receiver, 7 and 8 gives a count of 2.
        QxObjectBase* expectedThis;
        int32_t expectedArgc;
        const char* error;
    } cases[] = {
        {"apply", {Obj(receiver), Obj(lengthZero)}, receiver, 0, ""},
        {"apply", {Obj(receiver), Null()}, receiver, 0, ""},
        {"apply", {Undefined()}, global, 0, ""},
        {"apply", {Obj(receiver), Obj(two)}, receiver, 2, ""},
        {"apply", {Obj(receiver), Real(3)}, nullptr, -1, "Second argument to Function.prototype.apply is not an object"},
        {"apply", {Obj(receiver), Obj(huge)}, nullptr, -1, "Too many arguments for Function.prototype.apply"},
        {"call", {Undefined(), Real(7)}, global, 1, ""},
        {"call", {Obj(receiver), Real(7), Real(8)}, receiver, 2, ""},
    };
    for (const auto& c : cases) {
        // Reset for each case, or a refused call would seem to have run with the values of the
        // case before.
        g_this = nullptr;
        g_argc = -1;
        ScriptValue result = Call(recorder, c.method, c.args);
        EXPECT_EQ(Thrown(), c.error) << c.method;
        EXPECT_EQ(g_this, c.expectedThis) << c.method;
        EXPECT_EQ(g_argc, c.expectedArgc) << c.method;
        // The 42 can only come back where the recorder ran, so the refused cases are left out.
        if (!*c.error) {
            EXPECT_EQ(result.real, 42);
        }
    }
    // The last case passed the receiver, 7 and 8, so the first argument seen is 7 and not the
    // receiver.
    EXPECT_EQ(g_firstArg, 7);
    // Here the method is found on the recorder but run on the plain object, which cannot be
    // called.
    Call(plain, "call", {}, recorder);
    EXPECT_EQ(Thrown(), "Using Function.prototype.call on a non-callable object");
}

// Object called as a function, without new: an object comes back as itself, while null and
// undefined each give a new plain object.
TEST_F(ObjectMethodsTest, ObjectConstructorForms) {
    QxObjectBase* object = Global("Object");
    QxObjectBase* o = JS_NewObject();
    ScriptValue same = Undefined();
    ScriptValue args[] = {Obj(o)};
    JS_Call(global, same, object, 1, args);
    EXPECT_EQ(same.obj, o);
    // The loop variable is a copy, so its address can be passed as an argument array of one.
    for (ScriptValue arg : {Null(), Undefined()}) {
        ScriptValue fresh = Undefined();
        JS_Call(global, fresh, object, 1, &arg);
        ASSERT_EQ(fresh.Kind(), VALUE_OBJECT);
        EXPECT_TRUE(JS_HasClass(fresh.obj, "Object"));
        EXPECT_NE(fresh.obj, o);
    }
}

// new Object(v): primitives become their wrappers, an object is itself, the rest a plain object;
// a primitive that cannot be wrapped throws.
TEST_F(ObjectMethodsTest, ObjectConstructedByArgumentKind) {
    QxObjectBase* o = JS_NewObject();
    const struct {
        ScriptValue arg;
        const char* wrapper;
    } cases[] = {{Real(5), "Number"}, {ScriptValue::FromInt64(5), "Number"}, {Str("s"), "String"},
                 {ScriptValue::FromBool(true), "Boolean"}, {Null(), "Object"}, {Undefined(), "Object"}};
    for (const auto& c : cases) {
        // JS_New takes the constructor as element 0 and the arguments after it, so a count of 2
        // means one argument.
        ScriptValue args[] = {Obj(Global("Object")), c.arg};
        ScriptValue made = Undefined();
        JS_New(made, nullptr, nullptr, 2, args);
        ASSERT_EQ(made.Kind(), VALUE_OBJECT) << c.wrapper;
        EXPECT_TRUE(JS_HasClass(made.obj, c.wrapper)) << c.wrapper;
        // Nothing else releases the values of the table, so the text of the "s" case is let go
        // here, after the checks on its wrapper.
        args[1].FreePayload();
    }
    ScriptValue same = Undefined(), none = Undefined();
    ScriptValue withObject[] = {Obj(Global("Object")), Obj(o)};
    JS_New(same, nullptr, nullptr, 2, withObject);
    EXPECT_EQ(same.obj, o);
    // A count of 1 covers the constructor only. The object still standing in element 1 must be
    // ignored, so the result is a new object and not o.
    JS_New(none, nullptr, nullptr, 1, withObject);
    ASSERT_EQ(none.Kind(), VALUE_OBJECT);
    EXPECT_TRUE(JS_HasClass(none.obj, "Object"));
    EXPECT_NE(none.obj, o);

    // Without the Number constructor 5 has no wrapper, which brings about the failure. It is not
    // put back, so checks that need it have to stand above this line.
    JS_Standard().numberConstructor = nullptr;
    ScriptValue failed = Undefined();
    ScriptValue number[] = {Obj(Global("Object")), Real(5)};
    JS_New(failed, nullptr, nullptr, 2, number);
    EXPECT_EQ(Thrown(), "Could not convert argument to new Object");
    // Called as a function, the same failure is a bare TypeError.
    JS_Call(global, failed, Global("Object"), 1, &number[1]);
    EXPECT_EQ(Thrown(), "NoMessage");
}

TEST_F(ObjectMethodsTest, PrototypesAndCreate) {
    // Object.prototype is the end of the chain, which is reported as null and not as undefined.
    ScriptValue proto = Static("Object", "getPrototypeOf", {Obj(JS_Standard().objectPrototype)});
    EXPECT_EQ(proto.Kind(), VALUE_NULL);
    proto = Static("Object", "getPrototypeOf", {Obj(JS_NewObject())});
    EXPECT_EQ(proto.obj, JS_Standard().objectPrototype);
    Static("Object", "getPrototypeOf", {Real(1)});
    EXPECT_EQ(Thrown(), "NoMessage");

    // A null prototype is allowed and gives an object with no chain at all, not one that falls
    // back to Object.prototype.
    ScriptValue bare = Static("Object", "create", {Null()});
    ASSERT_EQ(bare.Kind(), VALUE_OBJECT);
    EXPECT_EQ(JS_PrototypeOf(bare.obj), nullptr);

    QxObjectBase* p = JS_NewObject();
    QxObjectBase* described = JS_NewObject();
    JS_PutValue(described, "value", Real(9), JS_FLAGS_ALL);
    // The descriptor says nothing of writable or configurable, and what is left out counts as
    // false. So "x" ends up with the enumerable flag alone, although the descriptor's own
    // properties carry all flags.
    JS_PutValue(described, "enumerable", ScriptValue::FromBool(true), JS_FLAGS_ALL);
    // Each property of this object is a name to define, and its value is the descriptor for that
    // name.
    QxObjectBase* properties = JS_NewObject();
    JS_PutValue(properties, "x", Obj(described), JS_FLAGS_ALL);
    ScriptValue made = Static("Object", "create", {Obj(p), Obj(properties)});
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(JS_PrototypeOf(made.obj), p);
    ASSERT_NE(JS_OwnNamed(made.obj, "x"), nullptr);
    EXPECT_EQ(JS_OwnNamed(made.obj, "x")->real, 9);
    EXPECT_EQ(JS_OwnNamed(made.obj, "x")->flags, VALUE_FLAG_ENUMERABLE);
    // The property belongs to the new object; its prototype must stay as it was.
    EXPECT_EQ(JS_OwnNamed(p, "x"), nullptr);
}

TEST_F(ObjectMethodsTest, FreezeAndSealWithTheThrowFlag) {
    struct Case {
        const char* method;
        bool frozen;
        bool sealed;
    };
    for (const Case& c : {Case{"freeze", true, true}, Case{"seal", false, true}}) {
        QxObjectBase* o = JS_NewObject();
        JS_PutValue(o, "w", Real(1), JS_FLAGS_ALL);
        ScriptValue back = Static("Object", c.method, {Obj(o)});
        EXPECT_EQ(back.obj, o);
        // The answers are read as numbers, so true compares equal to 1 and false to 0.
        EXPECT_EQ(Static("Object", "isFrozen", {Obj(o)}).real, c.frozen) << c.method;
        EXPECT_EQ(Static("Object", "isSealed", {Obj(o)}).real, c.sealed) << c.method;
        // Sealing stops new properties just as freezing does; the two differ only in whether
        // existing values can be written.
        EXPECT_EQ(Static("Object", "isExtensible", {Obj(o)}).real, 0) << c.method;
        if (c.frozen) {
            // With the throw flag the refused write throws. Without it the write of 3 is dropped
            // silently, and the value is still 1 after both.
            JS_Put(o, Real(2), "w", true);
            EXPECT_EQ(Thrown(), "NoMessage");
            JS_Put(o, Real(3), "w", false);
            EXPECT_FALSE(JS_ExceptionPending());
            EXPECT_EQ(JS_OwnNamed(o, "w")->real, 1);
        }
    }
    // An accessor pair stays a pair, its getter still answering, and only loses "configurable".
    QxObjectBase* ticking = JS_NewObject();
    QxObjectBase* pair = JS_NewAccessorPairObject();
    *pair->GetSlot(0) = Obj(JS_MakeBuiltinFunction(Tick, 0, false));
    // The assignment above fills the whole slot, its kind included, so the accessor kind has to be
    // set after it. Slot 0 holds the getter.
    pair->GetSlot(0)->kind = VALUE_ACCESSOR;
    JS_PutValue(ticking, "tick", Obj(pair), VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
    // Clears the error text of earlier steps, so that the check for an empty text below speaks for
    // the freeze and the two reads alone.
    Runtime_Error_ClearFlag();
    Static("Object", "freeze", {Obj(ticking)});
    ASSERT_TRUE(JS_IsAccessorPair(*JS_OwnNamed(ticking, "tick")));
    EXPECT_EQ(JS_OwnNamed(ticking, "tick")->flags, uint32_t(VALUE_FLAG_WRITABLE));
    // The pair still has the writable flag, which would make a plain value count as not frozen;
    // for a pair it is ignored.
    EXPECT_EQ(Static("Object", "isFrozen", {Obj(ticking)}).real, 1);
    ScriptValue first = Undefined(), second = Undefined();
    JS_GetValue(ticking, first, "tick");
    JS_GetValue(ticking, second, "tick");
    // Two reads that differ by one tick show that the getter runs on each read and that freeze did
    // not store one of its answers as a plain value.
    EXPECT_EQ(second.real, first.real + 1);
    EXPECT_EQ(ErrorText(), "");
    // Non-enumerable properties count too.
    QxObjectBase* writable = JS_NewObject();
    // Writable but not configurable: without extensions the object is sealed, but not yet frozen.
    JS_PutValue(writable, "w", Real(1), VALUE_FLAG_WRITABLE);
    Static("Object", "preventExtensions", {Obj(writable)});
    EXPECT_EQ(Static("Object", "isFrozen", {Obj(writable)}).real, 0);
    EXPECT_EQ(Static("Object", "isSealed", {Obj(writable)}).real, 1);
    QxObjectBase* configurable = JS_NewObject();
    // The other way round: the configurable flag alone keeps the object from counting as sealed.
    JS_PutValue(configurable, "c", Real(1), VALUE_FLAG_CONFIGURABLE);
    Static("Object", "preventExtensions", {Obj(configurable)});
    EXPECT_EQ(Static("Object", "isSealed", {Obj(configurable)}).real, 0);
}

// Freezing or sealing an Array reaches its elements and its "length" accessor, which ends up
// read-only either way: writing it would release sealed elements.
TEST_F(ObjectMethodsTest, FreezeAndSealOfAnArray) {
    struct Case {
        const char* method;
        bool frozen;
    };
    for (const Case& c : {Case{"freeze", true}, Case{"seal", false}}) {
        ScriptValue made = Undefined();
        ScriptValue elements[] = {Real(1), Real(2)};
        JS_NewArrayLiteral(made, nullptr, nullptr, 2, elements);
        QxObjectBase* array = made.obj;
        // Clears the error text so that the check below speaks for the freeze or seal alone.
        Runtime_Error_ClearFlag();
        ScriptValue back = Static("Object", c.method, {Obj(array)});
        EXPECT_EQ(Thrown(), "") << c.method;
        EXPECT_EQ(ErrorText(), "") << c.method;
        EXPECT_EQ(back.obj, array) << c.method;
        EXPECT_EQ(Static("Object", "isFrozen", {Obj(array)}).real, c.frozen) << c.method;
        EXPECT_EQ(Static("Object", "isSealed", {Obj(array)}).real, 1) << c.method;
        // Three writes without the throw flag: to an element, past the end and to the length. The
        // sealed array takes only the first, so element 0 becomes 9; the frozen one takes none and
        // keeps 1. Both keep two elements.
        JS_Put(array, Real(9), "0", false);
        JS_Put(array, Real(9), "2", false);
        JS_Put(array, Real(1), "length", false);
        QxObjectBase* storage = JS_ElementStorage(array);
        ASSERT_EQ(storage->m_slotCount, 2) << c.method;
        EXPECT_EQ(storage->m_slots[0].real, c.frozen ? 1 : 9) << c.method;
        ScriptValue length = Undefined();
        JS_GetValue(array, length, "length");
        EXPECT_EQ(length.real, 2) << c.method;
        // The same write with the throw flag is an error for the sealed array too, although its
        // elements can still be written.
        JS_Put(array, Real(0), "length", true);
        EXPECT_EQ(Thrown(), "NoMessage") << c.method;
    }
    // Other arrays keep a writable length.
    ScriptValue other = Undefined();
    ScriptValue element = Real(5);
    JS_NewArrayLiteral(other, nullptr, nullptr, 1, &element);
    // This array is made after the loop, so a length that still empties it shows that the
    // read-only state stays with the frozen and sealed arrays and does not reach what arrays
    // share.
    JS_Put(other.obj, Real(0), "length", false);
    EXPECT_EQ(JS_ElementStorage(other.obj)->m_slotCount, 0);
}

TEST_F(ObjectMethodsTest, KeysAgainstOwnPropertyNames) {
    QxObjectBase* o = JS_NewObject();
    JS_PutValue(o, "seen", Real(1), JS_FLAGS_ALL);
    // Writable but not enumerable, so keys leaves it out while getOwnPropertyNames lists it.
    JS_PutValue(o, "hidden", Real(2), VALUE_FLAG_WRITABLE);
    ScriptValue keys = Static("Object", "keys", {Obj(o)});
    EXPECT_EQ(NameList(keys), std::vector<std::string>{"seen"});
    ScriptValue all = Static("Object", "getOwnPropertyNames", {Obj(o)});
    std::vector<std::string> names = NameList(all);
    // Sorted first, so that the check does not depend on the order in which the names are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"hidden", "seen"}));
    ScriptValue descriptor = Static("Object", "getOwnPropertyDescriptor", {Obj(o), Str("hidden")});
    ASSERT_EQ(descriptor.Kind(), VALUE_OBJECT);
    EXPECT_EQ(JS_OwnNamed(descriptor.obj, "value")->real, 2);
    // A string is refused here and not wrapped in an object first.
    Static("Object", "keys", {Str("text")});
    EXPECT_EQ(Thrown(), "NoMessage");
}

TEST_F(ObjectMethodsTest, PutOnAnUndefinedOwnPropertyRedefinesItWithAllFlags) {
    QxObjectBase* o = JS_NewObject();
    // With flags 0 a put on a property that holds a value is refused. One that holds undefined is
    // defined anew instead, so the flags go from 0 to all.
    JS_PutValue(o, "u", Undefined(), 0);
    JS_Put(o, Real(4), "u", false);
    EXPECT_EQ(JS_OwnNamed(o, "u")->real, 4);
    EXPECT_EQ(JS_OwnNamed(o, "u")->flags, JS_FLAGS_ALL);
}

// Lengths as the standard objects are made; Function compiles nothing, so calling or
// constructing it yields undefined.
TEST_F(ObjectMethodsTest, ConstructorLengthsAndTheFunctionConstructor) {
    const struct {
        const char* name;
        double length;
    } constructors[] = {{"Function", 0},    {"Object", 1},         {"Array", 0},          {"String", 1},
                        {"Boolean", 0},     {"Number", 0},         {"Error", 0},          {"EvalError", 0},
                        {"RangeError", 0},  {"ReferenceError", 0}, {"SyntaxError", 0},    {"TypeError", 0},
                        {"URIError", 0},    {"Date", 7},           {"RegExp", 0}};
    for (const auto& c : constructors) {
        ScriptValue length = Undefined();
        JS_GetValue(Global(c.name), length, "length");
        EXPECT_EQ(length.real, c.length) << c.name;
    }
    for (const char* name : {"toString", "valueOf", "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable",
                             "toLocaleString"}) {
        ScriptValue length = Undefined();
        JS_GetValue(Member(JS_Standard().objectPrototype, name), length, "length");
        EXPECT_EQ(length.real, 0) << name;
    }
    ScriptValue called = Undefined();
    ScriptValue source = Str("return 1");
    JS_Call(global, called, Global("Function"), 1, &source);
    EXPECT_EQ(Thrown(), "");
    EXPECT_EQ(called.Kind(), VALUE_UNDEFINED);
    ScriptValue constructed = Undefined();
    ScriptValue args[] = {Obj(Global("Function")), source};
    JS_New(constructed, nullptr, nullptr, 2, args);
    EXPECT_EQ(Thrown(), "");
    EXPECT_EQ(constructed.Kind(), VALUE_UNDEFINED);
    // Both calls used the same text, and args holds only a copy of the value, so it is released
    // once, after the last use.
    source.FreePayload();
}

}  // namespace
