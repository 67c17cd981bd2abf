/*
 * Exercises the object model beneath the script built-ins: property reads along the prototype
 * chain, the rules for writing, defining and deleting, property descriptors, value comparison and
 * the text form of objects. Tests build small objects with JS_NewObject and JS_PutValue, call one
 * engine routine and inspect the value, flags or return code it leaves. Reference counts of
 * strings show who holds a value at a given moment, so the order of calls inside those tests
 * matters. Internal properties such as [[Extensible]] are ordinary named entries, which lets a
 * test overwrite them to change an object's behaviour.
 */
#include <cmath>
#include <limits>
#include <string>

#include "core/Value_Ops.h"
#include "script/JS_Arguments.h"
#include "script/JS_Convert.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

class ScriptObjectTest : public ScriptTest {};

// Holds the this value of the latest GetterSeven call. A test sets it to null before reading, so
// that a getter that did not run cannot pass on an older value.
QxObjectBase* g_lastGetterThis = nullptr;

// Returns a fixed number and records the object it ran on, so one read shows both that the getter
// ran and with which this.
void GetterSeven(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    g_lastGetterThis = JS_Self(self);
    result = ScriptValue::FromReal(7);
}

TEST_F(ScriptObjectTest, NewObjectCarriesItsInternalProperties) {
    QxObjectBase* proto = JS_NewObject();
    // The standard prototype is replaced before the second object is made, because JS_NewObject
    // links a new object to whatever is set at that moment.
    JS_Standard().objectPrototype = proto;
    QxObjectBase* o = JS_NewObject();
    EXPECT_EQ(JS_PrototypeOf(o), proto);
    EXPECT_TRUE(JS_HasClass(o, "Object"));
    EXPECT_GE(o->m_slotCount, 2);
    for (const char* name : {"[[Prototype]]", "[[Class]]", "[[Extensible]]", "[[GetOwnProperty]]", "[[Delete]]",
                             "[[DefineOwnProperty]]"})
        EXPECT_EQ(JS_OwnNamed(o, name)->flags, 0u) << name;
    ScriptValue result = Undefined();
    JS_Object_ToString(result, JS_AsInstance(o), nullptr, 0, nullptr);
    EXPECT_EQ(Text(result), "[object Object]");
    result.FreePayload();
}

// Counts the holders of one string: the local value is one, storing it makes two, and reading it
// into out makes three. Releasing out and deleting the property bring it back to one. The name is
// found two links up the chain, and a name found nowhere gives unset, not undefined.
TEST_F(ScriptObjectTest, GetPropertyWalksThePrototypeChainAndCopiesWithAReference) {
    QxObjectBase* grand = JS_NewObject();
    QxObjectBase* parent = JS_NewObject();
    QxObjectBase* child = JS_NewObject();
    JS_SetPrototype(parent, grand);
    JS_SetPrototype(child, parent);
    ScriptValue text = Str("deep");
    JS_PutValue(grand, "name", text, JS_FLAGS_ALL);
    EXPECT_EQ(RefCount(text), 2);
    ScriptValue out = Undefined();
    JS_GetProperty(child, out, "name");
    EXPECT_EQ(Text(out), "deep");
    EXPECT_EQ(RefCount(text), 3);
    EXPECT_EQ(out.flags, JS_FLAGS_ALL);
    out.FreePayload();
    JS_GetProperty(child, out, "missing");
    EXPECT_EQ(out.Kind(), VALUE_UNSET);
    // A table node and its copies go when the property is deleted.
    JS_Delete(grand, out, "name", false);
    EXPECT_EQ(out.Kind(), VALUE_BOOL);
    EXPECT_EQ(RefCount(text), 1);
    text.FreePayload();
}

