// Numeric views, operators and comparison of script values.
#include <cmath>
#include <limits>

#include "Test_ValueSupport.h"
#include "core/Value_Convert.h"

using namespace valuetest;

namespace {

class ValueViews : public ValueTest {};
class ValueOperators : public ValueTest {};
class ValueCompare : public ValueTest {};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a real whose kind field also carries a mark bit, so a test can tell code that compares
// the whole field from code that looks at the low bits only.
ScriptValue Marked(double d, uint32_t mark) {
    ScriptValue v = ScriptValue::FromReal(d);
    v.kind |= mark;
    return v;
}

// Range is judged after truncation toward zero, so 2147483647.9 still fits as INT32_MAX and
// -2147483648.9 as INT32_MIN, while 2147483648.0 is already outside. INT64_MAX has no exact
// double, so 2^63 is the first value above the 64-bit range that can be tested.
TEST(ValueConvert, DefinesNaNAndOutOfRangeAsTheMostNegativeInteger) {
    EXPECT_EQ(Value_RealToInt32(3.7), 3);
    EXPECT_EQ(Value_RealToInt32(-3.7), -3);
    EXPECT_EQ(Value_RealToInt32(2147483647.9), INT32_MAX);
    EXPECT_EQ(Value_RealToInt32(-2147483648.9), INT32_MIN);
    EXPECT_EQ(Value_RealToInt32(2147483648.0), INT32_MIN);
    EXPECT_EQ(Value_RealToInt32(kNaN), INT32_MIN);
    EXPECT_EQ(Value_RealToInt64(-9.9), -9);
    EXPECT_EQ(Value_RealToInt64(9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(Value_RealToInt64(-HUGE_VAL), INT64_MIN);
    EXPECT_EQ(Value_RealToInt64(kNaN), INT64_MIN);
    EXPECT_EQ(Value_RealToFloat(1e300), HUGE_VALF);
    EXPECT_EQ(Value_RealToFloat(-1e300), -HUGE_VALF);
    // The literal lies a quarter of an ulp above FLT_MAX, so it rounds back down to it instead of
    // becoming infinity.
    EXPECT_EQ(Value_RealToFloat(0x1.fffffe8p+127), FLT_MAX) << "below half an ulp past the largest float";
    EXPECT_TRUE(std::isnan(Value_RealToFloat(kNaN)));
}

TEST_F(ValueViews, ConvertEveryNumericKind) {
    // Narrowing to 32 bits depends on the source kind. The real 1e10 gives INT32_MIN, the int64
    // 0x100000005 keeps its low 32 bits and gives 5, and the string "99999999999" is clamped to
    // INT32_MAX. Strings are read as a leading number: blanks before it are skipped, text after it
    // is ignored, and no number at all gives 0.
    struct Case {
        ScriptValue value;
        double real;
        int32_t i32;
        int64_t i64;
    } cases[] = {
        {ScriptValue::FromReal(-3.7), -3.7, -3, -3},
        {ScriptValue::FromReal(kNaN), kNaN, INT32_MIN, INT64_MIN},
        {ScriptValue::FromReal(1e10), 1e10, INT32_MIN, 10000000000},
        {ScriptValue::FromBool(true), 1.0, 1, 1},
        {ScriptValue::FromInt32(-5), -5.0, -5, -5},
        {ScriptValue::FromInt64(0x100000005), 4294967301.0, 5, 0x100000005},
        {MakeString(" 42.5xyz"), 42.5, 42, 42},
        {MakeString("99999999999"), 99999999999.0, INT32_MAX, 99999999999},
        {MakeString("-99999999999"), -99999999999.0, INT32_MIN, -99999999999},
        {MakeString("abc"), 0.0, 0, 0},
        {ScriptValue::OfKind(VALUE_UNDEFINED), 0.0, 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(TextOf(c.value));
        // NaN is not equal to itself, so the ordinary comparison below would fail for it.
        if (std::isnan(c.real)) {
            EXPECT_TRUE(std::isnan(c.value.AsReal()));
        } else {
            EXPECT_EQ(c.value.AsReal(), c.real);
        }
        EXPECT_EQ(c.value.AsInt32(), c.i32);
        EXPECT_EQ(c.value.AsInt64(), c.i64);
        // The table holds plain values, not ScopedValue, so the strings among them are released
        // here.
        c.value.FreePayload();
    }
    // Out-of-range numbers, text without a number and undefined all convert quietly; only the
    // kinds in the unconvertible test below report.
    EXPECT_FALSE(ErrorRaised());
}

TEST_F(ValueViews, PointersAndStringsAsPointers) {
    int target = 0;
    ScriptValue p = ScriptValue::FromPointer(&target);
    EXPECT_EQ(p.AsPointer(), &target);
    // The 64-bit view keeps the whole address, the 32-bit view on the next line only its low half.
    EXPECT_EQ(p.AsInt64(), int64_t(intptr_t(&target)));
    EXPECT_EQ(p.AsInt32(), int32_t(uint32_t(uintptr_t(&target))));
    ScopedValue hex(MakeString("ff"));
    // As a pointer a string is read as hexadecimal, unlike the numeric views, where "ff" would not
    // be a number.
    EXPECT_EQ(hex->AsPointer(), reinterpret_cast<void*>(0xff));
    EXPECT_EQ(ScriptValue::FromReal(16.9).AsPointer(), reinterpret_cast<void*>(16));
    EXPECT_EQ(ScriptValue::FromInt32(7).AsPointer(), reinterpret_cast<void*>(7));
}

TEST_F(ValueViews, UnconvertibleKindsReportTheKindNumberAndYieldZero) {
    int target = 0;
    // A null message means that the view must succeed without an error. A pointer is refused only
    // as a real, since its integer and pointer views are defined.
    struct Case {
        ScriptValue value;
        const char* realError;
        const char* i32Error;
        const char* i64Error;
        const char* ptrError;
    } cases[] = {
        {ScriptValue::OfKind(VALUE_UNSET), "REAL argument is unset", "I32 argument is unset", "I64 argument is unset",
         "PTR argument is unset"},
        {ScriptValue::OfKind(VALUE_NULL), "REAL argument incorrect type 12", "I32 argument incorrect type 12",
         "I64 argument incorrect type 12", "PTR argument incorrect type 12"},
        {ScriptValue::FromPointer(&target), "REAL argument incorrect type 3", nullptr, nullptr, nullptr},
    };
    for (Case& c : cases) {
        // Cleared before each view, so that the text read afterwards can only come from that one
        // conversion.
        ClearError();
        EXPECT_EQ(c.value.AsReal(), 0.0);
        EXPECT_EQ(ErrorText(), c.realError);
        ClearError();
        c.value.AsInt32();
        EXPECT_EQ(ErrorText(), c.i32Error ? c.i32Error : "");
        ClearError();
        c.value.AsInt64();
        EXPECT_EQ(ErrorText(), c.i64Error ? c.i64Error : "");
        ClearError();
        c.value.AsPointer();
        EXPECT_EQ(ErrorText(), c.ptrError ? c.ptrError : "");
    }
}

TEST_F(ValueViews, AnEmptyArrayBecomesOneByOneHoldingZero) {
    ScriptValue v;
    v.kind = VALUE_ARRAY;
    v.arr = ScriptArray_Create(&v);
    // Reading is not passive here: it fills the array with one row of one real element, which the
    // checks below then find in place.
    EXPECT_EQ(v.AsReal(), 0.0);
    ASSERT_EQ(v.arr->rowCount, 1);
    ASSERT_EQ(v.arr->rows[0].length, 1);
    EXPECT_EQ(v.arr->rows[0].items[0].kind, VALUE_REAL);
    ScriptValue nine = ScriptValue::FromInt32(9);
    // Writing an int32 into the element and reading 9 back shows that the view converts the
    // element by its current kind, not as the real it was created with.
    ScriptValue_SetElement(v, nine, 0);
    EXPECT_EQ(v.AsInt64(), 9) << "element (0, 0), converted by its own kind";
    v.FreePayload();
}

// The right operand is first converted to the left one's kind. So int32 7 divided by real 2 is 3,
// while real 7 divided by int32 2 is 3.5, and int32 7 times 2.9 is 14 because 2.9 becomes 2. The
// forms with a native number on the left give a real whatever the value's kind is.
TEST_F(ValueOperators, ResultKindFollowsTheLeftOperand) {
    ScriptValue seven32 = ScriptValue::FromInt32(7), two32 = ScriptValue::FromInt32(2);
    ScriptValue sevenReal = ScriptValue::FromReal(7), twoReal = ScriptValue::FromReal(2);
    ScriptValue seven64 = ScriptValue::FromInt64(7), yes = ScriptValue::FromBool(true), one = ScriptValue::FromReal(1);
    struct Case {
        ScriptValue result;
        uint32_t kind;
        double number;
    } cases[] = {
        {ScriptValue_Divide(seven32, twoReal), VALUE_INT32, 3},
        {ScriptValue_Divide(sevenReal, two32), VALUE_REAL, 3.5},
        {ScriptValue_Divide(seven64, twoReal), VALUE_INT64, 3},
        {ScriptValue_Subtract(seven32, twoReal), VALUE_INT32, 5},
        {ScriptValue_Multiply(seven64, two32), VALUE_INT64, 14},
        {ScriptValue_Add(yes, one), VALUE_BOOL, 2},
        {ScriptValue_Add(seven32, twoReal), VALUE_INT32, 9},
        {ScriptValue_SubtractInt(seven64, 10), VALUE_INT64, -3},
        {ScriptValue_MultiplyReal(seven32, 2.9), VALUE_INT32, 14},  // 2.9 converts to 2
        {ScriptValue_DivideReal(sevenReal, 4), VALUE_REAL, 1.75},
        {ScriptValue_AddReal(seven32, 2.7), VALUE_INT32, 9},
        {ScriptValue_AddFloat(sevenReal, 0.5f), VALUE_REAL, 7.5},
        {ScriptValue_AddInt(seven64, -8), VALUE_INT64, -1},
        {ScriptValue_IntPlus(1, seven32), VALUE_REAL, 8},
        {ScriptValue_IntMinus(1, seven32), VALUE_REAL, -6},
        {ScriptValue_IntTimes(3, seven64), VALUE_REAL, 21},
        {ScriptValue_RealDivide(1, twoReal), VALUE_REAL, 0.5},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(TextOf(c.result));
        EXPECT_EQ(c.result.kind, c.kind);
        EXPECT_EQ(c.result.AsReal(), c.number);
    }
    // A bool result is not brought back to 0 or 1: its number stays 2, and only its text reads as
    // plain true.
    EXPECT_EQ(TextOf(cases[5].result), "1") << "true + 1 is a bool holding 2";
    EXPECT_EQ(seven32.i32, 7) << "operands are left alone";
    EXPECT_FALSE(ErrorRaised());
}

TEST_F(ValueOperators, IntegerArithmeticWrapsAndGuardsDivision) {
    ScriptValue min32 = ScriptValue::FromInt32(INT32_MIN), max32 = ScriptValue::FromInt32(INT32_MAX);
    ScriptValue min64 = ScriptValue::FromInt64(INT64_MIN), minusOne = ScriptValue::FromInt32(-1);
    // Non-zero as a real but 0 once converted for an integer left operand, so the divisor check
    // has to come after the conversion.
    ScriptValue zero = ScriptValue::FromReal(0.4);  // converts to 0
    EXPECT_EQ(ScriptValue_AddInt(max32, 1).i32, INT32_MIN);
    // 2147483647 * 2 is 4294967294, or 0xFFFFFFFE, which is -2 when read as int32.
    EXPECT_EQ(ScriptValue_MultiplyInt(max32, 2).i32, -2);
    // The true quotient, 2^31, does not fit, and this division is undefined for native ints in C++
    // and traps on x86. The operator must handle a divisor of -1 itself and return the wrapped
    // value.
    EXPECT_EQ(ScriptValue_Divide(min32, minusOne).i32, INT32_MIN);
    EXPECT_EQ(ScriptValue_Divide(min64, minusOne).i64, INT64_MIN);
    EXPECT_FALSE(ErrorRaised());

    // Both integer widths need the check. They report the error and hand back the left operand, so
    // a script that goes on still holds a usable value.
    for (ScriptValue left : {ScriptValue::FromInt32(9), ScriptValue::FromInt64(9)}) {
        ClearError();
        ScriptValue result = ScriptValue_Divide(left, zero);
        EXPECT_EQ(ErrorText(), "DoDiv :: Divide by zero");
        EXPECT_EQ(result.AsInt64(), 9) << "the left operand, unchanged";
    }
    ClearError();
    EXPECT_TRUE(std::isinf(ScriptValue_DivideReal(ScriptValue::FromReal(1), 0).real)) << "reals follow IEEE";
    EXPECT_FALSE(ErrorRaised());
}

TEST_F(ValueOperators, StringsJoinOnlyWithStrings) {
    ScopedValue ab(MakeString("ab")), cd(MakeString("cd"));
    ScopedValue joined(ScriptValue_Add(*ab, *cd));
    EXPECT_STREQ(joined->GetText(), "abcd");
    EXPECT_EQ(joined->str->length, 4);
    // The joined result is a new string. A count of 2 here would mean that a reference taken on
    // the left operand during the addition was never given back.
    EXPECT_EQ(ab->str->refCount, 1) << "the copy of the left operand was released";

    ScriptValue three = ScriptValue::FromReal(3);
    ScopedValue withNumber(ScriptValue_Add(*ab, three));
    EXPECT_EQ(ErrorText(), "unable to add a number to string");
    // After the error the result is still the left string, which ScopedValue has to release like
    // any other.
    EXPECT_STREQ(withNumber->GetText(), "ab");
    ClearError();
    ScopedValue viaNative(ScriptValue_AddInt(*ab, 3));
    EXPECT_EQ(ErrorText(), "unable to add a number to string");
    EXPECT_STREQ(viaNative->GetText(), "ab");

    // A string object without text joins as the other text; two give a string without text.
    ScopedValue empty;
    // Gives a string object that holds no text, a different state from an empty string, so
    // GetText() can return null.
    empty->SetString(nullptr);
    ScopedValue left(ScriptValue_Add(*empty, *cd));
    EXPECT_STREQ(left->GetText(), "cd");
    ScopedValue none(ScriptValue_Add(*empty, *empty));
    EXPECT_EQ(none->kind, VALUE_STRING);
    EXPECT_EQ(none->GetText(), nullptr);

    ScopedValue self(MakeString("xy"));
    // Set beforehand so that the last check proves AddAssign resets the flags of the value it
    // writes to.
    self->flags = VALUE_FLAG_WRITABLE;
    // Source and target are the same string, so its text must be read in full before the old one
    // is released or replaced.
    self->AddAssign(*self);
    EXPECT_STREQ(self->GetText(), "xyxy");
    EXPECT_EQ(self->flags, 0u);
}

TEST_F(ValueOperators, AMarkedRealPlusANativeNumberIsReturnedUnchanged) {
    // AddInt gives back the marked 4 untouched and without an error, while ScriptValue_Add on the
    // same value computes 5. Replacing one form by the other therefore changes the result for
    // marked reals.
    ScriptValue map = Marked(4, VALUE_MARK_MAP);
    ScriptValue result = ScriptValue_AddInt(map, 1);
    EXPECT_EQ(result.kind, VALUE_REAL | VALUE_MARK_MAP);
    EXPECT_EQ(result.real, 4.0);
    EXPECT_FALSE(ErrorRaised());
    ScriptValue one = ScriptValue::FromReal(1);
    EXPECT_EQ(ScriptValue_Add(map, one).real, 5.0) << "the two-value form reads the kind's low bits";
}

TEST_F(ValueOperators, WrongKindsReportBothOperands) {
    ScopedValue ab(MakeString("ab"));
    ScriptValue three = ScriptValue::FromReal(3);
    ScopedValue result(ScriptValue_Subtract(*ab, three));
    // The text shows each operand as a script would print it, followed by its kind number. A whole
    // real prints without decimals, as 3, and 0.5 prints as 0.50 in the next message.
    EXPECT_EQ(ErrorText(), "invalid type for -= lhs=ab (type=1), rhs=3 (type=0)");
    EXPECT_STREQ(result->GetText(), "ab");
    ClearError();
    ScriptValue undefined = ScriptValue::OfKind(VALUE_UNDEFINED);
    ScriptValue half = ScriptValue::FromReal(0.5);
    ScriptValue_Multiply(undefined, half);
    EXPECT_EQ(ErrorText(), "invalid type for *= lhs=undefined (type=5), rhs=0.50 (type=0)");
    ClearError();
    // The in-place form reports through the same kind of message as the two-value forms, with its
    // own operator in it.
    undefined.AddAssign(half);
    EXPECT_EQ(ErrorText(), "invalid type for += lhs=undefined (type=5), rhs=0.50 (type=0)");
}

TEST_F(ValueOperators, PostIncrementYieldsTheOldValue) {
    ScriptValue v = ScriptValue::FromReal(1.5);
    EXPECT_EQ(v.PostIncrement().real, 1.5);
    EXPECT_EQ(v.real, 2.5);
    // One below INT32_MIN wraps to INT32_MAX in the variable, while the returned value must be the
    // one from before the step.
    ScriptValue n = ScriptValue::FromInt32(INT32_MIN);
    EXPECT_EQ(n.PostDecrement().i32, INT32_MIN);
    EXPECT_EQ(n.i32, INT32_MAX);
    ScriptValue big = ScriptValue::FromInt64(41);
    big.PostIncrement();
    EXPECT_EQ(big.i64, 42);
    EXPECT_FALSE(ErrorRaised());

    ScopedValue s(MakeString("ab"));
    ScopedValue old(s->PostIncrement());
    // Increment has a single operand, so the shared message format shows it on both sides.
    EXPECT_EQ(ErrorText(), "invalid type for ++ lhs=ab (type=1), rhs=ab (type=1)");
    EXPECT_STREQ(s->GetText(), "ab");
    // Both s and old refer to the one string object, and each ScopedValue drops its own reference
    // at the end of the test.
    EXPECT_EQ(s->str->refCount, 2) << "the old value is a counted copy";
}

TEST_F(ValueCompare, FollowsTheRulesOfEachPairOfKinds) {
    // Two neighbours in one array, so their addresses have a known order: &cells[0] is below
    // &cells[1].
    int cells[2] = {};
    ScopedValue one(MakeString("1")), abc(MakeString("abc")), abd(MakeString("abd")), high(MakeString("\xC3")),
        z(MakeString("z")), noText, arr;
    noText->SetString(nullptr);
    ScriptValue_SetElement(*arr, ScriptValue::FromReal(1), 0);
    // The sum is a little above 0.3, by about 5.6e-17. An epsilon of 1e-10 makes them equal, and
    // an epsilon of 0 makes the sum greater.
    ScriptValue sum = ScriptValue::FromReal(0.1 + 0.2);
    // A result of 1 does not always mean greater: nulls, the same array and a string without text
    // all yield 1 even against themselves. A real with an int32 is compared as floats, and
    // 16777217 rounds to 16777216 there, hence 0; with an int64 the real is truncated instead and
    // the result is 1. Two integers of equal width go by the sign of their wrapped difference, so
    // INT32_MAX - (-1) becomes INT32_MIN and gives -1.
    struct Case {
        const char* name;
        ScriptValue a;
        ScriptValue b;
        double epsilon;
        int32_t expected;
    } cases[] = {
        {"0.1+0.2 vs 0.3 within epsilon", sum, ScriptValue::FromReal(0.3), 1e-10, 0},
        {"0.1+0.2 vs 0.3 exactly", sum, ScriptValue::FromReal(0.3), 0, 1},
        {"NaN difference", ScriptValue::FromReal(kNaN), ScriptValue::FromReal(0), 1e-10, 1},
        {"bool vs real", ScriptValue::FromBool(true), ScriptValue::FromReal(2), 0, -1},
        {"real vs int32 in single precision", ScriptValue::FromReal(16777217), ScriptValue::FromInt32(16777216), 0, 0},
        {"int32 vs real in single precision", ScriptValue::FromInt32(1), ScriptValue::FromReal(1.5), 0, -1},
        {"real vs int64 truncates", ScriptValue::FromReal(16777217), ScriptValue::FromInt64(16777216), 0, 1},
        {"real vs int64 ignores epsilon", ScriptValue::FromReal(5.9), ScriptValue::FromInt64(5), 1, 0},
        {"int64 vs real", ScriptValue::FromInt64(-1), ScriptValue::FromReal(-0.5), 0, -1},
        {"bool vs int32", ScriptValue::FromBool(true), ScriptValue::FromInt32(1), 0, 0},
        {"int32 vs bool", ScriptValue::FromInt32(0), ScriptValue::FromBool(true), 0, -1},
        {"int64 vs bool", ScriptValue::FromInt64(2), ScriptValue::FromBool(true), 0, 1},
        {"int32 difference wraps", ScriptValue::FromInt32(INT32_MAX), ScriptValue::FromInt32(-1), 0, -1},
        {"int32 vs int64 widens", ScriptValue::FromInt32(INT32_MAX), ScriptValue::FromInt64(-1), 0, 1},
        {"int64 difference wraps", ScriptValue::FromInt64(INT64_MAX), ScriptValue::FromInt64(-1), 0, -1},
        {"real vs string", ScriptValue::FromReal(1), *one, 0, -1},
        {"string vs real", *one, ScriptValue::FromReal(1), 0, 1},
        {"strings", *abc, *abd, 0, -1},
        {"strings as unsigned bytes", *high, *z, 0, 1},
        {"equal strings", *abc, *abc, 0, 0},
        {"string without text", *noText, *noText, 0, 1},
        {"pointers order in reverse", ScriptValue::FromPointer(&cells[0]), ScriptValue::FromPointer(&cells[1]), 0, 1},
        {"pointers above", ScriptValue::FromPointer(&cells[1]), ScriptValue::FromPointer(&cells[0]), 0, -1},
        {"same pointer", ScriptValue::FromPointer(&cells[0]), ScriptValue::FromPointer(&cells[0]), 0, 0},
        {"undefineds", ScriptValue::OfKind(VALUE_UNDEFINED), ScriptValue::OfKind(VALUE_UNDEFINED), 0, 0},
        {"nulls", ScriptValue::OfKind(VALUE_NULL), ScriptValue::OfKind(VALUE_NULL), 0, 1},
        {"the same array", *arr, *arr, 0, 1},
        {"real vs undefined", ScriptValue::FromReal(0), ScriptValue::OfKind(VALUE_UNDEFINED), 0, -1},
        {"undefined vs real", ScriptValue::OfKind(VALUE_UNDEFINED), ScriptValue::FromReal(0), 0, 1},
        {"marked real is a real", Marked(3, VALUE_MARK_LIST), ScriptValue::FromReal(3), 0, 0},
    };
    // The epsilon is passed for each row, though only some pairs of kinds use it: 5.9 against
    // int64 5 is equal through truncation, not through the epsilon of 1.
    for (const Case& c : cases) EXPECT_EQ(ScriptValue_Compare(c.a, c.b, c.epsilon), c.expected) << c.name;
    EXPECT_FALSE(ErrorRaised());
}

}  // namespace

namespace {
class ValueHash : public ValueTest {};
}  // namespace

TEST_F(ValueHash, KindsHashAsThePropertyTableExpects) {
    ScopedValue text;
    text->InitString("abc");
    ScopedValue noText;
    noText->InitString(nullptr);
    // Reals hash to their value truncated to 32 bits, so 3.7 and 3.2 collide on 3, -3.7 gives
    // 0xFFFFFFFD, and NaN and 1e12 both take the out-of-range result 0x80000000. An int64 keeps
    // its low 32 bits. A string value set up with null text hashes to 0xFFFFFFFF, yet a bare
    // string kind from OfKind gives 0.
    struct Case {
        ScriptValue value;
        uint32_t hash;
    } cases[] = {
        {ScriptValue::FromReal(3.7), 3},
        {ScriptValue::FromReal(3.2), 3},
        {ScriptValue::FromReal(-3.7), uint32_t(-3)},
        {ScriptValue::FromReal(kNaN), 0x80000000u},
        {ScriptValue::FromReal(1e12), 0x80000000u},
        {*text, 0xCADBBE3Du},
        {*noText, 0xFFFFFFFFu},
        {ScriptValue::OfKind(VALUE_STRING), 0},
        {ScriptValue::OfKind(VALUE_ARRAY), 0},
        {ScriptValue::OfKind(VALUE_UNDEFINED), 0},
        {ScriptValue::FromInt64(0x1234567887654321ll), 0x87654321u},
        {ScriptValue::FromInt32(-1), 0xFFFFFFFFu},
        {ScriptValue::FromBool(true), 0},  // the low word of 1.0's bits
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptValue_Hash(c.value), c.hash) << ScriptValue_Hash(c.value);
}

TEST_F(ValueHash, UnsetIsReported) {
    // Capture is switched on first so that the report made by the hash call can be read back
    // through the flag and the text.
    Runtime_Error_SetCapture(true);
    ScriptValue unset = ScriptValue::OfKind(VALUE_UNSET);
    ScriptValue_Hash(unset);
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_EQ(Runtime_Error_Text(), "HASH argument is unset");
}
