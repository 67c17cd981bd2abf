/*
 * Checks how the argument readers turn one script value into a C++ number, bool or string, and
 * what they report when the kind does not fit. Table rows describe a value as an Arg, Make builds
 * the ScriptValue from it, and Run passes that to a reader and collects the result together with
 * the error text. The fixture points the global current builtin at an entry of its own, because
 * the messages begin with that builtin's name. Error flag and text are global too, so they are
 * reset around each test and the flag is cleared before each Run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"

namespace {

// An argument as a table row describes it; strings are made when the row runs.
struct Arg {
    uint32_t kind;
    double real = 0;
    // Payload for the integer and pointer kinds; Make narrows it for VALUE_INT32.
    int64_t integer = 0;
    // Borrowed; the rows pass string literals, which outlive the table.
    const char* text = nullptr;
};
Arg R(double d) { return {VALUE_REAL, d}; }
// A bool carries its payload as a double, which is why a row can hold a bool of 0.25.
Arg B(double d) { return {VALUE_BOOL, d}; }
Arg I32(int32_t n) { return {VALUE_INT32, 0, n}; }
Arg I64(int64_t n) { return {VALUE_INT64, 0, n}; }
Arg S(const char* t) { return {VALUE_STRING, 0, 0, t}; }
Arg P(intptr_t p) { return {VALUE_PTR, 0, p}; }
Arg K(uint32_t kind) { return {kind}; }  // a kind with an empty payload

// Builds the value a row describes. A string value holds a reference to its string object, so the
// caller has to call FreePayload on it, as Run does.
ScriptValue Make(const Arg& a) {
    ScriptValue v;
    if (a.kind == VALUE_STRING) {
        v.InitString(a.text);
    } else if (a.kind == VALUE_REAL || a.kind == VALUE_BOOL) {
        v.kind = a.kind;
        v.real = a.real;
    } else {
        v.kind = a.kind;
        // An INT32 fills the low 32 bits and leaves the upper half zero: -7 becomes
        // 0x00000000FFFFFFF9. A reader that took all 64 bits would answer 4294967289, so the
        // negative rows prove that the reader extends the sign itself.
        v.i64 = a.kind == VALUE_INT32 ? int64_t(uint32_t(int32_t(a.integer))) : a.integer;
    }
    return v;
}

const double kNaN = std::nan("");
const double kInf = HUGE_VAL;

class Args : public ::testing::Test {
protected:
    void SetUp() override {
        std::strcpy(entry_.name, "test_builtin");
        g_pCurrentBuiltin = &entry_;
        Runtime_Error_Reset();
        Runtime_Error_SetCapture(true);
    }
    void TearDown() override {
        // The entry is a member of the fixture, so the global would dangle once this test's
        // fixture is destroyed.
        g_pCurrentBuiltin = nullptr;
        Runtime_Error_Reset();
    }

    // Puts the argument second, so messages must say "argument 2", and runs `read` on it. The
    // message is the captured error text, empty when none was reported.
    template <typename Read>
    auto Run(const Arg& a, Read read, std::string& message) {
        // The undefined value in slot 0 makes a reader that ignores its index fail: most rows
        // would then get an error or another result.
        ScriptValue args[2] = {ScriptValue::OfKind(VALUE_UNDEFINED), Make(a)};
        Runtime_Error_ClearFlag();
        auto value = read(args, 1);
        message = Runtime_Error_Flag() ? Runtime_Error_Text() : "";
        // Runs after the reader but before the return, so a text pointer borrowed from a string
        // argument would already be stale in the caller. StringReader therefore reads its real
        // string without Run.
        args[1].FreePayload();
        return value;
    }

    // Must stay alive while g_pCurrentBuiltin points at it, from SetUp to TearDown.
    BuiltinFunction entry_{};
};

// The whole expected message for index 1, which the text counts from one as argument 2. The tail
// starts at the kind number in brackets, or at "expecting" for the reader that reports no kind.
std::string Msg(const char* tail) { return std::string("test_builtin argument 2 incorrect type ") + tail; }

// The readers that answer integers (and the bool reader, as 0 or 1).
TEST_F(Args, IntegerReaders) {
    enum Reader { INT32, UINT32, INT64, BOOL, INTPTR };
    struct Case {
        Reader reader;
        Arg arg;
        // Wide enough to keep unsigned results apart from negative ones: 0xFFFFFFFF stays
        // 4294967295 and does not equal -1.
        int64_t expected;
        std::string message;
    };
    // The readers differ at their limits. A real beyond int32 gives INT32_MIN, while UINT32 keeps
    // the low 32 bits: 4294967301 is 2^32 + 5 and gives 5, and 1e20, beyond even int64, gives 0.
    // NaN gives 0 for INT32 and UINT32 but INT64_MIN for INTPTR. A rejected kind gives 0, except
    // that INTPTR answers -1.
    const Case cases[] = {
        {INT32, R(3.99), 3, ""},
        {INT32, R(-3.99), -3, ""},
        {INT32, R(kInf), 0, ""},
        {INT32, R(-kInf), 0, ""},
        {INT32, R(kNaN), 0, ""},
        {INT32, R(3e9), INT32_MIN, ""},  // beyond int32: the processor's 0x80000000
        {INT32, R(2147483647.9), INT32_MAX, ""},
        {INT32, R(2147483648.0), INT32_MIN, ""},
        {INT32, R(-2147483648.9), INT32_MIN, ""},  // truncates to int32's least
        {INT32, R(-2147483649.0), INT32_MIN, ""},
        {INT32, S("12"), 12, ""},        // through the object model's number syntax
        {INT32, S(" 0x1F "), 31, ""},
        {INT32, S("12abc"), 0, ""},      // NaN after conversion
        {INT32, B(1), 1, ""},
        {INT32, I32(-7), -7, ""},
        {INT32, I64(0x100000005), 5, ""},
        {INT32, K(VALUE_UNDEFINED), 0, Msg("(5) expecting a Number (QxGI32)")},
        {INT32, P(0x1234), 0, Msg("(3) expecting a Number (QxGI32)")},
        {INT32, K(VALUE_NULL), 0, Msg("(12) expecting a Number (QxGI32)")},
        {UINT32, R(-1), 0xFFFFFFFF, ""},
        {UINT32, R(4294967301.0), 5, ""},
        {UINT32, R(1e20), 0, ""},
        {UINT32, R(kNaN), 0, ""},
        {UINT32, I32(-1), 0xFFFFFFFF, ""},
        {UINT32, S("-2"), 0xFFFFFFFE, ""},
        {UINT32, P(1), 0, Msg("(3) expecting a Number (QxGU32)")},
        {INT64, R(1e15 + 0.5), 1000000000000000, ""},
        {INT64, R(-kInf), 0, ""},
        {INT64, I32(-5), -5, ""},  // sign-extended
        {INT64, I64(INT64_MIN), INT64_MIN, ""},
        {INT64, S("-12"), -12, ""},
        {INT64, K(VALUE_UNDEFINED), 0, Msg("expecting a Number")},  // this message has no kind
        {BOOL, R(0.5), 0, ""},
        {BOOL, R(0.51), 1, ""},
        {BOOL, R(-1), 0, ""},
        {BOOL, B(0.25), 1, ""},  // a bool is true when not 0.0
        {BOOL, B(0), 0, ""},
        {BOOL, I32(1), 1, ""},
        {BOOL, I64(-1), 0, ""},
        {BOOL, S("1"), 0, Msg("(1) expecting a Number (QxGB)")},
        {BOOL, P(1), 0, Msg("(3) expecting a Number (QxGB)")},
        {INTPTR, R(-3.7), -3, ""},
        {INTPTR, R(kNaN), INT64_MIN, ""},
        {INTPTR, R(6e9), 6000000000, ""},  // pointer-sized: no 32-bit cut
        {INTPTR, I32(-1), -1, ""},
        {INTPTR, I64(0x123456789), 0x123456789, ""},
        {INTPTR, P(0x7F0012345678), 0x7F0012345678, ""},
        {INTPTR, B(1), -1, Msg("(13) expecting a Number or Pointer")},
        {INTPTR, S("5"), -1, Msg("(1) expecting a Number or Pointer")},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        std::string message;
        // The explicit return type lets the branches return different types and widens each to
        // int64_t without changing its value.
        int64_t got = Run(c.arg, [&](const ScriptValue* a, int32_t i) -> int64_t {
            switch (c.reader) {
                case INT32: return Arg_GetInt32(a, i);
                case UINT32: return Arg_GetUInt32(a, i);
                case INT64: return Arg_GetInt64(a, i);
                case BOOL: return Arg_GetBool(a, i);
                case INTPTR: return Arg_GetIntOrPointer(a, i);
            }
            return 0;
        }, message);
        EXPECT_EQ(got, c.expected) << "case " << k;
        EXPECT_EQ(message, c.message) << "case " << k;
    }
}

TEST_F(Args, RealAndFloatReaders) {
    struct Case {
        // True reads through Arg_GetFloat, false through Arg_GetReal.
        bool single;
        Arg arg;
        double expected;  // compared bit for bit, so NaN and -0.0 count
        std::string message;
    };
    // Infinity and NaN become 0.0 as a float, yet the finite 1e39, above the float maximum of
    // about 3.4e38, becomes infinity. 16777217 is 2^24 + 1, which a float cannot hold, so it
    // rounds to 16777216. The text "x" must give a NaN with its own bit pattern, different from
    // the one in kNaN.
    const Case cases[] = {
        {false, R(kNaN), kNaN, ""},
        {false, R(-kInf), -kInf, ""},
        {false, B(1), 1.0, ""},
        {false, S("1e3"), 1000.0, ""},
        {false, S("Infinity"), kInf, ""},
        {false, S("x"), std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFF)), ""},
        {false, I32(-3), -3.0, ""},
        {false, I64(1LL << 53), 9007199254740992.0, ""},
        {false, P(8), 0.0, Msg("(3) expecting a Number (QxGR)")},
        {false, K(VALUE_UNDEFINED), 0.0, Msg("(5) expecting a Number (QxGR)")},
        {true, R(0.1), double(0.1f), ""},
        {true, R(kInf), 0.0, ""},
        {true, R(kNaN), 0.0, ""},
        {true, R(1e39), double(HUGE_VALF), ""},
        {true, I32(7), 7.0, ""},
        {true, I64(16777217), 16777216.0, ""},
        {true, S("1"), 0.0, Msg("(1) expecting a Number (QxGF)")},  // strings are not converted here
        {true, K(VALUE_ARRAY), 0.0, Msg("(2) expecting a Number (QxGF)")},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        std::string message;
        double got = Run(c.arg, [&](const ScriptValue* a, int32_t i) {
            // Widening a float to double is exact, so one comparison of 64 bits serves both
            // readers.
            return c.single ? double(Arg_GetFloat(a, i)) : Arg_GetReal(a, i);
        }, message);
        // Plain == would fail for NaN against itself and would let -0.0 pass as 0.0.
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(c.expected)) << "case " << k << ": " << got;
        EXPECT_EQ(message, c.message) << "case " << k;
    }
}

TEST_F(Args, StringReader) {
    std::string message;
    const char* text = nullptr;
    ScriptValue args[1];
    args[0].InitString("abc");
    Runtime_Error_ClearFlag();
    text = Arg_GetString(args, 0);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(text, args[0].str->text);  // borrowed, not copied
    // Must come before the slot is overwritten below, or the reference to "abc" would be lost.
    args[0].FreePayload();

    args[0] = ScriptValue::OfKind(VALUE_STRING);  // a string value without a string object
    EXPECT_EQ(Arg_GetString(args, 0), nullptr);
    // The flag was last cleared before "abc" was read, so this covers both reads.
    EXPECT_FALSE(Runtime_Error_Flag());

    EXPECT_EQ(Run(K(VALUE_OBJECT), Arg_GetString, message), nullptr);
    EXPECT_EQ(message, "");  // an object gives null without a message
    // A real is not turned into text: the reader reports it and gives null.
    EXPECT_EQ(Run(R(1), Arg_GetString, message), nullptr);
    EXPECT_EQ(message, Msg("(0) expecting a String (QxGS)"));
    EXPECT_EQ(Run(K(VALUE_UNDEFINED), Arg_GetString, message), nullptr);
    EXPECT_EQ(message, Msg("(5) expecting a String (QxGS)"));
}

}  // namespace
