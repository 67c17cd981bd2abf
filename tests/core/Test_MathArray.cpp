/*
 * Runs the array builtins by name through the call gate and checks both the value they answer with
 * and what they leave in the array. Every test starts from the same two rows of different length,
 * so mixing up row and column shows. The arguments are bit copies that point at the fixture's own
 * array, so a store made by a builtin can be read back through the fixture's variable. Fatal
 * errors are captured instead of ending the run, and taking the message clears it, so a test takes
 * it right after the call that caused it.
 */
#include <gtest/gtest.h>

#include "Test_MathCall.h"

namespace {

// A fixture array with row 0 = [10, 11] and row 1 = [20], held by the test's variable.
class MathArray : public BuiltinCallTest {
protected:
    void SetUp() override {
        // The base goes first: it resets the error state and turns capture on before the array is
        // built.
        BuiltinCallTest::SetUp();
        ScriptValue_SetElement(array_, R(10), 0);
        ScriptValue_SetElement(array_, R(11), 1);
        // One index packs row and column as row * 32000 + column, so 32000 is row 1, column 0.
        ScriptValue_SetElement(array_, R(20), 32000);
    }
    void TearDown() override {
        array_.FreePayload();
        BuiltinCallTest::TearDown();
    }
    // Reads the storage directly, so a check of a store does not lean on array_get. There is no
    // check of range or kind: the element must exist and hold a real.
    double Element(int32_t i, int32_t j) const { return array_.arr->rows[i].items[j].real; }

