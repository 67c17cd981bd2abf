/*
 * Checks script arrays and the put operation: reads and writes by index, the length, searching,
 * unshift, sorting, arguments objects and the growth of the element storage. Arrays are filled
 * through JS_ArrayStoreElement, the routines are called directly or through property reads and
 * puts, and the results are read back by name or straight from the storage. Several tests count
 * the references to a string to see that an array takes one for each element and gives it back
 * when the element goes.
 */
#include <string>
#include <vector>

#include "script/JS_Arguments.h"
#include "script/JS_Array.h"
#include "script/JS_Put.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

// Static helpers that build arrays, run builtins and turn the elements into text for comparison.
class ScriptArrayTest : public ScriptTest {
protected:
    // An Array of copies of the values.
    static QxObjectBase* MakeArray(std::vector<ScriptValue> values) {
        ScriptValue array = Undefined();
        EXPECT_TRUE(JS_NewArrayObject(array, 0));
        for (size_t k = 0; k < values.size(); ++k) {
            // The array takes its own reference to a stored string, so a caller that keeps the
            // value still has to release it.
            EXPECT_TRUE(JS_ArrayStoreElement(JS_ElementStorage(array.obj), int64_t(k), values[k]));
        }
        return array.obj;
    }
    // Runs the routine without a function object and passes self as both instances. The arguments
    // are not released here, so they stay with the caller. Self may be null for a routine that
    // works on its arguments alone, as JS_Array_IsArray does.
    static ScriptValue Call(BuiltinRoutine routine, QxObjectBase* self, std::vector<ScriptValue> args = {}) {
        ScriptValue result = Undefined();
        routine(result, JS_AsInstance(self), JS_AsInstance(self), int32_t(args.size()), args.data());
        return result;
    }
    static ScriptValue Get(QxObjectBase* object, const char* name) {
        ScriptValue out = Undefined();
        JS_GetValue(object, out, name);
        return out;
    }
    static double Length(QxObjectBase* array) { return Get(array, "length").real; }
    // The elements' texts, "undefined" for undefined.
    static std::string Texts(QxObjectBase* array) {
        QxObjectBase* storage = JS_ElementStorage(array);
        std::string out;
        for (int32_t k = 0; k < storage->m_slotCount; ++k) {
            const ScriptValue& v = storage->m_slots[k];
            // Numbers are cut to whole ones, so 2.5 would read "2"; the text suits whole values
            // only.
            out += v.Kind() == VALUE_STRING ? Text(v) : v.Kind() == VALUE_UNDEFINED ? "undefined" : std::to_string(int(v.real));
            out += k + 1 < storage->m_slotCount ? "," : "";
        }
        return out;
    }
};

TEST_F(ScriptArrayTest, ReadsOutsideTheLengthGiveUndefined) {
    QxObjectBase* array = MakeArray({Real(1), Real(2), Real(3)});
    // Starts as 9, so the undefined below must have been written by the access.
    ScriptValue out = Real(9);
    // The return value is true outside the length too, so it does not tell whether the element
    // exists; the kind of the result does.
    EXPECT_TRUE(JS_ArrayObjectAccess(JS_ObjectValue(array), Real(3), out));
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(JS_ArrayObjectAccess(JS_ObjectValue(array), Real(-1), out));
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    // An integer index works as a real one does.
    EXPECT_TRUE(JS_ArrayObjectAccess(JS_ObjectValue(array), ScriptValue::FromInt32(1), out));
    EXPECT_EQ(out.real, 2);
    EXPECT_EQ(Length(array), 3);
    // The text "2" used as a property name reaches element 2.
    ScriptValue element = Get(array, "2");
    EXPECT_EQ(element.real, 3);
}

