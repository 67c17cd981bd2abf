// The text form of script values.
#include <cmath>
#include <limits>

#include "Test_ValueSupport.h"

using namespace valuetest;

namespace {

// Each test turns values into text through TextOf, or through the error message that quotes them,
// and compares the exact characters. Scalars are formatted by kind, while arrays recurse through
// their rows and items. State in g_ValueTextVisit and in the arrays keeps an array from being
// printed twice within one conversion, and it must not carry over into the next.
class ValueText : public ValueTest {};

TEST_F(ValueText, ScalarsByKind) {
    ScopedValue hi(MakeString("hi")), noText;
    noText->SetString(nullptr);
    ScriptValue boolTwo = ScriptValue::FromBool(true);
    // A bool holding 2 still prints 1, so the text shows the truth value and not the stored
    // number.
    boolTwo.real = 2.0;
    // Whole reals print without decimals, others with two. 0.125 is an exact half and rounds away
    // from zero to 0.13, while the double nearest 2.675 lies just below it and gives 2.67. 1e20 is
    // whole but beyond the 64-bit integer range, and prints with decimals.
    struct Case {
        ScriptValue value;
        const char* text;
    } cases[] = {
        {ScriptValue::FromReal(3.0), "3"},
        {ScriptValue::FromReal(-0.0), "0"},
        {ScriptValue::FromReal(1e15), "1000000000000000"},
        {ScriptValue::FromReal(-7), "-7"},
        {ScriptValue::FromReal(3.14159), "3.14"},
        {ScriptValue::FromReal(2.675), "2.67"},
        {ScriptValue::FromReal(0.125), "0.13"},
        {ScriptValue::FromReal(-0.125), "-0.13"},
        {ScriptValue::FromReal(1e20), "100000000000000000000.00"},
        {ScriptValue::FromReal(std::numeric_limits<double>::infinity()), "1.#J"},
        {ScriptValue::FromReal(2.5), "2.50"},
        {ScriptValue::FromReal(std::numeric_limits<double>::quiet_NaN()), "NaN"},
        {ScriptValue::FromInt32(-5), "-5"},
        {ScriptValue::FromInt64(INT64_MIN), "-9223372036854775808"},
        {ScriptValue::FromBool(false), "0"},
        {boolTwo, "1"},
        {ScriptValue::OfKind(VALUE_UNDEFINED), "undefined"},
        {ScriptValue::OfKind(VALUE_OBJECT), "null"},
        {ScriptValue::OfKind(VALUE_NULL), ""},
        {ScriptValue::OfKind(VALUE_VEC3), ""},
        {*hi, "hi"},
        {*noText, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.value), c.text) << "kind " << c.value.kind;
    // Pointers print through the one formatter: 16 upper-case hexadecimal digits.
    EXPECT_EQ(TextOf(ScriptValue::FromPointer(reinterpret_cast<void*>(uintptr_t(0xABCDEF12)))), "00000000ABCDEF12");
    EXPECT_EQ(TextOf(ScriptValue::FromPointer(nullptr)), "0000000000000000");
    EXPECT_FALSE(ErrorRaised());
}

TEST_F(ValueText, UnsetIsAnErrorAndAppendsNothing) {
    std::string out = "x";
    ScriptValue_AppendText(out, ScriptValue::OfKind(VALUE_UNSET));
    EXPECT_EQ(out, "x");
    EXPECT_EQ(ErrorText(), "STRING argument is unset");
    // The error path must also restore the depth, or the next conversion would look like a nested
    // one.
    EXPECT_EQ(g_ValueTextVisit.depth, 0);
}

TEST_F(ValueText, ArraysAsNestedBraces) {
    ScopedValue row, empty, grid, a(MakeString("a"));
    SetRow(*row, {ScriptValue::FromReal(1), *a, ScriptValue::FromReal(2.5)});
    // Items are joined by a bare comma, while each row is followed by a comma and a space, the
    // last one too; hence the two spaces before the closing brace.
    EXPECT_EQ(TextOf(*row), "{ { 1,a,2.50 },  }");

    // Built by hand because storing any element would add a row.
    empty->kind = VALUE_ARRAY;
    empty->arr = ScriptArray_Create(&*empty);
    EXPECT_EQ(TextOf(*empty), "{  }");

    ScriptValue_SetElement(*grid, ScriptValue::FromReal(1), 0);
    ScriptValue_SetElement(*grid, ScriptValue::FromInt32(2), Packed(1, 0));
    ScriptValue_SetElement(*grid, *a, Packed(1, 1));
    EXPECT_EQ(TextOf(*grid), "{ { 1 }, { 2,a },  }");
}

TEST_F(ValueText, AnArrayIsPrintedOncePerConversion) {
    ScopedValue inner, outer;
    ScriptValue_SetElement(*inner, ScriptValue::FromReal(1), 0);
    SetRow(*outer, {*inner, *inner});
    // The second occurrence of inner prints as an empty array.
    EXPECT_EQ(TextOf(*outer), "{ { { { 1 },  },{  } },  }");
    EXPECT_EQ(TextOf(*inner), "{ { 1 },  }") << "a new conversion prints it again";
    EXPECT_EQ(TextOf(*outer), "{ { { { 1 },  },{  } },  }");

    // An array that contains itself.
    ScopedValue self;
    ScriptValue_SetElement(*self, ScriptValue::FromReal(1), 0);
    // The source is the array being written to, so its only element becomes a reference to itself.
    ScriptValue_SetElement(*self, *self, 0);
    EXPECT_EQ(TextOf(*self), "{ { {  } },  }");
    self->ElementForWrite(0)->Assign(ScriptValue::FromReal(0));  // break the cycle to free it
}

TEST_F(ValueText, TypeErrorsShowReals) {
    // 0.375 is an exact half and shows as 0.38; the operands follow the same two-decimal form as
    // ordinary text.
    ScriptValue_TypeError("+=", ScriptValue::FromReal(0.375), ScriptValue::FromReal(1e20));
    EXPECT_EQ(ErrorText(), "invalid type for += lhs=0.38 (type=0), rhs=100000000000000000000.00 (type=0)");
}

}  // namespace