// The getter's this is the prototype that holds the property, not the child the read started from,
// where standard JavaScript would pass the child.
TEST_F(ScriptObjectTest, GetterOnAPrototypeRunsWithThatPrototypeAsThis) {
    QxObjectBase* proto = JS_NewObject();
    QxObjectBase* child = JS_NewObject();
    JS_SetPrototype(child, proto);
    JS_PutValue(proto, "seven", JS_ObjectValue(Pair(NativeFunction(GetterSeven), nullptr)), JS_FLAGS_ALL);
    ScriptValue out = Undefined();
    g_lastGetterThis = nullptr;
    JS_GetProperty(child, out, "seven");
    EXPECT_EQ(out.real, 7);
    EXPECT_EQ(g_lastGetterThis, proto);
    // [[Get]] reads the same through the own-property reader.
    JS_GetValue(child, out, "seven");
    EXPECT_EQ(out.real, 7);
}

// The nearest property found decides: an own or inherited one must be writable. When none is
// found, the answer is the object's [[Extensible]] flag. "locked" carries the enumerable flag
// alone, so it blocks a write to the child although the child has no such property itself.
TEST_F(ScriptObjectTest, CanPutFollowsOwnInheritedAndExtensible) {
    QxObjectBase* proto = JS_NewObject();
    QxObjectBase* o = JS_NewObject();
    JS_SetPrototype(o, proto);
    JS_PutValue(proto, "locked", Real(1), VALUE_FLAG_ENUMERABLE);
    JS_PutValue(proto, "open", Real(1), VALUE_FLAG_WRITABLE);
    JS_PutValue(o, "own", Real(1), 0);
    JS_PutValue(o, "hole", Undefined(), 0);  // an own undefined counts as absent
    struct Case {
        const char* name;
        bool extensible;
        bool canPut;
    } cases[] = {
        {"locked", true, false}, {"open", true, true}, {"own", true, false},
        {"hole", true, true},    {"fresh", true, true}, {"fresh", false, false},
    };
    for (const Case& c : cases) {
        // One object serves all rows, so the flag is set to 1 before each; otherwise a row that
        // clears it would affect those after it.
        o->AddRealProperty("[[Extensible]]", 1, 0);
        if (!c.extensible) o->AddRealProperty("[[Extensible]]", 0, 0);
        EXPECT_EQ(JS_CanPut(o, c.name), c.canPut) << c.name << " extensible " << c.extensible;
    }
}

// The answer is 1 when the definition is accepted, 0 when it is refused and 2 when it is refused
// with throwFlag set. A refusal leaves value and flags as they were. Without the configurable
// flag, a property cannot gain configurable or enumerable, and one that is not writable either
// cannot change its value or become writable. Writable alone still allows a new value, as in the
// row going from 1 to 2. A descriptor without a value is accepted but has no effect, even on the
// flags.
TEST_F(ScriptObjectTest, DefineOwnPropertyTable) {
    const uint32_t W = VALUE_FLAG_WRITABLE, E = VALUE_FLAG_ENUMERABLE, C = VALUE_FLAG_CONFIGURABLE;
    struct Case {
        const char* what;
        ScriptValue current;  // unset: absent
        ScriptValue desc;
        bool throwFlag;
        int32_t answer;
        double stored;  // the value read back, NaN when absent
        uint32_t flags;
    } cases[] = {
        {"new property", Unset(), WithFlags(Real(5), W | E), false, 1, 5, W | E},
        {"no value changes nothing", WithFlags(Real(1), E), WithFlags(Unset(), W | C), false, 1, 1, E},
        {"same value and flags", WithFlags(Real(1), 0), WithFlags(Real(1), 0), false, 1, 1, 0},
        {"non-configurable refuses configurable", WithFlags(Real(1), W), WithFlags(Real(2), W | C), false, 0, 1, W},
        {"refusal throws with the flag", WithFlags(Real(1), W), WithFlags(Real(2), W | C), true, 2, 1, W},
        {"non-configurable refuses enumerable", WithFlags(Real(1), W), WithFlags(Real(2), W | E), false, 0, 1, W},
        {"frozen refuses another value", WithFlags(Real(1), 0), WithFlags(Real(2), 0), false, 0, 1, 0},
        {"frozen refuses writable", WithFlags(Real(1), 0), WithFlags(Real(1), W), false, 0, 1, 0},
        {"writable takes another value", WithFlags(Real(1), W), WithFlags(Real(2), W), false, 1, 2, W},
        {"own undefined counts as absent", WithFlags(Undefined(), 0), WithFlags(Real(3), 0), false, 1, 3, 0},
    };
    for (Case& c : cases) {
        QxObjectBase* o = JS_NewObject();
        // An unset current value means the object starts without the property, so nothing is
        // stored for that row.
        if (c.current.Kind() != VALUE_UNSET) JS_PutValue(o, "p", c.current, c.current.flags);
        EXPECT_EQ(JS_DefineOwnProperty(o, "p", c.desc, c.throwFlag), c.answer) << c.what;
        ScriptValue out = Undefined();
        // The property is read back through the own-property reader, which fills in the flags
        // along with the value, so one read checks both.
        JS_GetOwnProperty(o, out, "p");
        EXPECT_EQ(out.real, c.stored) << c.what;
        EXPECT_EQ(out.flags, c.flags) << c.what;
    }
    // A closed object refuses new names even though no existing property stands in the way, and
    // throwFlag again selects the kind of refusal.
    QxObjectBase* closed = JS_NewObject();
    closed->AddRealProperty("[[Extensible]]", 0, 0);
    EXPECT_EQ(JS_DefineOwnProperty(closed, "p", Real(1), false), JS_DEFINE_REFUSED);
    EXPECT_EQ(JS_DefineOwnProperty(closed, "p", Real(1), true), JS_DEFINE_THROW);
}