TEST_F(ScriptArrayTest, LengthWritesReleaseAndAddElements) {
    ScriptValue b = Str("b");
    ScriptValue c = Str("c");
    QxObjectBase* array = MakeArray({Str("a"), b, c});
    // One reference is the test's own and one is the array's.
    EXPECT_EQ(RefCount(b), 2);
    // Cutting the length from 3 to 1 drops elements 1 and 2, so the counts of b and c fall from 2
    // to 1.
    JS_Put(array, Real(1), "length", true);
    EXPECT_EQ(Length(array), 1);
    EXPECT_EQ(RefCount(b), 1);
    EXPECT_EQ(RefCount(c), 1);
    JS_Put(array, Real(5), "length", true);
    EXPECT_EQ(Length(array), 5);
    // The added elements hold undefined in the storage itself, which is what this text is read
    // from. They are not the unset gap that a store at a far index leaves.
    EXPECT_EQ(Texts(array), "a,undefined,undefined,undefined,undefined");
    b.FreePayload();
    c.FreePayload();
}

TEST_F(ScriptArrayTest, IndexOfAndLastIndexOfStarts) {
    // The text in the middle must not match the number 7. From start 1 indexOf passes over it and
    // finds 2, while lastIndexOf goes down from it and finds 0. A start of 100 is beyond the end,
    // so lastIndexOf begins at the last element.
    QxObjectBase* array = MakeArray({Real(7), Str("7"), Real(7)});
    const struct {
        BuiltinRoutine routine;
        std::vector<ScriptValue> args;
        double want;
    } cases[] = {
        {JS_Array_IndexOf, {Real(7)}, 0},
        {JS_Array_IndexOf, {Real(7), Real(1)}, 2},
        {JS_Array_IndexOf, {Real(7), Real(-1)}, -1},
        {JS_Array_IndexOf, {ScriptValue::FromInt32(7)}, 0},
        {JS_Array_IndexOf, {}, -1},
        {JS_Array_LastIndexOf, {Real(7)}, 2},
        {JS_Array_LastIndexOf, {Real(7), Real(100)}, 2},
        {JS_Array_LastIndexOf, {Real(7), Real(1)}, 0},
        {JS_Array_LastIndexOf, {Real(7), Real(-1)}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.routine, array, c.args).real, c.want);
    EXPECT_EQ(Call(JS_Array_IndexOf, MakeArray({}), {Real(7)}).real, -1);
}

TEST_F(ScriptArrayTest, UnshiftMovesElementsUp) {
    ScriptValue p = Str("p");
    QxObjectBase* array = MakeArray({Str("a"), Str("b")});
    // Both arguments go in front in the order given and the old elements move up by two, so the
    // result is the new length, 4.
    ScriptValue r = Call(JS_Array_Unshift, array, {p, Str("q")});
    EXPECT_EQ(r.real, 4);
    EXPECT_EQ(Texts(array), "p,q,a,b");
    // The test holds one reference and the array took another for its new element.
    EXPECT_EQ(RefCount(p), 2);
    EXPECT_EQ(Length(array), 4);
    p.FreePayload();
}

TEST_F(ScriptArrayTest, IsArrayAndToString) {
    QxObjectBase* array = MakeArray({});
    EXPECT_TRUE(Call(JS_Array_IsArray, nullptr, {JS_ObjectValue(array)}).real);
    EXPECT_FALSE(Call(JS_Array_IsArray, nullptr, {JS_ObjectValue(JS_NewObject())}).real);
    EXPECT_FALSE(Call(JS_Array_IsArray, nullptr, {}).real);
    // The array gets a "join" of its own, and toString has to look it up by name at the time of
    // the call, so the text comes from this function.
    JS_PutValue(array, "join", JS_ObjectValue(NativeFunction([](ScriptValue& result, CInstance*, CInstance*, int32_t,
                                                                 ScriptValue*) { result.SetString("joined"); })),
                6);
    ScriptValue text = Call(JS_Array_ToString, array);
    EXPECT_EQ(Text(text), "joined");
    text.FreePayload();
}

