/*
 * Pins the exact text that the number formatter gives for reals, integers, strings and pointers.
 * Expected reals follow two steps: the value is first rounded to 17 significant digits, then that
 * digit string is cut to the requested places with halves going away from zero. The same rule is
 * tested through Format_Fixed, Format_AppendReal and the printf-style calls, so a change to the
 * rounding shows up in several tests at once. Malformed formats go through a small variadic helper
 * that forwards to Format_VPrintf.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/Format_Number.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
// The NaNs are built from bit patterns because their sign and payload bits decide the text
// expected below.
const double kQuietNaN = std::bit_cast<double>(uint64_t(0x7FF8000000000000));
// What 0.0 / 0.0 gives on this processor: sign set, no payload.
const double kDefaultNaN = std::bit_cast<double>(uint64_t(0xFFF8000000000000));
// The quiet bit is clear, so the low bit must be set: with an all-zero fraction this pattern would
// be infinity.
const double kSignallingNaN = std::bit_cast<double>(uint64_t(0x7FF0000000000001));

// For formats the compiler would rightly warn about: the walker must survive them anyway.
std::string Unchecked(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The result is held in a local so that va_end runs before the function returns.
    std::string s = Format_VPrintf(fmt, args);
    va_end(args);
    return s;
}

std::string ValueText(double v) {
    // Format_AppendReal adds to what the string already holds, so an empty one yields the number's
    // text alone.
    std::string s;
    Format_AppendReal(s, v);
    return s;
}

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

TEST(FormatFixed, RoundsTo17DigitsThenCutsWithHalvesAwayFromZero) {
    // The 17-digit step decides the near-halves. 0.045 becomes 0.044999999999999998 and is cut to
    // 0.04, and 1.0005 becomes 1.0004999999999999 and gives 1.000, while 0.125 is an exact half
    // and goes up to 0.13.
    const FixedCase cases[] = {
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {0.375, 2, "0.38"},
        {2.675, 2, "2.67"},  // 2.6749999999999998
        {1.005, 2, "1.00"},  // 1.0049999999999999
        {1.115, 2, "1.12"},  // exactly 1.11499999999999999..., but 1.1150000000000000 at 17 digits
        {0.045, 2, "0.04"},
        {3.14159, 2, "3.14"},
        {123.456, 2, "123.46"},
        {1e20, 2, "100000000000000000000.00"},
        {0x1p63, 2, "9223372036854775800.00"},  // digits past the seventeenth are 0
        {0.3, 20, "0.29999999999999999000"},
        {99.995, 2, "100.00"},  // 99.995000000000005: the carry runs into a new digit
        {9.995, 2, "9.99"},
        {0.005, 2, "0.01"},  // nothing kept but the rounding unit
        {0.0049, 2, "0.00"},
        {1e-300, 2, "0.00"},
        {-0.001, 2, "-0.00"},
        {2.5, 0, "3"},
        {-0.5, 0, "-1"},
        {0.0, 3, "0.000"},
        {1.0005, 3, "1.000"},
        {0.1 + 0.2, 2, "0.30"},
        {1.25, -3, "1"},  // a negative count is no decimals
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(Format_Fixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    }
}

TEST(FormatFixed, InfinitiesAndNaNsRoundTheirDigitStrings) {
    const FixedCase cases[] = {
        {kInf, 2, "1.#J"},
        {-kInf, 2, "-1.#J"},
        {kInf, 6, "1.#INF00"},
        {kInf, 3, "1.#IO"},
        {kInf, 0, "1"},
        {kQuietNaN, 2, "1.#R"},
        {kDefaultNaN, 2, "-1.#J"},
        {-kQuietNaN, 2, "-1.#J"},
        {kSignallingNaN, 2, "1.#T"},
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(Format_Fixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    }
}

TEST(FormatFixed, HugeDecimalCountsAreBounded) {
    // The 2 counts the "1." in front; the decimals themselves stop at kFormatMaxField.
    EXPECT_EQ(Format_Fixed(1.5, 1 << 30).size(), size_t(2 + kFormatMaxField));
}

// An integral value that fits a signed 64-bit integer prints without decimals, which also drops
// the sign of -0.0. The lower bound -2^63 still fits, but 2^63 does not and falls back to two
// decimals. NaN is spelled out here whatever its sign, unlike in Format_Fixed.
TEST(FormatAppendReal, IntegralValuesAsIntegersOthersWithTwoDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3"},
        {-0.0, "0"},
        {1e15, "1000000000000000"},
        {-0x1p63, "-9223372036854775808"},
        {0x1p63, "9223372036854775800.00"},  // 2^63 is past the integers
        {1e20, "100000000000000000000.00"},
        {0.125, "0.13"},
        {-2.675, "-2.67"},
        {kInf, "1.#J"},
        {-kInf, "-1.#J"},
        {kQuietNaN, "NaN"},
        {kDefaultNaN, "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueText(c.value), c.text) << c.value;

    std::string s = "x=";
    Format_AppendReal(s, 1.5);
    EXPECT_EQ(s, "x=1.50");
}

TEST(FormatPrintf, FixedDecimalRealsUseTheTwoSteps) {
    EXPECT_EQ(Format_Printf("%.2f", 0.125), "0.13");
    EXPECT_EQ(Format_Printf("%5.2f", 3.14159), " 3.14");
    EXPECT_EQ(Format_Printf("%*.*f", 5, 2, 123.456), "123.46");
    EXPECT_EQ(Format_Printf("%7.2f|%-7.2f|", 2.675, -2.675), "   2.67|-2.67  |");
    // Zero padding goes between the sign and the digits, and the sign counts towards the width of
    // 8. 0.25 is an exact half, so one decimal gives 0.3 rather than the even 0.2.
    EXPECT_EQ(Format_Printf("%08.2f %+.1f % .1f", -3.14159, 0.25, 0.25), "-0003.14 +0.3  0.3");
    EXPECT_EQ(Format_Printf("%f %F %.0f %#.0f", 1.0, 0.5, 0.5, 2.0), "1.000000 0.500000 1 2.");
    EXPECT_EQ(Format_Printf("%lf %Lf", 0.125, 0.125L), "0.125000 0.125000");
    EXPECT_EQ(Format_Printf("%7.2f|%.2f", kInf, kQuietNaN), "   1.#J|1.#R");
    // A width of -10 means left-aligned in 10, and a precision of -1 means the default of six, so
    // eight characters are followed by two spaces.
    EXPECT_EQ(Format_Printf("%-*.*f|", -10, -1, 1.5), "1.500000  |");  // negative '*' width and precision
}

TEST(FormatPrintf, ExponentAndGeneralFormsRoundTheSameWay) {
    EXPECT_EQ(Format_Printf("%e", 12345.678), "1.234568e+004");
    EXPECT_EQ(Format_Printf("%.1e %.0e %E", 1.5, 0.0, -1e-10), "1.5e+000 0e+000 -1.000000E-010");
    EXPECT_EQ(Format_Printf("%.1e", 0.125), "1.3e-001");
    EXPECT_EQ(Format_Printf("%.2e", 9.995e300), "1.00e+301");  // a carry moves the exponent
    // The general form changes to an exponent below 1e-4, so 0.0001 stays fixed and 0.00001 does
    // not. Exponents have at least three digits.
    EXPECT_EQ(Format_Printf("%g %g %g", 0.0001, 0.00001, 100000.0), "0.0001 1e-005 100000");
    EXPECT_EQ(Format_Printf("%g %G %g", 123456789.0, 1e-10, 0.0), "1.23457e+008 1E-010 0");
    // The form is chosen after rounding: 999999.5 at six digits becomes 1000000, whose exponent 6
    // is no longer below the precision.
    EXPECT_EQ(Format_Printf("%.2g %.3g %#g %g", 0.125, 2.675, 1.0, 999999.5), "0.13 2.67 1.00000 1e+006");
    EXPECT_EQ(Format_Printf("%g %e", kInf, -kInf), "1.#INF -1.#INF00e+000");
    EXPECT_EQ(Format_Printf("%10.3g|", 3.14159), "      3.14|");
}

TEST(FormatPrintf, IntegersStringsAndPointers) {
    EXPECT_EQ(Format_Printf("%d|%5d|%-5d|%05d|%+d|%i", 42, 42, 42, -42, 7, -1), "42|   42|42   |-0042|+7|-1");
    EXPECT_EQ(Format_Printf("%u %o %x %X %#x %08x", 3000000000u, 8u, 255u, 255u, 255u, 0xBEEFu),
              "3000000000 10 ff FF 0xff 0000beef");
    // Length modifiers keep the low bits: 0x1FF leaves FF, 0x12345 leaves 2345, and 70000 - 65536
    // is 4464.
    EXPECT_EQ(Format_Printf("%hhX %04hX %hd", 0x1FF, 0x12345, 70000), "FF 2345 4464");
    EXPECT_EQ(Format_Printf("%lld %llx %zu %jd", -9223372036854775807LL - 1, 0x123456789ULL, size_t(7), intmax_t(-3)),
              "-9223372036854775808 123456789 7 -3");
    EXPECT_EQ(Format_Printf("%c%c %3c|%-3c|", 'o', 'k', 'a', 'b'), "ok   a|b  |");
    EXPECT_EQ(Format_Printf("[%s] [%6s] [%-6s] [%.2s]", "abc", "abc", "abc", "abc"), "[abc] [   abc] [abc   ] [ab]");
    EXPECT_EQ(Format_Printf("%s", "100% %d %s"), "100% %d %s");
    EXPECT_EQ(Format_Printf("100%% %ls", L"wide"), "100% wide");
    int x = 0;
    const void* p = reinterpret_cast<const void*>(uintptr_t(0xABCDEF12));
    // Pointers print as 16 uppercase hex digits without a prefix, so a width of 18 adds two
    // spaces. The %n prints nothing and must leave x untouched.
    EXPECT_EQ(Format_Printf("%p|%p|%18p|%n", p, static_cast<const void*>(nullptr), p, &x), "00000000ABCDEF12|0000000000000000|  00000000ABCDEF12|");
    EXPECT_EQ(x, 0);
}

TEST(FormatPrintf, LongIsThirtyTwoBits) {
    EXPECT_EQ(Format_Printf("Total memory used = %d(0x%08lx) bytes\n", 1234, 1234L),
              "Total memory used = 1234(0x000004d2) bytes\n");
    // Arguments wider than 32 bits lose their upper half: 0x1FFFFFFFF keeps FFFFFFFF, which is -1
    // when signed, and 0x80000000 becomes the most negative value.
    EXPECT_EQ(Format_Printf("%ld %lu %lx %lX %li", 0x1FFFFFFFFL, -1L, 0x123456789AL, 0xABL, 0x80000000L),
              "-1 4294967295 3456789a AB -2147483648");
}

TEST(FormatPrintf, OddFormatsDoNotCrash) {
    EXPECT_EQ(Unchecked(nullptr), "");
    EXPECT_EQ(Unchecked("abc"), "abc");
    EXPECT_EQ(Unchecked("%"), "%");
    EXPECT_EQ(Unchecked("50%"), "50%");
    EXPECT_EQ(Unchecked("%5"), "%5");
    EXPECT_EQ(Unchecked("%y%d", 3), "%y3");  // unknown conversions stay, taking no argument
    EXPECT_EQ(Unchecked("%*d", 1 << 30, 1).size(), size_t(kFormatMaxField));
    // The width has more digits than a 32-bit integer can hold, so parsing it must end at the cap
    // instead of wrapping round.
    EXPECT_EQ(Unchecked("%99999999999d", 1).size(), size_t(kFormatMaxField));
    EXPECT_EQ(Unchecked("%.99999999f", 0.5).size(), size_t(2 + kFormatMaxField));
    // A long string argument must come back whole, with both brackets in place.
    const std::string big(5000, 'x');
    EXPECT_EQ(Unchecked("<%s>", big.c_str()), "<" + big + ">");
}

}  // namespace
