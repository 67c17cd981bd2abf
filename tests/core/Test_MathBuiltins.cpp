/*
 * Pins the results of the math, random and conversion builtins down to the last bit, along with
 * their result kinds, messages and sequence of random draws. Most tests call by name through the
 * gate, and tables of name, arguments and expected real cover the plain cases; some call the C++
 * functions directly, for instance where int64 results would lose bits as a real. The generator,
 * the epsilon and the error flag are global state, reset by the fixture, so the order of calls
 * within a test matters. Many expected values are floats widened to double, so a change in where a
 * computation rounds makes a test fail.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "Test_MathCall.h"
#include "core/Math_Convert.h"
#include "core/Math_Random.h"
#include "core/Math_Trig.h"
#include "core/MemoryManager.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using MathBuiltins = BuiltinCallTest;

struct RealCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

// Compares exactly (bit for bit up to the sign of zero, and NaN with NaN).
void ExpectExactly(double actual, double expected, const std::string& label) {
    // NaN compares unequal even to itself, so it needs its own test ahead of the plain comparison.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << label;
    else
        EXPECT_EQ(actual, expected) << label;
}

class MathTable : public MathBuiltins {
protected:
    // Runs each row through the gate. An unknown name or a result of another kind ends the table
    // at that row, while a wrong value is recorded and the next row still runs.
    void Check(const std::vector<RealCase>& cases) {
        for (const RealCase& c : cases) {
            std::string label = c.name;
            // std::to_string prints six decimals, so 1.00000001 appears as 1.000000 in a failure
            // message.
            for (double a : c.args) label += " " + std::to_string(a);
            int32_t id = FUNCTION_ID_NONE;
            ASSERT_TRUE(Code_Function_Find(c.name, id)) << c.name;
            std::vector<ScriptValue> values;
            for (double a : c.args) values.push_back(R(a));
            // The addresses are taken in a second pass: push_back may move the values while the
            // vector still grows.
            std::vector<ScriptValue*> pointers;
            for (ScriptValue& v : values) pointers.push_back(&v);
            ScriptValue result;
            Code_CallBuiltin(nullptr, nullptr, result, int32_t(values.size()), id, pointers.data());
            ASSERT_EQ(result.kind, VALUE_REAL) << label;
            ExpectExactly(result.real, c.expected, label);
        }
    }
};

TEST_F(MathTable, RoundingGoesToEvenWithinTheInt32Range) {
    // Ties go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. A result
    // outside int32, or NaN, gives -2147483648; 2147483647.5 is such a case because its tie goes
    // up to 2147483648. The fraction keeps the sign of its input, and the sign of NaN is -1.
    Check({
        {"round", {0.5}, 0},
        {"round", {1.5}, 2},
        {"round", {2.5}, 2},
        {"round", {3.5}, 4},
        {"round", {-0.5}, 0},
        {"round", {-2.5}, -2},
        {"round", {2147483647.4}, 2147483647},
        {"round", {2147483647.5}, -2147483648.0},
        {"round", {3e9}, -2147483648.0},
        {"round", {-3e9}, -2147483648.0},
        {"round", {kNaN}, -2147483648.0},
        {"floor", {-1.5}, -2},
        {"ceil", {-1.5}, -1},
        {"abs", {-3.25}, 3.25},
        {"frac", {-1.25}, -0.25},
        {"frac", {3.75}, 0.75},
        {"sign", {-0.001}, -1},
        {"sign", {0.0}, 0},
        {"sign", {-0.0}, 0},
        {"sign", {kNaN}, -1},
        {"sign", {7}, 1},
    });
}

TEST_F(MathTable, ArithmeticInDoublePrecision) {
    // logn takes the base first. Its last row expects the quotient of the two logarithms as
    // computed, not a literal -3, because the quotient's own rounding is what must match. The
    // angle conversions use pi at float precision: 3.1415927410125732 is the float nearest to pi.
    Check({
        {"sqr", {-3}, 9},
        {"sqrt", {2.25}, 1.5},
        {"exp", {0}, 1},
        {"ln", {0}, -kInf},
        {"ln", {-1}, kNaN},
        {"log10", {1000}, 3},
        {"log2", {8}, 3},
        {"logn", {2, 8}, 3},
        {"logn", {10, 0.001}, std::log(0.001) / std::log(10.0)},
        {"power", {2, 10}, 1024},
        {"power", {-8, 1.0 / 3}, kNaN},
        {"degtorad", {180}, 3.1415927410125732},
        {"radtodeg", {3.1415927410125732}, 180},
    });
    // The logarithms of 0 and -1 are among these: they give -infinity and NaN silently, where sqrt
    // of a negative number reports.
    EXPECT_EQ(TakeReports(), "");  // none of these reports anything
}

TEST_F(MathTable, TrigonometryRoundsToSinglePrecisionAndSnaps) {
    // Results very close to zero become exactly 0: the sine of 1e-6 is about 1e-6, and the sine of
    // the float nearest to pi is about -9e-8, yet both rows expect 0. The two-argument arctangents
    // take y first, so darctan2(-1, 0) points along negative y and gives -90.
    Check({
        {"sin", {3.1415927410125732}, 0},
        {"sin", {1e-6}, 0},
        {"sin", {0.5}, 0.4794255495071411},
        {"cos", {3.1415927410125732}, -1},
        {"tan", {0}, 0},
        {"arctan", {1e-6}, 0},
        {"arctan2", {1, 1}, 0.7853981852531433},
        {"arcsin", {1}, 1.5707963705062866},
        {"arcsin", {1.00000001}, 1.5707963705062866},  // 1.0 as a float
        {"arccos", {1}, 0},
        {"dsin", {30}, 0.5},
        {"dsin", {180}, 0},
        {"dcos", {90}, 0},
        {"dcos", {180}, -1},
        {"dtan", {45}, 1},
        {"darcsin", {1}, 90},
        {"darccos", {-1}, 180},
        {"darctan", {1}, 45},
        {"darctan2", {-1, 0}, -90},
        {"darctan2", {0, 0}, 0},
        {"sin", {kInf}, 0},  // the float reader reads infinities as 0
    });
}

// Each way of turning degrees into radians rounds in its own way, and the sites that use one
// depend on its bits: 25.5 degrees lands on three neighbouring floats.
TEST(MathTrig, TheThreeDegreeConversionsKeepTheirOwnRounding) {
    EXPECT_EQ(Math_DegToRadFloat(25.5f), 0x1.c7bd8ap-2f);     // in double, rounded once
    EXPECT_EQ(Math_DegToRadStepwise(25.5f), 0x1.c7bd8cp-2f);  // every step in float
    EXPECT_EQ(25.5f * kMathDegToRadFactor, 0x1.c7bd88p-2f);   // one float factor
    // Going to radians and back gives exactly 90 again; the test pins this for 90 only, since
    // rounding at every step need not cancel for other angles.
    EXPECT_EQ(Math_RadToDegStepwise(Math_DegToRadStepwise(90.0f)), 90.0f);
}

TEST_F(MathBuiltins, DomainErrorsReportAndGiveZero) {
    struct Case {
        const char* name;
        double x;
        const char* report;
    };
    // The degree forms share the message of the radian forms, so darcsin reports arcsin(). The
    // argument is judged as a float: 1.0000001 rounds to the next float above 1, about 1.00000012,
    // and is refused, while 1.00000001 rounds to 1 and is accepted in the table above.
    const Case cases[] = {
        {"sqrt", -1, "Cannot apply sqrt to negative number."},
        {"sqrt", kNaN, "Cannot apply sqrt to negative number."},
        {"arcsin", 1.0000001, "Error in function arcsin()."},
        {"darcsin", -2, "Error in function arcsin()."},
        {"arccos", 1.5, "Error in function arccos()."},
        {"darccos", -1.0000001, "Error in function arccos()."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal(c.name, {R(c.x)}), 0.0) << c.name;
        // Taking the report also clears the error flag, so each round sees only its own message.
        EXPECT_EQ(TakeReports(), std::string("ERROR!!! :: ") + c.report + "\n") << c.name << " " << c.x;
    }
    EXPECT_EQ(TakeFatal(), "");  // not fatal
}

TEST_F(MathTable, GeometryFollowsTheScreensOrientation) {
    // Y grows downwards, so a step of -1 in y points to 90 degrees and a step of +1 to 270.
    // lengthdir drops a tiny excess over a whole number, 5.00003 giving 5, but does not pull
    // 4.99997 up. Angle differences lie from -180 up to but not including 180: 10 - 350 = -340
    // becomes 20, and 0 - 180 stays -180. Normalising a vector of length 0 gives NaN.
    Check({
        {"point_direction", {0, 0, 0, 0}, 0},
        {"point_direction", {0, 0, 1, 0}, 0},
        {"point_direction", {0, 0, -1, 0}, 180},
        {"point_direction", {0, 0, 0, -1}, 90},
        {"point_direction", {0, 0, 0, 1}, 270},
        {"point_direction", {0, 0, 1, -1}, 45},
        {"point_direction", {0, 0, -1, 1}, 225},
        {"point_direction", {5, 5, 6, 6}, 315},
        {"point_distance", {0, 0, 3, 4}, 5},
        {"point_distance", {0.1, 0, 0.4, 0}, 0.30000001192092896},
        {"point_distance_3d", {0, 0, 0, 1, 2, 2}, 3},
        {"lengthdir_x", {10, 90}, -0.0},
        {"lengthdir_y", {10, 90}, -10},
        {"lengthdir_x", {3, 60}, 1.4999998807907104},
        {"lengthdir_x", {10, 0}, 10},
        {"lengthdir_y", {10, 270}, 10},
        {"lengthdir_x", {5.00003, 0}, 5},
        {"lengthdir_x", {-5.00003, 0}, -5},
        {"lengthdir_x", {4.99997, 0}, 4.999969959259033},
        {"angle_difference", {10, 350}, 20},
        {"angle_difference", {350, 10}, -20},
        {"angle_difference", {0, 180}, -180},
        {"angle_difference", {720, 0}, 0},
        {"angle_difference", {-30, 30}, -60},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"dot_product_normalised", {1, 0, 0, 1}, 0},
        {"dot_product_normalised", {3, 0, 2, 0}, 1},
        {"dot_product_3d_normalised", {0, 0, 2, 0, 0, -5}, -1},
        {"dot_product_normalised", {0, 0, 1, 0}, kNaN},
    });
    // The negative zero of lengthdir_x(10, 90) is part of its value.
    EXPECT_TRUE(std::signbit(CallReal("lengthdir_x", {R(10), R(90)})));
}

TEST_F(MathTable, AggregatesOfReals) {
    // With an even count the median is the upper of the two middle values, not their mean: 4, 3,
    // 2, 1 sorts to 1, 2, 3, 4, and index 4 / 2 = 2 holds 3. lerp does not limit its amount, so 2
    // runs past the end to 30. Without arguments the aggregates give 0.
    Check({
        {"min", {}, 0},
        {"max", {}, 0},
        {"min", {3, -1, 2}, -1},
        {"max", {3, -1, 2}, 3},
        {"min3", {5, 4, 6}, 4},
        {"max3", {5, 4, 6}, 6},
        {"mean", {}, 0},
        {"mean", {1, 2, 3, 4}, 2.5},
        {"median", {}, 0},
        {"median", {5}, 5},
        {"median", {3, 1, 2}, 2},
        {"median", {1, 2}, 2},
        {"median", {4, 3, 2, 1}, 3},
        {"median", {kNaN, 1, 2}, 2},  // NaNs sort last
        {"clamp", {5, 0, 3}, 3},
        {"clamp", {-1, 0, 3}, 0},
        {"clamp", {2, 0, 3}, 2},
        {"clamp", {2, 5, 1}, 1},  // low above high gives high
        {"lerp", {10, 20, 0.25}, 12.5},
        {"lerp", {10, 20, 2}, 30},
        {"choose", {}, 0},
    });
}

TEST_F(MathBuiltins, MinAndMaxReturnTheWinningArgumentWithItsKind) {
    // Arguments of different kinds are compared by value, but the winner comes back unconverted:
    // an int64 here, although the other argument is a real.
    const ScriptValue smallest = Call("min", {ScriptValue::FromInt64(3), R(5)});
    ASSERT_EQ(smallest.kind, VALUE_INT64);
    EXPECT_EQ(smallest.i64, 3);

    // On a tie the earliest argument wins.
    const ScriptValue largest = Call("max", {R(1), ScriptValue::FromInt32(3), R(3)});
    ASSERT_EQ(largest.kind, VALUE_INT32);
    EXPECT_EQ(largest.i32, 3);

    // The winning string is returned as the text "9", not as the real 9.
    EXPECT_EQ(CallText("max", {R(1), Str("9")}), "9");
}

TEST_F(MathBuiltins, ClampAndLerpCarryFlagOne) {
    for (const char* name : {"clamp", "lerp", "min", "round"}) {
        int32_t id = FUNCTION_ID_NONE;
        ASSERT_TRUE(Code_Function_Find(name, id));
        // The right side is true for clamp and lerp only, so min and round must be registered with
        // flag 0.
        EXPECT_EQ(Code_Function_Table().entries[id].flag, std::strcmp(name, "clamp") == 0 || std::strcmp(name, "lerp") == 0)
            << name;
    }
}

TEST_F(MathBuiltins, RegistryCountsMatchTheFamily) {
    struct Case {
        const char* name;
        int32_t argCount;
    };
    // The registered count is not always the number of arguments a builtin reads: array_get_2D is
    // listed with 2 but needs array, row and column, and angle_difference with 1 although it is
    // called with two angles. Entries with -1, such as min and choose, are called with varying
    // numbers of arguments.
    const Case cases[] = {{"min", -1},          {"choose", -1},        {"array_get_2D", 2},
                          {"array_set_2D", 3},  {"angle_difference", 1}, {"string_format", 3},
                          {"string_count", 2},  {"random_get_seed", 0},  {"point_distance_3d", 6}};
    for (const Case& c : cases) {
        int32_t id = FUNCTION_ID_NONE;
        ASSERT_TRUE(Code_Function_Find(c.name, id)) << c.name;
        EXPECT_EQ(Code_Function_Table().entries[id].argCount, c.argCount) << c.name;
    }
}

TEST_F(MathBuiltins, KindTestsCompareTheWholeKindWord) {
    const std::pair<const char*, uint32_t> tests[] = {
        {"is_bool", VALUE_BOOL},     {"is_real", VALUE_REAL},   {"is_string", VALUE_STRING},
        {"is_array", VALUE_ARRAY},   {"is_undefined", VALUE_UNDEFINED}, {"is_int32", VALUE_INT32},
        {"is_int64", VALUE_INT64},   {"is_ptr", VALUE_PTR},     {"is_vec3", VALUE_VEC3},
        {"is_vec4", VALUE_VEC4},     {"is_matrix", VALUE_MATRIX},
    };
    // Each of the 11 tests meets each of the 11 kinds, 121 calls in all, so a test that also
    // accepts a related kind, such as int32 for int64, is caught.
    for (const auto& [name, kind] : tests) {
        for (const auto& [otherName, other] : tests) {
            // Borrowed bit copies without payload: the builtins only look at the kind.
            EXPECT_EQ(CallReal(name, {ScriptValue::OfKind(other)}), kind == other ? 1.0 : 0.0) << name << " " << otherName;
        }
    }
    ScriptValue marked = R(4);
    // The mark sits in the kind word itself, and the tests compare that word without masking it,
    // so a marked real no longer counts as a real.
    marked.kind |= VALUE_MARK_MAP;
    EXPECT_EQ(CallReal("is_real", {marked}), 0.0);
}

TEST_F(MathBuiltins, RandomNumbersFollowTheGenerator) {
    // After the start-up seed the first draws are 0xCDC05DCF and 0xF6780AEF.
    EXPECT_EQ(CallReal("random", {R(10)}), double(0xCDC05DCFu) * 2.3283064365386963e-10 * 10);
    Random_Reset();
    // Two draws make one number: the first is the low half, the second the high half with its top
    // bit cleared, 0xF6780AEF becoming 0x76780AEF, so the result is not negative. The limit itself
    // can be drawn, hence mod 6 for 5.
    EXPECT_EQ(CallReal("irandom", {R(5)}), 5);  // 0x76780AEFCDC05DCF mod 6
    Random_Reset();
    EXPECT_EQ(CallReal("irandom", {R(-5)}), -5);
    Random_Reset();
    EXPECT_EQ(TextOf(Call("choose", {Str("a"), Str("b"), Str("c")})), "b");  // 0xCDC05DCF mod 3

    std::set<double> seen;
    for (int k = 0; k < 2000; ++k) {
        EXPECT_EQ(CallReal("irandom", {R(0)}), 0);
        EXPECT_EQ(CallReal("irandom_range", {R(3), R(3)}), 3);
        // The bounds may come in either order. The real form leaves out the upper bound, while the
        // integer form below includes it.
        const double r = CallReal("random_range", {R(5), R(1)});
        EXPECT_TRUE(r >= 1 && r < 5) << r;
        const double n = CallReal("irandom_range", {R(5), R(1)});
        EXPECT_TRUE(n >= 1 && n <= 5 && n == std::floor(n)) << n;
        seen.insert(n);
        const double m = CallReal("irandom", {R(-5)});
        EXPECT_TRUE(m >= -5 && m <= 0) << m;
    }
    // All five whole numbers from 1 to 5 must have turned up. The generator starts from a fixed
    // seed, so the outcome is the same on every run.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(CallReal("random_range", {R(2), R(2)}), 2);
}

TEST_F(MathBuiltins, RandomIntegersAtTheInt64EdgesStayInRange) {
    const int64_t kMin = INT64_MIN;
    const int64_t kMax = INT64_MAX;
    // With both ends included, 0 to INT64_MAX holds 2^63 values, one more than int64 can count,
    // and the full range holds 2^64, which wraps to 0 in 64 bits and would be a division by zero
    // if used as a modulus. INT64_MIN has no positive counterpart either, so it cannot simply be
    // negated.
    for (int k = 0; k < 200; ++k) {
        EXPECT_GE(Math_IRandom(kMax), 0);
        EXPECT_LE(Math_IRandom(kMin), 0);
        const int64_t full = Math_IRandomRange(kMin, kMax);
        EXPECT_TRUE(full >= kMin && full <= kMax);
        EXPECT_GE(Math_IRandomRange(kMax - 1, kMax), kMax - 1);
        EXPECT_LE(Math_IRandomRange(kMin, kMin + 1), kMin + 1);
        EXPECT_LE(Math_RandomInt64(kMin), 0);
        EXPECT_EQ(Math_RandomInt64(0), 0);
        EXPECT_EQ(Math_IRandomRange(kMax, kMax), kMax);
    }
    // The same through the gate with int64 arguments.
    EXPECT_GE(CallReal("irandom", {ScriptValue::FromInt64(kMax)}), 0);
    EXPECT_LE(CallReal("irandom", {ScriptValue::FromInt64(kMin)}), 0);
    const double full = CallReal("irandom_range", {ScriptValue::FromInt64(kMin), ScriptValue::FromInt64(kMax)});
    EXPECT_TRUE(std::isfinite(full));
}

TEST_F(MathBuiltins, ChooseOfAnyArgumentCountNeverTraps) {
    // Random_Int is taken of the argument count, never of 0.
    for (int k = 0; k < 50; ++k) EXPECT_EQ(CallReal("choose", {R(7)}), 7);
    ScriptValue chosen;
    ScriptValue a = R(1);
    ScriptValue* none[] = {&a};
    // One array serves both calls: with count 0 its entry must not be chosen and the answer is a
    // real 0, with count 1 the entry is the only choice.
    EXPECT_EQ(Math_Choose(chosen, 0, none).real, 0.0);
    EXPECT_EQ(Math_Choose(chosen, 1, none).real, 1.0);
}

TEST_F(MathBuiltins, SeedsAreStoredAndReportedUnsigned) {
    EXPECT_EQ(CallReal("random_set_seed", {R(12345)}), 0);
    EXPECT_EQ(CallReal("random_get_seed", {}), 12345);
    const double first = CallReal("random", {R(1)});
    // Setting the same seed again restarts the sequence, so the next draw must equal the first
    // one.
    Call("random_set_seed", {R(12345)});
    EXPECT_EQ(CallReal("random", {R(1)}), first);

    // The seed is kept as 32 bits, so -1 becomes 0xFFFFFFFF and reads back as 4294967295. That
    // number lies above INT32_MAX but must reach the same bits without being clipped.
    Call("random_set_seed", {R(-1)});
    EXPECT_EQ(CallReal("random_get_seed", {}), 4294967295.0);
    Call("random_set_seed", {R(4294967295.0)});
    EXPECT_EQ(CallReal("random_get_seed", {}), 4294967295.0);

    EXPECT_EQ(CallReal("random_use_old_version", {R(1)}), 0);
    const double seed = CallReal("randomize", {});
    // The seed differs from run to run, so it is compared with what randomize returned, not with a
    // constant.
    EXPECT_EQ(CallReal("random_get_seed", {}), seed);

    // The clock's halves are mixed: 0x0000000100020003 gives (1 + 0x20003) ^ 0x2 ^ 0x30000.
    EXPECT_EQ(Math_RandomizeSeed(0x0000000100020003ull), 0x10006u);
}

TEST_F(MathBuiltins, EpsilonIgnoresValuesOutsideItsRange) {
    EXPECT_EQ(CallReal("math_get_epsilon", {}), 1e-10);
    // Zero is accepted but raised to the smallest epsilon, 1e-11.
    EXPECT_EQ(Call("math_set_epsilon", {R(0)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(CallReal("math_get_epsilon", {}), 1e-11);
    // 1.0 is already outside the range, and NaN must be refused too. A refused value leaves the
    // earlier epsilon in place.
    for (double ignored : {1.0, -0.1, kNaN, 5.0}) {
        Call("math_set_epsilon", {R(ignored)});
        EXPECT_EQ(CallReal("math_get_epsilon", {}), 1e-11) << ignored;
    }
    Call("math_set_epsilon", {R(0.5)});
    EXPECT_EQ(CallReal("math_get_epsilon", {}), 0.5);
}

TEST_F(MathBuiltins, StringOfRealsRoundsInTwoSteps) {
    // Whole numbers print without decimals, others with two. 0.125 is an exact tie and goes up to
    // 0.13, where a single rounding to even would give 0.12. 2.675 and -1.005 have no exact
    // double; the stored values lie slightly nearer zero, so they do not round away from it. For
    // 1e300 the 17 digits and 284 zeros make up its 301 digits.
    const std::pair<double, std::string> cases[] = {
        {3.0, "3"},      {-0.0, "0"},        {0.125, "0.13"}, {2.675, "2.67"},  {-1.005, "-1.00"},
        {kNaN, "NaN"},   {kInf, "1.#J"},     {-kInf, "-1.#J"}, {1e20, "100000000000000000000.00"},
        // Past 2^63 the fixed form: 17 significant digits, then zeros, in a text of any length.
        {1e300, "10000000000000001" + std::string(284, '0') + ".00"},
    };
    for (const auto& [x, text] : cases) EXPECT_EQ(CallText("string", {R(x)}), text) << x;
    EXPECT_EQ(CallText("string", {Str("abc")}), "abc");
    EXPECT_EQ(CallText("string", {ScriptValue::FromInt64(-5)}), "-5");
    EXPECT_EQ(CallText("string", {ScriptValue::OfKind(VALUE_UNDEFINED)}), "undefined");
}

TEST_F(MathBuiltins, ConversionsBetweenKinds) {
    EXPECT_EQ(CallReal("real", {Str("12.5")}), 12.5);
    EXPECT_EQ(CallReal("real", {ScriptValue::OfKind(VALUE_UNDEFINED)}), 0);
    EXPECT_EQ(CallReal("real", {ScriptValue::FromInt64(7)}), 7);

    // The conversion cuts towards zero, so -3.7 becomes -3, where floor would give -4.
    const ScriptValue n = Call("int64", {R(-3.7)});
    ASSERT_EQ(n.kind, VALUE_INT64);
    EXPECT_EQ(n.i64, -3);
    const ScriptValue p = Call("ptr", {R(4096)});
    ASSERT_EQ(p.kind, VALUE_PTR);
    // The number becomes the address itself; it is only compared, never followed.
    EXPECT_EQ(p.ptr, reinterpret_cast<void*>(4096));
}

TEST_F(MathBuiltins, ConversionsOfArraysReadElementZeroWithoutMakingIt) {
    ScriptValue array;
    ScriptValue_SetElement(array, R(7), 0);
    // An array converts as its element (0, 0) does.
    EXPECT_EQ(CallReal("real", {array}), 7);
    EXPECT_EQ(Call("int64", {array}).i64, 7);

    ScriptValue empty;
    ScriptValue_SetElement(empty, R(1), 1);  // row 0 = [0, 1]
    empty.arr->rows[0].length = 0;           // an array whose row 0 holds nothing
    EXPECT_EQ(CallReal("real", {empty}), 0);
    EXPECT_EQ(empty.arr->rows[0].length, 0);  // nothing was made
    // The length is put back so that the release below sees the row as it was built.
    empty.arr->rows[0].length = 2;

    // An array that holds itself at (0, 0) ends the descent instead of looping.
    ScriptValue nested;
    ScriptValue_SetElement(nested, R(0), 0);
    ScriptValue& inner = nested.arr->rows[0].items[0];
    inner.kind = VALUE_ARRAY;
    inner.arr = nested.arr;  // a bit copy, not a reference: undone below
    EXPECT_EQ(CallReal("real", {nested}), 0);
    // The self-link took no reference, so it must be gone before nested is released; otherwise the
    // release would meet its own array again.
    inner = R(0);

    array.FreePayload();
    empty.FreePayload();
    nested.FreePayload();
}

TEST_F(MathBuiltins, NewTextIsAnExactlySizedBlock) {
    // The caller owns the returned block and gives it back to the memory manager.
    char* text = ScriptValue_ToNewText(R(1.5));
    EXPECT_STREQ(text, "1.50");
    MemoryManager_Free(text);
    ScriptValue s;
    // The accented letter takes two bytes in UTF-8, so the block needs 6 bytes plus the
    // terminator: the size must come from bytes, not characters.
    s.InitString("héllo");
    text = ScriptValue_ToNewText(s);
    EXPECT_STREQ(text, "héllo");
    MemoryManager_Free(text);
    s.FreePayload();
}

}  // namespace