// The property is configurable, so the definition is not refused earlier and reaches the step that
// compares data with accessor. The return code still says done; the failure shows up in the
// runtime error text alone, so a caller looking just at the code would miss it.
TEST_F(ScriptObjectTest, ChangingBetweenDataAndAccessorIsARuntimeError) {
    QxObjectBase* o = JS_NewObject();
    JS_PutValue(o, "p", Real(1), VALUE_FLAG_CONFIGURABLE);
    ScriptValue pair = WithFlags(JS_ObjectValue(Pair(nullptr, nullptr)), VALUE_FLAG_CONFIGURABLE);
    EXPECT_EQ(JS_DefineOwnProperty(o, "p", pair, false), JS_DEFINE_DONE);
    EXPECT_EQ(ErrorText(), "one of these is an accessor i guess??");
}

// The answer tells whether the name is gone, so deleting an absent name also gives 1. A property
// without the configurable flag stays and gives 0, and with the last argument false no runtime
// error is raised.
TEST_F(ScriptObjectTest, DeleteTable) {
    QxObjectBase* o = JS_NewObject();
    JS_PutValue(o, "gone", Str("x"), VALUE_FLAG_CONFIGURABLE);
    JS_PutValue(o, "kept", Real(1), 0);
    ScriptValue out = Undefined();
    JS_Delete(o, out, "gone", false);
    EXPECT_EQ(out.real, 1);
    EXPECT_EQ(JS_OwnNamed(o, "gone"), nullptr);
    JS_Delete(o, out, "never", false);
    EXPECT_EQ(out.real, 1);
    JS_Delete(o, out, "kept", false);
    EXPECT_EQ(out.real, 0);
    EXPECT_FALSE(Runtime_Error_Flag());
    EXPECT_NE(JS_OwnNamed(o, "kept"), nullptr);
}

// Deleting element "1" drops the object's reference to the string, taking the count from 2 to 1,
// but leaves an entry that reads as undefined, not unset. The length therefore stays 3. An index
// past the end, here "5", gives 0, unlike an absent name on an ordinary object.
TEST_F(ScriptObjectTest, DeletingArgumentsElementsKeepsTheLength) {
    ScriptValue args[3] = {Str("a"), Str("b"), Str("c")};
    ScriptValue arguments = Undefined();
    JS_CreateArgumentsObject(arguments, nullptr, 3, args, true);
    EXPECT_EQ(RefCount(args[1]), 2);
    ScriptValue out = Undefined();
    JS_Delete(arguments.obj, out, "5", false);
    EXPECT_EQ(out.real, 0);
    JS_Delete(arguments.obj, out, "1", false);
    EXPECT_EQ(out.real, 1);
    EXPECT_EQ(RefCount(args[1]), 1);
    JS_GetProperty(arguments.obj, out, "1");
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    JS_GetProperty(arguments.obj, out, "length");
    EXPECT_EQ(out.real, 3);
    for (ScriptValue& a : args) a.FreePayload();
}