// Sorts the values in place and lists them with a space after each. The upper bound of
// JS_SortRange is inclusive, hence the size minus one. The values are released here, so a caller
// passes strings it does not use again.
std::string SortedTexts(std::vector<ScriptValue> values, const ScriptValue& context, JS_SortCompare compare) {
    EXPECT_EQ(JS_SortRange(values.data(), 0, int32_t(values.size()) - 1, context, compare), 0);
    std::string out;
    for (auto& v : values) {
        out += v.Kind() == VALUE_STRING ? Text(v) : v.Kind() == VALUE_UNDEFINED ? "u" : std::to_string(int(v.real));
        out += " ";
        v.FreePayload();
    }
    return out;
}

TEST_F(ScriptArrayTest, DefaultSortPutsUndefinedLastAndSortsByText) {
    // Numbers are compared as text: "10" stands before "9" because 1 sorts before 9, and "1"
    // before "10" as the shorter one. Both undefined values end up behind the rest.
    EXPECT_EQ(SortedTexts({Real(9), Undefined(), Real(10), Str("b"), Real(1), Undefined()}, Undefined(),
                          JS_SortCompareDefault),
              "1 10 9 b u u ");
}

TEST_F(ScriptArrayTest, ComparisonFunctionResults) {
    // The difference is negative, zero or positive, which gives the order by number: 10 comes
    // after 9 here, unlike in the default sort.
    QxObjectBase* numeric = NativeFunction([](ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
        JS_SetReal(result, args[0].real - args[1].real);
    });
    EXPECT_EQ(SortedTexts({Real(9), Real(10), Real(1), Real(3)}, JS_ObjectValue(numeric), JS_SortCompareWithFunction),
              "1 3 9 10 ");
    QxObjectBase* half = NativeFunction([](ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
        JS_SetReal(result, 0.5);
    });
    // The function's answer is taken as a whole number and 0.5 becomes 0, so the two values count
    // as equal.
    EXPECT_EQ(JS_SortCompareWithFunction(JS_ObjectValue(half), Real(2), Real(1)), 0);
    std::vector<ScriptValue> values = {Real(1), Real(2)};
    // The context must be a function. The number 3 is none, so the sort reports failure through
    // its result.
    EXPECT_EQ(JS_SortRange(values.data(), 0, 1, Real(3), JS_SortCompareWithFunction), JS_SORT_FAILED);
    EXPECT_EQ(JS_SortResultCode(1), JS_SORT_FAILED);
    EXPECT_EQ(JS_SortResultCode(2), JS_SORT_EXCEPTION);
}

TEST_F(ScriptArrayTest, ArgumentsElementsAndStoresBeyondTheStorage) {
    QxObjectBase* function = JS_NewObject();
    // The function declares three parameters, but one argument is passed below. Elements 1 and 2
    // are therefore declared but missing, and "length" counts the one passed.
    function->AddRealProperty("length", 3, 0);
    ScriptValue arg = Str("x");
    ScriptValue arguments = Undefined();
    JS_CreateArgumentsObject(arguments, function, 1, &arg, true);
    QxObjectBase* object = arguments.obj;
    EXPECT_EQ(Get(object, "length").real, 1);
    EXPECT_EQ(Get(object, "1").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Get(object, "2").Kind(), VALUE_UNDEFINED);
    // A store into a declared but missing element lands in the storage, where reads look.
    JS_Put(object, Real(5), "1", true);
    EXPECT_EQ(Get(object, "1").real, 5);
    // One beyond the storage becomes a named property and the storage keeps its size.
    const int32_t size = JS_ElementStorage(object)->m_slotCount;
    JS_Put(object, Real(8), "9", true);
    EXPECT_EQ(Get(object, "9").real, 8);
    EXPECT_EQ(JS_ElementStorage(object)->m_slotCount, size);
    // Element 0 holds a reference beside the test's own. Overwriting it with a number gives that
    // one back, and the count falls to 1.
    EXPECT_EQ(RefCount(arg), 2);
    JS_Put(object, Real(1), "0", true);
    EXPECT_EQ(RefCount(arg), 1);
    arg.FreePayload();
}

