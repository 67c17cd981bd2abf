/*
 * Checks the script engine's conversions between values: to number, text, 32-bit integers,
 * boolean, primitive and object, along with digit texts in other radixes and the numeric globals.
 * Most tests walk a local table of inputs and expected results, so a new case is usually one more
 * row. ToNumber and ToText sit between the tables and the engine: they check the status code and
 * hand back plain C++ values. Strings made with Str hold a counted payload, which the tests
 * release with FreePayload after their last use.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/Random_Crt.h"
#include "script/JS_Convert.h"
#include "script/JS_NumberText.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

class ScriptConvertTest : public ScriptTest {};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The result starts as -12345, so a conversion that reported success without writing anything
// would show up as that number instead of a plausible 0. A wrong status is recorded, but the test
// goes on.
double ToNumber(const ScriptValue& v) {
    ScriptValue out = Real(-12345);
    EXPECT_EQ(JS_ToNumber(out, v), JS_CONVERT_OK);
    return out.real;
}

std::string ToText(const ScriptValue& v) {
    ScriptValue out = Undefined();
    EXPECT_EQ(JS_ToString(out, v), JS_CONVERT_OK);
    // The characters are copied into a std::string first, because releasing the payload may end
    // the life of the text it points to.
    std::string text = Text(out);
    out.FreePayload();
    return text;
}

// NaN is unequal to itself, so an expected NaN needs isnan in place of EXPECT_EQ. The other branch
// treats 0 and -0 as equal; a test that cares about the sign of zero must check it separately.
void Same(double got, double want, const std::string& what) {
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << what;
    } else {
        EXPECT_EQ(got, want) << what;
    }
}

// Blank text gives 0, while text with anything left over gives NaN. Hexadecimal text keeps its low
// 32 bits, read as signed: 0xFFFFFFFF becomes -1, and 0x100000000, which is 2^32, becomes 0.
TEST_F(ScriptConvertTest, NumberGrammarTable) {
    // Some literals are split, as in "\xC2\xA0" "8", because a hex escape swallows every hex digit
    // after it: joined up, the 8 would become part of the escape instead of a character of its
    // own.
    const struct {
        const char* text;
        double number;
    } cases[] = {
        {" 12 ", 12},         {"12px", kNaN},     {"", 0},          {"   ", 0},          {"0x1F", 31},
        {"0XfF", 255},        {"0x", kNaN},       {"0xFFFFFFFF", -1}, {"0x100000000", 0}, {"Infinity", kInf},
        {"+Infinity", kInf},  {"-Infinity", -kInf}, {"infinity", kNaN}, {".5", 0.5},       {"-.5e1", -5},
        {"1e", kNaN},            {"\t\n7\r", 7},     {"\xC2\xA0" "8\xE2\x80\xA8", 8},  // no-break space, line separator
        {"\xE3\x80\x80" "9", 9},                  // ideographic space, by its category
        {"\xE2\x80\xA9" "3\xEF\xBB\xBF", 3},      // paragraph separator and byte-order mark
        {"\xC2\x85" "1", kNaN},                   // NEL is below U+00A0 and not in the list
        {"\xF3\xB0\x80\x80" "12\xF4\x8F\xBF\xBD", 12},  // private-use planes, four bytes each
        {"\xF2\x80\xA8\x80" "1", kNaN},           // an unassigned code point, not U+2028 and a byte
        {"1\xF3\xB0", kNaN},                      // a character cut by the terminator
        {"1 2", kNaN},        {"abc", kNaN},      {"-", kNaN},      {"+1", 1},           {"nan", kNaN},
    };
    for (const auto& c : cases) {
        ScriptValue text = Str(c.text);
        Same(ToNumber(text), c.number, std::string("\"") + c.text + "\"");
        text.FreePayload();
    }
    Same(ToNumber(Undefined()), kNaN, "undefined");
    // Comparison cannot tell one NaN from another, so the bits are compared: undefined must give
    // the positive NaN whose exponent and fraction bits are all set.
    EXPECT_EQ(std::bit_cast<uint64_t>(ToNumber(Undefined())), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(ToNumber(Null()), 0);
    EXPECT_EQ(ToNumber(ScriptValue::FromBool(true)), 1);
    // 2^40 does not fit in 32 bits but is exact as a double, so a conversion that went through
    // int32 would fail here.
    EXPECT_EQ(ToNumber(ScriptValue::FromInt64(1ll << 40)), double(1ll << 40));
}

// The rows sit around the switches between plain and exponent form: 1e-6 is written out while 1e-7
// is not. Size alone does not decide it at the upper end, where 1e21 takes an exponent but the
// larger 1.5e21 is written with all 22 digits. 0.1 + 0.2 needs 17 significant digits to be told
// from its neighbours.
TEST_F(ScriptConvertTest, NumberTextTable) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {123, "123"},
        {0.5, "0.5"},
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.23e-18, "1.23e-18"},
        {-0.0, "0"},
        {1.2345678901234568e20, "123456789012345680000"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-42.25, "-42.25"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {100, "100"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToText(Real(c.value)), c.text) << c.value;
    EXPECT_EQ(ToText(ScriptValue::FromInt32(-7)), "-7");
    EXPECT_EQ(ToText(Undefined()), "undefined");
    EXPECT_EQ(ToText(Null()), "null");
    EXPECT_EQ(ToText(ScriptValue::FromBool(false)), "false");
    // A kind with no text of its own still converts with JS_CONVERT_OK, which ToText checks, and
    // yields this placeholder.
    EXPECT_EQ(ToText(ScriptValue::FromPointer(nullptr)), "[[unknown]]");
    ScriptValue s = Str("same");
    ScriptValue copy = Undefined();
    // Converting a string shares its payload and adds a reference instead of copying the
    // characters. That is why the pointers match, the count is 2, and both values have to be
    // released.
    JS_ToString(copy, s);
    EXPECT_EQ(copy.str, s.str);
    EXPECT_EQ(RefCount(s), 2);
    copy.FreePayload();
    s.FreePayload();
}

// Every finite double comes back from its text: random bit patterns, which reach every exponent.
TEST_F(ScriptConvertTest, NumberTextRoundTrips) {
    // The fixed seed makes a failure repeatable. It must not be zero, since the xorshift step
    // below maps zero to zero for ever.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    int32_t checked = 0;
    for (int32_t k = 0; k < 200000; ++k) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        const double value = std::bit_cast<double>(state);
        // Infinities and NaNs have all eleven exponent bits set, about one pattern in 2048, so
        // roughly 98 of the 200000 are skipped.
        if (!std::isfinite(value)) continue;
        ScriptValue text = Undefined();
        ASSERT_EQ(JS_ToString(text, Real(value)), JS_CONVERT_OK);
        // Strictly less, so that the terminator also fits in a buffer of JS_NUMBER_TEXT_SIZE.
        ASSERT_LT(std::strlen(text.GetText()), JS_NUMBER_TEXT_SIZE);
        ASSERT_EQ(ToNumber(text), value) << Text(text);
        text.FreePayload();
        ++checked;
    }
    // Guards against the loop passing because it skipped nearly everything; the expected count is
    // near 199900.
    EXPECT_GT(checked, 190000);
}

// The fraction is dropped first, then the value is taken modulo 2^32: -1.5 becomes -1, which is
// 4294967295 unsigned, and 4294967297.9 becomes 4294967297 - 4294967296 = 1. The large rows are
// 2^63 + 2048 and 2^64 + 4096, the next doubles above those powers, so their low 32 bits are 2048
// and 4096. Results are read from the real field for both functions.
TEST_F(ScriptConvertTest, Int32AndUint32Wrap) {
    const struct {
        double value;
        double int32;
        double uint32;
    } cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0},
        {4294967296.0, 0, 0},
        {-1.5, -1, 4294967295.0},
        {-1, -1, 4294967295.0},
        {kNaN, 0, 0},
        {kInf, 0, 0},
        {-kInf, 0, 0},
        {4294967297.9, 1, 1},
        {1e300, 0, 0},
        // From 2^63 ToInt32 still takes the low bits of the exact integer; ToUint32 gives 0.
        {9223372036854777856.0, 2048, 0},
        {-9223372036854777856.0, -2048, 0},
        {18446744073709555712.0, 4096, 0},
    };
    for (const auto& c : cases) {
        ScriptValue out = Undefined();
        EXPECT_EQ(JS_ToInt32(out, Real(c.value)), JS_CONVERT_OK);
        EXPECT_EQ(out.real, c.int32) << c.value;
        EXPECT_EQ(JS_ToUint32(out, Real(c.value)), JS_CONVERT_OK);
        EXPECT_EQ(out.real, c.uint32) << c.value;
    }
    EXPECT_EQ(JS_ToInteger(Real(-2.7)), -2);
    EXPECT_EQ(JS_ToInteger(Real(kNaN)), 0);
    // The sign has to be read with signbit, because -0 compares equal to 0.
    EXPECT_TRUE(std::signbit(JS_ToInteger(Real(-0.0))));
}

TEST_F(ScriptConvertTest, ToBooleanTable) {
    // These two are named so that they can be released after the table is done. "0" is true
    // because only the length of a text counts, even though its number is 0.
    ScriptValue empty = Str(""), text = Str("0");
    const struct {
        ScriptValue value;
        bool truth;
    } cases[] = {
        {Real(0), false},  {Real(kNaN), false}, {Real(-3), true},  {ScriptValue::FromInt64(0), false},
        {empty, false},    {text, true},        {Undefined(), false}, {Null(), false},
        {ScriptValue::FromBool(true), true},    {JS_ObjectValue(JS_NewObject()), true},
    };
    for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(JS_ToBoolean(cases[k].value), cases[k].truth) << k;
    // A pointer is not silently false: the call answers false and also reports an error, whose
    // text is checked next.
    EXPECT_FALSE(JS_ToBoolean(ScriptValue::FromPointer(nullptr)));
    EXPECT_EQ(ErrorText(), "unhandled type (3) for JS_ToBoolean");
    empty.FreePayload();
    text.FreePayload();
}

// Methods of the objects in the DefaultValue table.
void ReturnsSeven(ScriptValue& r, CInstance*, CInstance*, int32_t, ScriptValue*) { r = Real(7); }
void ReturnsText(ScriptValue& r, CInstance*, CInstance*, int32_t, ScriptValue*) { r.SetString("text"); }
// Returns its own receiver, so the result is never a primitive and the conversion has to move on
// to the other method.
void ReturnsObject(ScriptValue& r, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    r = JS_ObjectValue(JS_Self(self));
}

// A null routine leaves that property out, which lets a table row describe an object lacking the
// method. The class name matters because the order used without a hint depends on it.
QxObjectBase* WithMethods(BuiltinRoutine toString, BuiltinRoutine valueOf, const char* className = "Object") {
    QxObjectBase* o = JS_NewObject();
    o->AddStringProperty("[[Class]]", className, 0);
    if (toString) JS_PutValue(o, "toString", JS_ObjectValue(NativeFunction(toString)), 0);
    if (valueOf) JS_PutValue(o, "valueOf", JS_ObjectValue(NativeFunction(valueOf)), 0);
    return o;
}

// The hint decides which method is called first. If that one returns an object, the other is
// tried: with a string hint, ReturnsObject as toString falls through to valueOf and gives 7. Code
// 1 means neither produced a primitive.
TEST_F(ScriptConvertTest, DefaultValueByHint) {
    const struct {
        const char* what;
        BuiltinRoutine toString, valueOf;
        const char* className;
        int32_t hint;
        int32_t code;
        const char* text;  // the primitive as text
    } cases[] = {
        {"string hint, toString an object", ReturnsObject, ReturnsSeven, "Object", JS_HINT_STRING, 0, "7"},
        {"number hint prefers valueOf", ReturnsText, ReturnsSeven, "Object", JS_HINT_NUMBER, 0, "7"},
        {"string hint prefers toString", ReturnsText, ReturnsSeven, "Object", JS_HINT_STRING, 0, "text"},
        {"int32 hint is a number hint", ReturnsText, ReturnsSeven, "Object", int32_t(VALUE_INT32), 0, "7"},
        {"no hint: a Date reads toString first", ReturnsText, ReturnsSeven, "Date", JS_HINT_NONE, 0, "text"},
        {"no hint: others read valueOf first", ReturnsText, ReturnsSeven, "Object", JS_HINT_NONE, 0, "7"},
        {"both objects", ReturnsObject, ReturnsObject, "Object", JS_HINT_STRING, 1, ""},
        {"no methods", nullptr, nullptr, "Object", JS_HINT_NUMBER, 1, ""},
    };
    for (const auto& c : cases) {
        QxObjectBase* o = WithMethods(c.toString, c.valueOf, c.className);
        ScriptValue out = Undefined();
        EXPECT_EQ(F_JS_ToPrimitive(out, JS_ObjectValue(o), c.hint), c.code) << c.what;
        // On failure there is no primitive to turn into text, so the text column of those rows is
        // not used.
        if (c.code == 0) {
            EXPECT_EQ(ToText(out), c.text) << c.what;
        }
        out.FreePayload();
    }
    // Objects reach numbers and the builtins' argument readers through the installed model.
    EXPECT_EQ(ToNumber(JS_ObjectValue(WithMethods(ReturnsText, ReturnsSeven))), 7);
    ScriptValue out = Real(0);
    EXPECT_EQ(JS_ToNumber(out, JS_ObjectValue(WithMethods(ReturnsObject, ReturnsObject))), JS_CONVERT_FAILED);
    // The same pair of methods gave 7 as a number above; asking for text puts toString first.
    EXPECT_EQ(ToText(JS_ObjectValue(WithMethods(ReturnsText, ReturnsSeven))), "text");
}

TEST_F(ScriptConvertTest, ToObjectKinds) {
    ScriptValue out = Undefined();
    EXPECT_EQ(F_JS_ToObject(out, ScriptValue::FromBool(true)), 0);
    EXPECT_TRUE(JS_HasClass(out.obj, "Boolean"));
    // The wrapped boolean is kept as a number in the real field, so true reads back as 1.
    EXPECT_EQ(JS_OwnNamed(out.obj, "[[PrimitiveValue]]")->real, 1);
    QxObjectBase* o = JS_NewObject();
    EXPECT_EQ(F_JS_ToObject(out, JS_ObjectValue(o)), 0);
    // An object is passed through as the same pointer, not wrapped again.
    EXPECT_EQ(out.obj, o);
    EXPECT_EQ(F_JS_ToObject(out, Undefined()), 1);
    EXPECT_EQ(F_JS_ToObject(out, Null()), 1);
    // The strict form does no wrapping: a number is refused and only the object in the next line
    // gets through.
    EXPECT_EQ(JS_ToObjectStrict(out, Real(1)), 1);
    EXPECT_EQ(JS_ToObjectStrict(out, JS_ObjectValue(o)), 0);
    EXPECT_EQ(JS_ToObjectForConstructor(out, nullptr, nullptr, 1, ScriptValue::FromInt64(1)), 1);
    EXPECT_EQ(ErrorText(), "Calling ToObject on an unhandled type 10");
}

TEST_F(ScriptConvertTest, RadixTexts) {
    char buffer[64];
    const struct {
        double value;
        int32_t radix;
        const char* text;
    } integers[] = {{255, 16, "ff"}, {0, 2, "0"}, {35, 36, "z"}, {8, 2, "1000"}, {1e21, 10, "1000000000000000000000"}};
    for (const auto& c : integers) {
        JS_RadixIntegerText(c.value, c.radix, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
    // Each digit is the whole part after multiplying by the radix: 0.5 * 2 = 1 gives "1", and 0.75
    // * 16 = 12 gives "c" below.
    JS_RadixFractionText(0.5, 2, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1");
    JS_RadixFractionText(0.75, 16, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "c");
    // 0.5 never ends in radix 3: the digits stop where the room does.
    char small[9];
    // The buffer has one byte more than the size passed on. That byte keeps its 'x' only if
    // nothing is written past the stated room.
    std::memset(small, 'x', sizeof small);
    // 0.5 * 3 = 1.5 gives the digit 1 and leaves 0.5 again, without end. Room for 8 therefore
    // holds 7 digits and the terminator, and the return value counts the digits.
    EXPECT_EQ(JS_RadixFractionText(0.5, 3, small, 8), 7);
    EXPECT_STREQ(small, "1111111");
    EXPECT_EQ(small[8], 'x');
    EXPECT_EQ(JS_RadixDigitValue('F', 16), 15);
    // 'g' stands for 16, one above the largest digit of radix 16.
    EXPECT_EQ(JS_RadixDigitValue('g', 16), -1);
    EXPECT_TRUE(JS_IsRadixDigit('z', 36));
    EXPECT_FALSE(JS_IsRadixDigit('2', 2));
}

TEST_F(ScriptConvertTest, ExponentBitsAndGlobals) {
    // Infinity and NaN share one result, with the lowest bit set as well as the exponent bits. A
    // finite value such as 1.0 gives just its exponent bits in the upper word.
    EXPECT_EQ(Number_ExponentBits(kInf), 0x7FF00001u);
    EXPECT_EQ(Number_ExponentBits(kNaN), 0x7FF00001u);
    EXPECT_EQ(Number_ExponentBits(1.0), 0x3FF00000u);
    EXPECT_TRUE(Number_SignBitClear(0.0));
    EXPECT_FALSE(Number_SignBitClear(-0.0));
    ScriptValue result = Undefined();
    // "12px" has no number value, so isNaN converts it to NaN and answers true. The answers are of
    // boolean kind but are read from the real field.
    ScriptValue args[] = {Str("12px"), Real(kInf), Real(3)};
    JS_IsNaN(result, nullptr, nullptr, 1, &args[0]);
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.real, 1);
    JS_IsFinite(result, nullptr, nullptr, 1, &args[1]);
    EXPECT_EQ(result.real, 0);
    JS_IsFinite(result, nullptr, nullptr, 1, &args[2]);
    EXPECT_EQ(result.real, 1);
    JS_IsNaN(result, nullptr, nullptr, 0, nullptr);  // no argument reads as undefined
    EXPECT_EQ(result.real, 1);
    args[0].FreePayload();
}

// The first loop counts the draws that come before CRT_RAND_MAX under seed 1. Seeding again and
// repeating that many draws leaves the generator about to return the maximum, which JS_Math_Random
// then turns into exactly 1.0.
TEST_F(ScriptConvertTest, MathRandomCanReturnOne) {
    CRT_SRand(1);
    int32_t draws = 0;
    while (CRT_Rand() != CRT_RAND_MAX && draws < 10000000) ++draws;
    // The cap keeps the search finite; reaching it means the maximum was not found and the rest
    // would prove nothing.
    ASSERT_LT(draws, 10000000);
    CRT_SRand(1);
    for (int32_t k = 0; k < draws; ++k) CRT_Rand();
    ScriptValue result = Undefined();
    JS_Math_Random(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 1.0);
    // Puts the generator back at a known point, so later code does not depend on how many draws
    // were made here.
    CRT_SRand(1);
}

}  // namespace