// Here 0 means a valid descriptor and 1 a rejected one. Mixing value or writable with get or set
// is rejected, as is a get that is neither undefined nor callable. The flag fields go by truth,
// not by kind: the string "yes" turns on configurable, giving flags 2, and a real 0 leaves
// enumerable off.
TEST_F(ScriptObjectTest, PropertyDescriptorsBothWays) {
    QxObjectBase* getter = NativeFunction(GetterSeven);
    struct Case {
        const char* what;
        const char* fields[4];
        ScriptValue values[4];
        int32_t valid;
        bool pair;
        uint32_t flags;
    } cases[] = {
        {"value and writable", {"value", "writable", "enumerable", nullptr}, {Real(1), ScriptValue::FromBool(true), Real(0)}, 0, false, 4},
        {"value with get", {"value", "get", nullptr}, {Real(1), JS_ObjectValue(getter)}, 1, false, 0},
        {"get undefined", {"get", "configurable", nullptr}, {Undefined(), Str("yes")}, 0, true, 2},
        {"get not callable", {"get", nullptr}, {Real(3)}, 1, false, 0},
        {"writable with set", {"writable", "set", nullptr}, {ScriptValue::FromBool(false), JS_ObjectValue(getter)}, 1, false, 0},
    };
    for (Case& c : cases) {
        QxObjectBase* desc = JS_NewObject();
        // The field names end with a null pointer, so a row has room for three names at the most.
        for (int k = 0; c.fields[k]; ++k) JS_PutValue(desc, c.fields[k], c.values[k], JS_FLAGS_ALL);
        ScriptValue out = Undefined();
        EXPECT_EQ(JS_ToPropertyDescriptor(out, JS_ObjectValue(desc)), c.valid) << c.what;
        if (c.valid != 0) continue;
        EXPECT_EQ(JS_IsAccessorPair(out), c.pair) << c.what;
        EXPECT_EQ(out.flags, c.flags) << c.what;
        if (c.pair) {
            // A get of undefined still makes an accessor pair, with both of its slots left unset.
            EXPECT_EQ(out.obj->GetSlot(0)->Kind(), VALUE_UNSET) << c.what;
            EXPECT_EQ(out.obj->GetSlot(1)->Kind(), VALUE_UNSET) << c.what;
        }
    }
    // A descriptor has to be an object; other values are rejected before their fields matter.
    for (ScriptValue v : {Real(1), Undefined()}) {
        ScriptValue out = Undefined();
        EXPECT_EQ(JS_ToPropertyDescriptor(out, v), 1);
    }
    // The opposite direction: a stored value becomes an object with a value field and three
    // boolean fields taken from its flags. Those fields are themselves writable, enumerable and
    // configurable. An unset value, standing for no property, becomes undefined.
    ScriptValue desc = Undefined();
    JS_FromPropertyDescriptor(desc, WithFlags(Str("v"), VALUE_FLAG_WRITABLE | VALUE_FLAG_CONFIGURABLE));
    ScriptValue field = Undefined();
    const struct {
        const char* name;
        uint32_t kind;
        double real;
    } expected[] = {{"writable", VALUE_BOOL, 1}, {"enumerable", VALUE_BOOL, 0}, {"configurable", VALUE_BOOL, 1}};
    for (const auto& e : expected) {
        JS_GetProperty(desc.obj, field, e.name);
        EXPECT_EQ(field.Kind(), e.kind) << e.name;
        EXPECT_EQ(field.real, e.real) << e.name;
        EXPECT_EQ(field.flags, JS_FLAGS_ALL) << e.name;
    }
    JS_GetProperty(desc.obj, field, "value");
    EXPECT_EQ(Text(field), "v");
    field.FreePayload();
    JS_FromPropertyDescriptor(desc, Unset());
    EXPECT_EQ(desc.Kind(), VALUE_UNDEFINED);
}