TEST_F(ScriptArrayTest, StorageGrowsByHalfAndRefusesImpossibleSizes) {
    QxObjectBase* array = MakeArray({});
    QxObjectBase* storage = JS_ElementStorage(array);
    // The slot count follows the highest index stored, so ten stores give 10; the capacity may run
    // ahead of it.
    for (int32_t k = 0; k < 10; ++k) JS_ArrayStoreElement(storage, k, Real(k));
    EXPECT_EQ(storage->m_slotCount, 10);
    EXPECT_GE(storage->m_slotCapacity, 10);
    // A far index leaves a gap of missing elements.
    EXPECT_TRUE(JS_ArrayStoreElement(storage, 20, Real(1)));
    // The count is the index plus one. Slots 10 to 19 were never stored, and slot 15 is one of
    // them.
    EXPECT_EQ(storage->m_slotCount, 21);
    EXPECT_EQ(storage->m_slots[15].Kind(), VALUE_UNSET);
    // Index 2147483647 would need a count of 2147483648, one more than an int32_t can hold. The
    // store is refused with an exception and the storage keeps its 21 slots.
    EXPECT_FALSE(JS_ArrayStoreElement(storage, 2147483647, Real(1)));
    EXPECT_TRUE(JS_ExceptionPending());
    EXPECT_EQ(storage->m_slotCount, 21);
}

TEST_F(ScriptArrayTest, PutKeepsFlagsCallsSettersAndRefuses) {
    QxObjectBase* object = JS_NewObject();
    JS_Put(object, Real(1), "fresh", true);
    EXPECT_EQ(JS_OwnNamed(object, "fresh")->flags, JS_FLAGS_ALL);
    // A new property gets all flags from a put, but an existing one keeps its own: only the value
    // may change here.
    object->AddRealProperty("kept", 1, VALUE_FLAG_WRITABLE);
    JS_Put(object, Real(2), "kept", true);
    EXPECT_EQ(JS_OwnNamed(object, "kept")->real, 2);
    EXPECT_EQ(JS_OwnNamed(object, "kept")->flags, uint32_t(VALUE_FLAG_WRITABLE));
    // Flags 0 make the property read-only. The put without the throw flag is dropped silently, and
    // the one with it leaves an exception pending.
    object->AddRealProperty("fixed", 1, 0);
    JS_Put(object, Real(2), "fixed", false);
    EXPECT_EQ(JS_OwnNamed(object, "fixed")->real, 1);
    EXPECT_FALSE(JS_ExceptionPending());
    JS_Put(object, Real(2), "fixed", true);
    EXPECT_TRUE(JS_ExceptionPending());
    // Cleared so that the puts below do not run with an exception pending.
    JS_ResetExceptionState();

    // Static, because a lambda can use a static local without capturing it, and one without
    // captures converts to a plain function pointer.
    static double seen = 0;
    QxObjectBase* setter = NativeFunction([](ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
        seen = args[0].real;
    });
    QxObjectBase* prototype = JS_NewObject();
    // The pair has a setter and no getter.
    ScriptValue pair = JS_ObjectValue(Pair(nullptr, setter));
    pair.kind = VALUE_OBJECT;
    JS_PutValue(prototype, "x", pair, 6);
    QxObjectBase* child = JS_NewObject();
    JS_SetPrototype(child, prototype);
    JS_Put(child, Real(42), "x", true);
    EXPECT_EQ(seen, 42);
    // The setter found on the prototype takes the write, so the child must not get an "x" of its
    // own, which would hide the setter from later puts.
    EXPECT_EQ(JS_OwnNamed(child, "x"), nullptr);

    QxObjectBase* array = MakeArray({Real(1)});
    // Index 2 on an array of one element raises the length to 3.
    JS_Put(array, Real(3), "2", true);
    EXPECT_EQ(Length(array), 3);
    // A name that is no index becomes an ordinary property of the array.
    JS_Put(array, Real(4), "name", true);
    EXPECT_EQ(Get(array, "name").real, 4);
}

}  // namespace