    ScriptValue array_;
};

TEST_F(MathArray, LengthsAndHeight) {
    const ScriptValue noArray = ScriptValue::OfKind(VALUE_ARRAY);  // array kind, nothing behind it
    EXPECT_EQ(CallReal("array_length_1d", {array_}), 2);
    EXPECT_EQ(CallReal("array_length_1d", {R(5)}), 0);
    EXPECT_EQ(CallReal("array_length_1d", {noArray}), 0);
    EXPECT_EQ(CallReal("array_length_2d", {array_, R(1)}), 1);
    // Row 2 is one past the last and -1 lies before the first; both give length 0.
    EXPECT_EQ(CallReal("array_length_2d", {array_, R(2)}), 0);
    EXPECT_EQ(CallReal("array_length_2d", {array_, R(-1)}), 0);
    EXPECT_EQ(CallReal("array_height_2d", {array_}), 2);
    EXPECT_EQ(CallReal("array_height_2d", {array_, R(0)}), 0);  // only with exactly one argument
    EXPECT_EQ(CallReal("array_height_2d", {Str("abc")}), 0);
}

TEST_F(MathArray, GetReadsByPackedIndexAndReportsMisses) {
    EXPECT_EQ(CallReal("array_get", {array_, R(1)}), 11);
    EXPECT_EQ(CallReal("array_get", {array_, R(32000)}), 20);
    EXPECT_EQ(CallReal("array_get_2D", {array_, R(1), R(0)}), 20);
    EXPECT_EQ(TakeFatal(), "");

    EXPECT_EQ(CallReal("array_get", {array_, R(5)}), 0);
    // The range shows the row count, then the length of the row asked for: two rows, and row 0
    // holds two elements.
    EXPECT_EQ(TakeFatal(), "array_get :: Index [0,5] out of range [2,2]");
    EXPECT_EQ(CallReal("array_get", {array_, R(3 * 32000)}), 0);
    // Row 3 does not exist and so has no length, which the message shows as -1.
    EXPECT_EQ(TakeFatal(), "array_get :: Index [3,0] out of range [2,-1]");

    // Not an array, or the 2-D form without its three arguments: undefined, nothing reported.
    EXPECT_EQ(Call("array_get", {R(3), R(0)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Call("array_get_2D", {array_, R(1)}).kind, VALUE_UNDEFINED);
    // With all its arguments given, the 2-D form still misses silently: it gives a real 0 and no
    // message, unlike array_get.
    EXPECT_EQ(CallReal("array_get_2D", {array_, R(5), R(5)}), 0);
    EXPECT_EQ(TakeFatal(), "");
}

TEST_F(MathArray, SetFormsStoreInPlaceAndAnswerAsAsked) {
    // Another variable shares the array: the builtins write into it without copying.
    ScriptValue sharer;
    sharer.Assign(array_);

    EXPECT_EQ(Call("array_set", {array_, R(2), Str("x")}).kind, VALUE_UNDEFINED);
    // Index 2 was one past the end of row 0, so the store grew the row from 2 to 3 elements.
    ASSERT_EQ(array_.arr->rows[0].length, 3);
    EXPECT_STREQ(array_.arr->rows[0].items[2].GetText(), "x");
    EXPECT_EQ(sharer.arr, array_.arr);

    // The pre form answers with the value just stored, the post form with the one it replaced.
    EXPECT_EQ(CallReal("array_set_pre", {array_, R(0), R(99)}), 99);
    EXPECT_EQ(Element(0, 0), 99);
    EXPECT_EQ(CallReal("array_set_post", {array_, R(1), R(12)}), 11);
    EXPECT_EQ(Element(0, 1), 12);

    EXPECT_EQ(Call("array_set_2D", {array_, R(1), R(1), R(21)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Element(1, 1), 21);
    EXPECT_EQ(CallReal("array_set_2D_pre", {array_, R(1), R(0), R(-20)}), -20);
    EXPECT_EQ(CallReal("array_set_2D_post", {array_, R(1), R(0), R(-21)}), -20);
    EXPECT_EQ(Element(1, 0), -21);
    EXPECT_EQ(TakeFatal(), "");

    // The post forms read the old value as array_get does, so a new element is reported first.
    EXPECT_EQ(CallReal("array_set_post", {array_, R(4), R(1)}), 0);
    EXPECT_EQ(TakeFatal(), "array_get :: Index [0,4] out of range [2,3]");
    EXPECT_EQ(Element(0, 4), 1);
    sharer.FreePayload();
}

TEST_F(MathArray, SetFormsRefuseWrongCallsWithoutStoring) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* error;
    };
    const ScriptValue noArray = ScriptValue::OfKind(VALUE_ARRAY);
    // The one-index forms all report as array_set and the 2-D forms as array_set_2d, whichever
    // variant was called. An array value with nothing behind it gets the message about the
    // argument count, not the one about the kind.
    const Case cases[] = {
        {"array_set", {array_, R(0)}, "array_set :: takes 3 arguments"},
        {"array_set_pre", {noArray, R(0), R(1)}, "array_set :: takes 3 arguments"},
        {"array_set_post", {R(1), R(0), R(1)}, "array_set :: argument 0 is not an array"},
        {"array_set_2D", {array_, R(0), R(1)}, "array_set_2d :: takes 4 arguments"},
        {"array_set_2D_pre", {Str("a"), R(0), R(0), R(1)}, "array_set_2d :: argument 0 is not an array"},
    };
    for (const Case& c : cases) {
        int32_t id = FUNCTION_ID_NONE;
        ASSERT_TRUE(Code_Function_Find(c.name, id));
        std::vector<ScriptValue> args = c.args;
        std::vector<ScriptValue*> pointers;
        // The vector keeps its size from here to the call, so the pointers into it stay valid.
        for (ScriptValue& v : args) pointers.push_back(&v);
        ScriptValue result;
        // Call takes an initializer list, which cannot be made from a vector, so the gate is
        // called directly.
        Code_CallBuiltin(nullptr, nullptr, result, int32_t(args.size()), id, pointers.data());
        EXPECT_EQ(result.kind, VALUE_UNDEFINED) << c.name;
        EXPECT_EQ(TakeFatal(), c.error) << c.name;
    }
    EXPECT_EQ(array_.arr->rowCount, 2);
    EXPECT_EQ(array_.arr->rows[0].length, 2);
    EXPECT_EQ(array_.arr->rows[1].length, 1);
}

TEST_F(MathArray, NegativeIndicesStoreNothing) {
    // In C++ -1 / 32000 is 0 and -1 % 32000 is -1, so splitting this index gives the existing row
    // 0 and column -1: a check of the row alone would let it through.
    Call("array_set", {array_, R(-1), R(5)});
    Call("array_set_2D", {array_, R(0), R(-3), R(5)});
    EXPECT_EQ(array_.arr->rows[0].length, 2);
    EXPECT_EQ(Element(0, 0), 10);
}

}  // namespace