TEST_F(ScriptObjectTest, SameValueTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QxObjectBase* a = JS_NewObject();
    QxObjectBase* b = JS_NewObject();
    ScriptValue s1 = Str("abc"), s2 = Str("abc"), s3 = Str("abd");
    struct Case {
        ScriptValue x, y;
        bool same;
    } cases[] = {
        {Real(nan), Real(nan), false},
        {Real(0), Real(-0.0), true},
        {Real(1), ScriptValue::FromInt32(1), false},
        {ScriptValue::FromInt32(4), ScriptValue::FromInt32(4), true},
        {ScriptValue::FromBool(true), ScriptValue::FromBool(true), true},
        {ScriptValue::FromBool(true), ScriptValue::FromBool(false), false},
        {s1, s2, true},
        {s1, s3, false},
        {Undefined(), Undefined(), true},
        {Null(), Null(), true},
        {JS_ObjectValue(a), JS_ObjectValue(a), true},
        {JS_ObjectValue(a), JS_ObjectValue(b), false},
        {Unset(), Unset(), false},
    };
    for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(JS_SameValue(cases[k].x, cases[k].y), cases[k].same) << k;
    for (ScriptValue* s : {&s1, &s2, &s3}) s->FreePayload();
}

// The kind of the answer is part of what is checked: isPrototypeOf gives a real 0 for an argument
// that is no object but a boolean for one that is, and propertyIsEnumerable gives a real. An
// object does not count as its own prototype.
TEST_F(ScriptObjectTest, ObjectPrototypeRoutines) {
    QxObjectBase* proto = JS_NewObject();
    QxObjectBase* o = JS_NewObject();
    JS_SetPrototype(o, proto);
    JS_PutValue(o, "shown", Real(1), VALUE_FLAG_ENUMERABLE);
    JS_PutValue(o, "hidden", Real(1), 0);
    ScriptValue result = Undefined();
    ScriptValue arg = Real(5);
    JS_Object_IsPrototypeOf(result, JS_AsInstance(proto), nullptr, 1, &arg);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 0);
    arg = JS_ObjectValue(o);
    JS_Object_IsPrototypeOf(result, JS_AsInstance(proto), nullptr, 1, &arg);
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.real, 1);
    JS_Object_IsPrototypeOf(result, JS_AsInstance(o), nullptr, 1, &arg);
    EXPECT_EQ(result.real, 0);
    const struct {
        const char* name;
        double enumerable;
        bool own;
    } cases[] = {{"shown", 1, true}, {"hidden", 0, true}, {"none", 0, false}};
    for (const auto& c : cases) {
        ScriptValue name = Str(c.name);
        JS_Object_PropertyIsEnumerable(result, JS_AsInstance(o), nullptr, 1, &name);
        EXPECT_EQ(result.Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(result.real, c.enumerable) << c.name;
        JS_Object_HasOwnProperty(result, JS_AsInstance(o), nullptr, 1, &name);
        EXPECT_EQ(result.real != 0, c.own) << c.name;
        name.FreePayload();
    }
    JS_Object_ValueOf(result, JS_AsInstance(o), nullptr, 0, nullptr);
    EXPECT_EQ(result.obj, o);
}

// JS_PutValue replaces value and flags even where the old property was not writable, so checks
// such as JS_CanPut belong to the caller. The replaced string loses its reference. On a closed
// object a new name is neither added nor does its value gain a reference.
TEST_F(ScriptObjectTest, PutValueReleasesWhatItReplacesAndRespectsExtensible) {
    QxObjectBase* o = JS_NewObject();
    ScriptValue a = Str("a"), b = Str("b");
    JS_PutValue(o, "p", a, 0);
    JS_PutValue(o, "p", b, VALUE_FLAG_WRITABLE);
    EXPECT_EQ(RefCount(a), 1);
    EXPECT_EQ(RefCount(b), 2);
    EXPECT_EQ(JS_OwnNamed(o, "p")->flags, uint32_t(VALUE_FLAG_WRITABLE));
    o->AddRealProperty("[[Extensible]]", 0, 0);
    JS_PutValue(o, "q", a, 0);
    EXPECT_EQ(JS_OwnNamed(o, "q"), nullptr);
    EXPECT_EQ(RefCount(a), 1);
    a.FreePayload();
    b.FreePayload();
}

