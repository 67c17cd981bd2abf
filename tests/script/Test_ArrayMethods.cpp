/*
 * Checks script arrays from construction through storage growth to the prototype methods,
 * comparing contents, thrown messages and reference counts. An array object keeps its elements in
 * a separate storage object, and the tests look into that storage directly instead of trusting
 * what a method returns. The fixture builds arrays with chosen holes and turns a storage into
 * short text, so most tests are tables of input, expected result and expected array afterwards.
 * The native callbacks report how they were called through two file-level variables, which must be
 * cleared before a test relies on them.
 */
#include <functional>
#include <string>
#include <vector>

#include "common/Test_Support.h"
#include "core/MemoryManager.h"
#include "script/JS_Array.h"
#include "script/JS_ArrayMethods.h"
#include "script/JS_Put.h"
#include "Test_ObjectMethods.h"

using namespace scripttest;

namespace {

// Arguments of the last callback call.
std::vector<int32_t> g_argcs;
// The array handed to the last callback call, or null when that call had fewer than three
// arguments.
QxObjectBase* g_lastArray = nullptr;
// Serves both callback forms, told apart by argc. With four arguments, as reduce passes, it adds
// the element to the running value; otherwise it doubles the element. The array is taken from the
// last argument, which fits both forms.
void Twice(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    g_argcs.push_back(argc);
    g_lastArray = argc >= 3 ? JS_ObjectOf(args[argc - 1]) : nullptr;
    JS_SetReal(result, argc == 4 ? JS_NumberOf(args[0]) + JS_NumberOf(args[1]) : JS_NumberOf(args[0]) * 2);
}
void Half(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { JS_SetReal(result, 0.5); }
void MinusHalf(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { JS_SetReal(result, -0.5); }
// Positive when the second value is larger, which puts the larger one first: for 1 and 3 it
// answers 2, so 3 goes ahead of 1.
void Descending(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    JS_SetReal(result, JS_NumberOf(args[1]) - JS_NumberOf(args[0]));
}

class ArrayMethodsTest : public StandardObjectsTest {
protected:
    // The list outlives a test, so it is emptied here; a test that expects no callback call at all
    // depends on this.
    ArrayMethodsTest() { g_argcs.clear(); }
    // A new Array through the constructor.
    ScriptValue Construct(std::vector<ScriptValue> args) {
        // Starts as undefined, so a constructor that throws without setting a result leaves a
        // value the tests can recognise.
        ScriptValue result = Undefined();
        JS_Array_Construct(result, nullptr, nullptr, int32_t(args.size()), args.data());
        // Takes over the references in args: the array holds its own by now, and a string passed
        // in must not be used afterwards unless the caller kept another reference.
        for (auto& a : args) a.FreePayload();
        return result;
    }
    // An array of the values; Unset() leaves a hole.
    QxObjectBase* Of(std::vector<ScriptValue> values) {
        // A single number argument is a length, so this makes an array of nothing but holes. The
        // loop then fills in the given values and skips the unset ones, whose slots stay holes.
        ScriptValue array = Construct({Real(double(values.size()))});
        QxObjectBase* storage = JS_ElementStorage(array.obj);
        for (size_t k = 0; k < values.size(); ++k) {
            if (values[k].Kind() != VALUE_UNSET) JS_ArrayStoreElement(storage, int64_t(k), values[k]);
            // The store took its own reference, so the one that came in is released. A fresh
            // string therefore ends with a count of 1, held by its slot.
            values[k].FreePayload();
        }
        return array.obj;
    }
    // "a,<hole>,c"-style text of the storage: holes as "_", undefined as "u".
    static std::string Shape(const ScriptValue& array) {
        // A rejected construction leaves undefined, which has no storage and becomes "<not an
        // array>". An empty array gives the empty text instead, so the two can't be confused.
        QxObjectBase* storage = JS_ElementStorage(JS_ObjectOf(array));
        if (!storage) return "<not an array>";
        std::string out;
        for (int32_t k = 0; k < storage->m_slotCount; ++k) {
            const ScriptValue& v = storage->m_slots[k];
            if (k) out += ",";
            if (v.Kind() == VALUE_UNSET) out += "_";
            else if (v.Kind() == VALUE_UNDEFINED) out += "u";
            else if (v.Kind() == VALUE_STRING) out += "'" + Text(v) + "'";
            else out += std::to_string(int(JS_NumberOf(v))) + (JS_NumberOf(v) != int(JS_NumberOf(v)) ? "+" : "");
        }
        return out;
    }
    QxObjectBase* Fn(BuiltinRoutine r) { return JS_MakeBuiltinFunction(r, 1, false); }
};

// One number is a length, while one string or several values are elements. The last two rows sit
// on either side of the length limit: 4294967296 is 2^32 and no valid length, while 4294967295 is
// the largest valid one and fails only when its storage is requested.
TEST_F(ArrayMethodsTest, ConstructorForms) {
    const struct {
        std::vector<ScriptValue> args;
        const char* shape;
        const char* error;
    } cases[] = {
        {{Real(3)}, "_,_,_", ""},
        {{Str("3")}, "'3'", ""},
        {{Real(1), Real(2)}, "1,2", ""},
        {{}, "", ""},
        {{Real(-1)}, "<not an array>", "NoMessage"},
        {{Real(1.5)}, "<not an array>", "NoMessage"},
        {{Real(4294967296.0)}, "<not an array>", "NoMessage"},
        {{Real(4294967295.0)}, "<not an array>", "Unable to resize array"},
    };
    for (const auto& c : cases) {
        ScriptValue array = Construct(c.args);
        EXPECT_EQ(Shape(array), c.shape);
        EXPECT_EQ(Thrown(), c.error) << c.shape;
    }
}

// 268,435,455 slots make 4,294,967,280 bytes, which fit 32 bits but not with the memory
// manager's 16-byte header: it gives no such block. Every way of asking for it is a RangeError
// that leaves the array as it was, never a write past (or through) a block that did not come.
TEST_F(ArrayMethodsTest, LengthsTheMemoryManagerCannotGiveAreRangeErrors) {
    // A count of slots, so the stores use kTooMany - 1, the index that needs exactly this many.
    // The name "268435454" below is the same index in digits and must change along with it.
    const int64_t kTooMany = 268435455;
    const struct {
        const char* what;
        bool empty;
        std::function<void(QxObjectBase*)> ask;
    } cases[] = {
        {"a store into an empty array", true,
         [&](QxObjectBase* a) { EXPECT_FALSE(JS_ArrayStoreElement(JS_ElementStorage(a), kTooMany - 1, Real(1))); }},
        {"a store far past the end", false,
         [&](QxObjectBase* a) { EXPECT_FALSE(JS_ArrayStoreElement(JS_ElementStorage(a), kTooMany - 1, Real(1))); }},
        {"a store by key", false,
         [&](QxObjectBase* a) { JS_ArrayPutByValue(JS_ObjectValue(a), Real(double(kTooMany - 1)), Real(1)); }},
        {"a store by name", false, [&](QxObjectBase* a) { JS_Put(a, Real(1), "268435454", false); }},
        {"a length write", false, [&](QxObjectBase* a) { JS_Put(a, Real(double(kTooMany)), "length", false); }},
        {"the largest length", false, [&](QxObjectBase* a) { JS_Put(a, Real(4294967295.0), "length", false); }},
    };
    for (const auto& c : cases) {
        QxObjectBase* array = c.empty ? Of({}) : Of({Real(1), Str("held")});
        QxObjectBase* storage = JS_ElementStorage(array);
        // Taken before the request: an equal pointer and capacity afterwards show that the refused
        // growth neither moved nor resized the block.
        const ScriptValue* slots = storage->m_slots;
        const int32_t capacity = storage->m_slotCapacity;
        c.ask(array);
        EXPECT_EQ(Thrown(), "Unable to resize array") << c.what;
        EXPECT_EQ(storage->m_slots, slots) << c.what;
        EXPECT_EQ(storage->m_slotCapacity, capacity) << c.what;
        if (c.empty) {
            EXPECT_EQ(Shape(Obj(array)), "") << c.what;
        } else {
            EXPECT_EQ(Shape(Obj(array)), "1,'held'") << c.what;
            // Still 1, so the failed request neither released the string nor left an extra
            // reference to it.
            EXPECT_EQ(RefCount(storage->m_slots[1]), 1) << c.what;
        }
    }
    // With the constructor there is no earlier array to preserve, so the result must stay
    // undefined.
    ScriptValue made = Construct({Real(double(kTooMany))});
    EXPECT_EQ(Thrown(), "Unable to resize array");
    EXPECT_EQ(made.Kind(), VALUE_UNDEFINED);
}

// Storage the system refuses is a RangeError too, and the game goes on: here every request of
// more than 1 MB (65,536 slots) is refused.
TEST_F(ArrayMethodsTest, StorageTheSystemRefusesIsARangeError) {
    // An exit of the process would surface as an exception here instead of ending the whole test
    // run.
    qxtest::ExitTrap trap;
    MemoryManager_SetHeadless(true);
    // At 16 bytes a slot, 40,000 slots take 640,000 bytes and stay under the limit, but the 80,000
    // that concat needs take 1,280,000 and go over it. Each operand is thus possible while the
    // joined array is not.
    std::vector<ScriptValue> many(40000, Real(1));
    QxObjectBase* left = Of(many);
    QxObjectBase* right = Of(many);
    QxObjectBase* small = Of({Real(1), Str("held")});
    // Set only after the operands exist, so the refusals below come from the requests under test.
    MemoryManager_SetSystemLimit(1 << 20);
    const struct {
        const char* what;
        std::function<ScriptValue()> ask;
    } cases[] = {
        {"new Array(100000)", [&] { return Construct({Real(100000)}); }},
        {"a store far past the end",
         [&] {
             JS_ArrayStoreElement(JS_ElementStorage(small), 99999, Real(1));
             return Undefined();
         }},
        {"a length write",
         [&] {
             JS_Put(small, Real(100000), "length", false);
             return Undefined();
         }},
        {"concat", [&] { return Call(left, "concat", {Obj(right)}); }},
    };
    for (const auto& c : cases) {
        ScriptValue result = c.ask();
        EXPECT_EQ(Thrown(), "Unable to resize array") << c.what;
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << c.what;
    }
    // Both settings belong to the memory manager and not to the fixture, so they are put back by
    // hand before the test ends.
    MemoryManager_SetSystemLimit(0);
    MemoryManager_SetHeadless(false);
    EXPECT_EQ(Shape(Obj(small)), "1,'held'");
    EXPECT_EQ(JS_ElementStorage(left)->m_slotCount, 40000);
}

TEST_F(ArrayMethodsTest, CapacityGrowsByHalf) {
    ScriptValue array = Construct({});
    QxObjectBase* storage = JS_ElementStorage(array.obj);
    std::vector<int32_t> capacities;
    for (int32_t k = 0; k < 6; ++k) {
        JS_ArrayStoreElement(storage, k, Real(k));
        capacities.push_back(storage->m_slotCapacity);
    }
    // Capacity becomes old plus half of old, rounded down, or the needed count if that is larger.
    // From 1 the half is 0, so the needed 2 wins; then 2+1=3, 3+1=4 and 4+2=6. The sixth store
    // still fits, and the seventh gives 6+3=9.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 6, 6}));
    JS_ArrayStoreElement(storage, 6, Real(6));
    EXPECT_EQ(storage->m_slotCapacity, 9);
}

TEST_F(ArrayMethodsTest, GenericMethodsTable) {
    // Some rows pin behaviour that is easy to change by accident: an undefined separator is joined
    // as the text "undefined", concat stores the number argument 2 as the string '2', and concat
    // closes up holes where slice keeps them. For splice the result column lists the removed
    // elements, so it is empty when only inserting.
    const struct {
        std::vector<ScriptValue> elements;
        const char* method;
        std::vector<ScriptValue> args;
        const char* result;  // text of a string result, or the shape of an array result
        const char* after;   // the shape of this afterwards
    } cases[] = {
        {{Str("a"), Unset(), Str("c")}, "join", {}, "a,c", "'a',_,'c'"},
        {{Str("a"), Undefined(), Str("c")}, "join", {}, "a,,c", "'a',u,'c'"},
        {{Real(1), Real(2)}, "join", {Undefined()}, "1undefined2", "1,2"},
        {{}, "join", {}, "", ""},
        {{Real(1)}, "concat", {Real(2)}, "1,'2'", "1"},
        {{Real(1), Unset(), Real(3)}, "concat", {}, "1,3", "1,_,3"},
        {{Real(1), Real(2), Real(3)}, "slice", {Real(-2)}, "2,3", "1,2,3"},
        {{Real(1), Unset(), Real(3)}, "slice", {Real(0), Real(3)}, "1,_,3", "1,_,3"},
        {{Real(1), Real(2), Real(3), Real(4)}, "splice", {Real(1), Real(2), Real(9)}, "2,3", "1,9,4"},
        {{Real(1), Real(2)}, "splice", {Real(1), Real(0), Real(7), Real(8)}, "", "1,7,8,2"},
        {{Real(1), Real(2), Real(3)}, "reverse", {}, "3,2,1", "3,2,1"},
        {{Real(1), Real(2), Real(3)}, "shift", {}, "1", "2,3"},
        {{Real(1), Real(2)}, "pop", {}, "2", "1"},
    };
    for (const auto& c : cases) {
        QxObjectBase* array = Of(c.elements);
        ScriptValue result = Call(array, c.method, c.args);
        EXPECT_EQ(Thrown(), "") << c.method;
        // Arrays are compared by shape, strings by their text and other results as whole numbers.
        const std::string got = result.Kind() == VALUE_OBJECT ? Shape(result)
                                : result.Kind() == VALUE_STRING ? Text(result)
                                                                : std::to_string(int(JS_NumberOf(result)));
        EXPECT_EQ(got, c.result) << c.method << " " << Shape(JS_ObjectValue(array));
        EXPECT_EQ(Shape(JS_ObjectValue(array)), c.after) << c.method;
        result.FreePayload();
    }
}

TEST_F(ArrayMethodsTest, PushAndPopAtTheEmptyEnd) {
    QxObjectBase* array = Of({});
    EXPECT_EQ(Call(array, "pop").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call(array, "push", {Real(5), Real(6)}).real, 2);
    EXPECT_EQ(Shape(JS_ObjectValue(array)), "5,6");
    // pop of an empty plain object writes no "length".
    QxObjectBase* plain = JS_NewObject();
    // A plain object has no pop of its own, so the last argument names the object the method is
    // taken from.
    Call(plain, "pop", {}, array);
    EXPECT_EQ(JS_OwnNamed(plain, "length"), nullptr);
}

TEST_F(ArrayMethodsTest, SortOrdersUndefinedLastAndTakesComparators) {
    // Without a comparator the order is that of the texts, so 10 comes before 9. An undefined
    // comparator that is passed explicitly counts as a bad one: the call throws and the elements
    // stay put.
    const struct {
        std::vector<ScriptValue> elements;
        std::vector<ScriptValue> args;
        const char* after;
        const char* error;
    } cases[] = {
        {{Str("b"), Undefined(), Str("a")}, {}, "'a','b',u", ""},
        {{Real(10), Real(9), Real(1)}, {}, "1,10,9", ""},
        {{Real(1), Real(3), Real(2)}, {Obj(Fn(Descending))}, "3,2,1", ""},
        // Answers between -1 and 1 count as equal, so only the middle pivot's swap moves anything;
        // taking the sign of -0.5 would have given "1,3,2".
        {{Real(1), Real(2), Real(3)}, {Obj(Fn(Half))}, "2,1,3", ""},
        {{Real(1), Real(2), Real(3)}, {Obj(Fn(MinusHalf))}, "2,1,3", ""},
        {{Real(1), Real(2)}, {Undefined()}, "1,2", "Could not call comparison function from Array.prototype.sort"},
    };
    for (const auto& c : cases) {
        QxObjectBase* array = Of(c.elements);
        ScriptValue back = Call(array, "sort", c.args);
        EXPECT_EQ(Thrown(), c.error);
        EXPECT_EQ(Shape(JS_ObjectValue(array)), c.after);
        // Sort works in place and returns the same array object, not a copy; after an error there
        // is no such result to compare.
        if (!*c.error) {
            EXPECT_EQ(back.obj, array);
        }
    }
}

TEST_F(ArrayMethodsTest, CallbacksSeeTheArrayAndMapKeepsHoles) {
    QxObjectBase* array = Of({Real(1), Real(2), Unset(), Real(4)});
    // The callback doubles or sums over 1, 2, a hole and 4. filter keeps the original values,
    // since each doubled one is nonzero, but drops the hole. reduce without a start value begins
    // with 1 and goes to 3 and 7; with 10 it ends at 17.
    const struct {
        const char* method;
        std::vector<ScriptValue> args;
        int32_t argc;
        const char* result;
    } cases[] = {
        {"map", {}, 3, "2,4,_,8"},
        {"filter", {}, 3, "1,2,4"},
        {"forEach", {}, 3, "u"},
        {"every", {}, 3, "1"},
        {"some", {}, 3, "1"},
        {"reduce", {}, 4, "7"},
        {"reduce", {Real(10)}, 4, "17"},
        {"reduceRight", {}, 4, "7"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, or counts left by the previous method would be checked against
        // this row's argc.
        g_argcs.clear();
        g_lastArray = nullptr;
        std::vector<ScriptValue> args = {Obj(Fn(Twice))};
        // The callback comes first and the row's own arguments follow, so the 10 arrives as the
        // start value of reduce.
        args.insert(args.end(), c.args.begin(), c.args.end());
        ScriptValue result = Call(array, c.method, args);
        EXPECT_EQ(Thrown(), "") << c.method;
        // Needed because the loop below passes without checking anything when the callback never
        // ran.
        ASSERT_FALSE(g_argcs.empty()) << c.method;
        for (int32_t n : g_argcs) EXPECT_EQ(n, c.argc) << c.method;
        EXPECT_EQ(g_lastArray, array) << c.method;
        const std::string got = result.Kind() == VALUE_OBJECT      ? Shape(result)
                                : result.Kind() == VALUE_UNDEFINED ? "u"
                                                                   : std::to_string(int(JS_NumberOf(result)));
        EXPECT_EQ(got, c.result) << c.method;
        result.FreePayload();
    }
    Call(Of({}), "reduce", {Obj(Fn(Twice))});
    EXPECT_EQ(Thrown(), "Reduce of empty array with no initial value");
    Call(array, "map", {Real(1)});
    EXPECT_EQ(Thrown(), "Could not call comparison function from Array.prototype.map");
}

TEST_F(ArrayMethodsTest, StorageMethodsOnAPlainObjectThrowWithoutReadingSlotOne) {
    QxObjectBase* arrayPrototype = JS_Standard().arrayPrototype;
    for (const char* method : {"sort", "every", "some", "forEach", "map", "filter", "reduce", "reduceRight"}) {
        QxObjectBase* plain = JS_NewObject();
        // Slot 1 holds a real element storage: only the class check keeps the methods off it.
        *plain->GetSlot(1) = JS_ObjectValue(JS_ElementStorage(Of({Real(1), Real(2), Real(3)})));
        // The methods are borrowed from Array.prototype and run with the plain object as this.
        Call(plain, method, {Obj(Fn(Twice))}, arrayPrototype);
        EXPECT_EQ(Thrown(), std::string("Array.prototype.") + method + " called on an object that is not an Array");
        // The class check has to come before the first callback call, not merely before the
        // result.
        EXPECT_TRUE(g_argcs.empty()) << method;
    }
}

// Array.prototype has no element storage: it is not an Array to isArray or to the methods.
TEST_F(ArrayMethodsTest, ArrayPrototypeIsNotAnArray) {
    QxObjectBase* arrayPrototype = JS_Standard().arrayPrototype;
    // The class name alone would pass, which makes this object a useful case: isArray and map have
    // to look for the storage as well.
    EXPECT_TRUE(JS_HasClass(arrayPrototype, "[[Array]]"));
    ScriptValue isArray = Static("Array", "isArray", {Obj(arrayPrototype)});
    EXPECT_EQ(isArray.Kind(), VALUE_BOOL);
    EXPECT_EQ(isArray.real, 0.0);
    Call(arrayPrototype, "map", {Obj(Fn(Twice))});
    EXPECT_EQ(Thrown(), "Array.prototype.map called on an object that is not an Array");
}

TEST_F(ArrayMethodsTest, DigitNamesAreElementsAndTheEmptyNameIsNot) {
    QxObjectBase* array = Of({});
    JS_Array_Put(array, Real(7), "007");
    JS_Array_Put(array, Real(1), "");
    // "007" is read as index 7, leaving seven holes before it. Had the empty name counted as index
    // 0, the first slot would show 1 instead of a hole; it becomes an ordinary named property.
    EXPECT_EQ(Shape(JS_ObjectValue(array)), "_,_,_,_,_,_,_,7");
    EXPECT_NE(JS_OwnNamed(array, ""), nullptr);
}

TEST_F(ArrayMethodsTest, ResultsHoldTheirOwnReferences) {
    ScriptValue text = Str("shared");
    ScriptValue handed = Undefined();
    // Assign adds a reference for the array to take over, so text stays valid on its own. The
    // count of 2 below is text plus the array's slot.
    handed.Assign(text);
    QxObjectBase* array = Of({handed});
    EXPECT_EQ(RefCount(text), 2);
    ScriptValue copy = Call(array, "concat");
    EXPECT_EQ(RefCount(text), 3);
    ScriptValue sliced = Call(array, "slice");
    EXPECT_EQ(RefCount(text), 4);
    // pop passes the slot's reference to its result, so the count falls only when that result is
    // freed: from 4 to 3, for text, copy and sliced.
    Call(array, "pop").FreePayload();
    EXPECT_EQ(RefCount(text), 3);
    // Once text lets go, the two results hold the only references left, and reading the string
    // through them shows that each kept its own.
    text.FreePayload();
    EXPECT_EQ(Text(JS_ElementStorage(copy.obj)->m_slots[0]), "shared");
    EXPECT_EQ(Text(JS_ElementStorage(sliced.obj)->m_slots[0]), "shared");
}

}  // namespace