// Adding a pair takes a reference to both values, so two additions bring the count of name from 1
// to 3. In the default mode Clear gives those references back and empties the list.
TEST_F(ScriptObjectTest, DefinitionListDisposesByItsMode) {
    ScriptValue name = Str("n"), desc = Str("d");
    {
        DefinitionList list;
        list.Add(name, desc);
        list.Add(name, desc);
        EXPECT_EQ(list.count, 2);
        EXPECT_EQ(RefCount(name), 3);
        list.Clear();
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(RefCount(name), 1);
    }
    {
        DefinitionList list;
        list.disposal = DefinitionList::FREE_NODES;
        list.Add(name, desc);
        list.Clear();
        EXPECT_EQ(RefCount(desc), 2);  // freeing the node leaves its values to their other owner
        // With FREE_NODES the reference taken by Add outlives the list, so the test gives it back
        // itself.
        desc.str->Release();
    }
    name.FreePayload();
    desc.FreePayload();
}

TEST_F(ScriptObjectTest, ACustomOwnPropertyReaderIsInherited) {
    QxObjectBase* proto = JS_NewObject();
    // A bare object is used because one from JS_NewObject has its own [[GetOwnProperty]], which
    // would be found before the prototype's.
    QxObjectBase* o = JS_NewBareObject();
    JS_SetPrototype(o, proto);
    proto->AddPointerProperty("[[GetOwnProperty]]", nullptr, 0);  // a null reader leaves out as it was
    ScriptValue out = Real(42);
    JS_GetOwnProperty(o, out, "x");
    EXPECT_EQ(out.real, 42);
    QxObjectBase* lonely = JS_NewBareObject();  // no reader anywhere: unset
    JS_GetOwnProperty(lonely, out, "x");
    EXPECT_EQ(out.Kind(), VALUE_UNSET);
}

// A toString whose text holds the text form of this again, so the conversion reaches its own
// object a second time.
void TextWithItself(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    std::string inner;
    ScriptValue_AppendText(inner, JS_ObjectValue(JS_Self(self)));
    result.SetString(("x" + inner).c_str());
}

// Returns a number where a string is expected, which makes the object print as empty text.
void NumberFive(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { JS_SetReal(result, 5); }

// Starts from an empty string and a new conversion per call, so an object printed by an earlier
// call may be printed again.
std::string TextForm(const ScriptValue& value) {
    std::string out;
    ScriptValue_AppendText(out, value);
    return out;
}

// With the model started the core prints an object as the string its callable toString returns,
// and each object at most once per conversion.
TEST_F(ScriptObjectTest, TheTextFormOfObjects) {
    QxObjectBase* looping = JS_NewObject();
    JS_PutValue(looping, "toString", JS_ObjectValue(NativeFunction(TextWithItself)), JS_FLAGS_ALL);
    QxObjectBase* notCallable = JS_NewObject();
    JS_PutValue(notCallable, "toString", Real(5), JS_FLAGS_ALL);
    QxObjectBase* notText = JS_NewObject();
    JS_PutValue(notText, "toString", JS_ObjectValue(NativeFunction(NumberFive)), JS_FLAGS_ALL);
    ScopedValue twice;
    // The same object fills both elements within one conversion: the first prints "x" and the
    // second prints nothing, giving "{ { x, },  }".
    ScriptValue_SetElement(*twice, JS_ObjectValue(looping), 0);
    ScriptValue_SetElement(*twice, JS_ObjectValue(looping), 1);
    const struct {
        const char* what;
        ScriptValue value;
        const char* text;
    } cases[] = {
        {"toString reaching its own object", JS_ObjectValue(looping), "x"},
        {"a new conversion prints it again", JS_ObjectValue(looping), "x"},
        {"an array holding it twice", *twice, "{ { x, },  }"},
        {"a toString that is no function", JS_ObjectValue(notCallable), ""},
        {"a toString that returns no string", JS_ObjectValue(notText), ""},
        {"no toString anywhere", JS_ObjectValue(JS_NewObject()), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextForm(c.value), c.text) << c.what;
    // A toString that is missing, not callable or returns no string leaves the text empty without
    // raising an error.
    EXPECT_EQ(ErrorText(), "");
}

}  // namespace
