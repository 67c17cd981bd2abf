/*
 * Calls string builtins by name, through the same lookup and dispatch for each, and compares their
 * results with tables of expected texts and numbers. The fixture turns each table row into an
 * argument list, makes the call and labels a failure with the arguments. Reported and fatal
 * messages collect on the side and are taken out by the tests that expect or rule them out. The
 * last tests skip the dispatch and call the text routines directly, checking the searches against
 * slower reference versions on random malformed text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <random>

#include "Test_MathCall.h"
#include "core/Format_Number.h"
#include "core/String_Text.h"
#include "core/UTF8_Text.h"

namespace {

// One call with its arguments and the text it must give. Arguments are made by the test body,
// so string arguments can come from the fixture.
struct TextCase {
    const char* name;
    std::vector<ScriptValue> args;
    std::string expected;
};
struct RealCase {
    const char* name;
    std::vector<ScriptValue> args;
    double expected;
};

class StringBuiltins : public BuiltinCallTest {
protected:
    // The builtin receives pointers to non-const values, so it works on copies and the table row
    // stays intact for the label. An unknown name adds a failure and returns an undefined value,
    // which lets the remaining rows run.
    ScriptValue CallWith(const char* name, const std::vector<ScriptValue>& args) {
        int32_t id = FUNCTION_ID_NONE;
        if (!Code_Function_Find(name, id)) {
            ADD_FAILURE() << "no builtin " << name;
            return ScriptValue::OfKind(VALUE_UNDEFINED);
        }
        std::vector<ScriptValue> copies = args;
        std::vector<ScriptValue*> pointers;
        // Pointers are gathered only once copies is complete, since a growing vector would move
        // its elements and leave them dangling.
        for (ScriptValue& v : copies) pointers.push_back(&v);
        ScriptValue result;
        Code_CallBuiltin(nullptr, nullptr, result, int32_t(copies.size()), id, pointers.data());
        return Keep(result);
    }
    static std::string Label(const char* name, const std::vector<ScriptValue>& args) {
        std::string label = name;
        for (const ScriptValue& a : args) label += " " + (a.Kind() == VALUE_STRING ? "'" + TextOf(a) + "'" : std::to_string(a.real));
        return label;
    }
    void Check(const std::vector<TextCase>& cases) {
        for (const TextCase& c : cases) EXPECT_EQ(TextOf(CallWith(c.name, c.args)), c.expected) << Label(c.name, c.args);
    }
    void Check(const std::vector<RealCase>& cases) {
        for (const RealCase& c : cases) {
            const ScriptValue v = CallWith(c.name, c.args);
            // The kind is checked as well, so the right number in another kind of value fails.
            EXPECT_EQ(v.kind, VALUE_REAL) << Label(c.name, c.args);
            EXPECT_EQ(v.real, c.expected) << Label(c.name, c.args);
        }
    }
};

// é is 0xC3 0xA9, € is 0xE2 0x82 0xAC.
TEST_F(StringBuiltins, LengthsAndAccessCountCharacters) {
    const ScriptValue hello = Str("h\xC3\xA9llo");
    // string_byte_at gives signed bytes: 0xC3 is 195, read as 195 - 256 = -61. It holds its index
    // to the text, so 99 reads the last byte, while string_ord_at gives -1 past the end and only
    // lifts low indices to 1.
    Check(std::vector<RealCase>{
        {"string_length", {hello}, 5},
        {"string_length", {Str("\xE2\x82\xACuro")}, 4},
        {"string_length", {Str("\xF0\x9F\x98\x80x")}, 2},  // a four-byte form reads as two characters
        {"string_byte_length", {hello}, 6},
        {"string_ord_at", {hello, R(2)}, 233},
        {"string_ord_at", {Str("abc"), R(4)}, -1},
        {"string_ord_at", {Str("abc"), R(-7)}, 97},
        {"string_byte_at", {hello, R(2)}, -61},
        {"string_byte_at", {hello, R(3)}, -87},
        {"string_byte_at", {Str("abc"), R(99)}, 99},
        {"string_byte_at", {Str("abc"), R(-5)}, 97},
        {"string_byte_at", {Str(""), R(1)}, 0},
        {"ord", {Str("\xC3\xA9t\xC3\xA9")}, 0xE9},
        {"ord", {Str("\xE2\x82\xAC")}, 0x20AC},
        {"ord", {Str("")}, 0},
    });
    // INT_MIN is tried because subtracting 1 from it, to get a zero-based index, would overflow.
    // Literals are split before "b" because a hex escape takes in each hex digit that follows it.
    Check(std::vector<TextCase>{
        {"string_char_at", {hello, R(2)}, "\xC3\xA9"},
        {"string_char_at", {Str("abc"), R(0)}, "a"},
        {"string_char_at", {Str("abc"), R(4)}, ""},
        {"string_char_at", {Str("a\xE2\x82\xAC" "b"), R(2)}, "\xE2\x82\xAC"},
        {"string_char_at", {Str("abc"), R(INT_MIN)}, "a"},
    });
}

TEST_F(StringBuiltins, CopyAndPosition) {
    // A start below 1 becomes 1 without shortening the count, so start 0 with count 2 gives "ab",
    // not "a".
    Check(std::vector<TextCase>{
        {"string_copy", {Str("abcdef"), R(2), R(3)}, "bcd"},
        {"string_copy", {Str("abcdef"), R(0), R(2)}, "ab"},
        {"string_copy", {Str("abcdef"), R(5), R(10)}, "ef"},
        {"string_copy", {Str("abc"), R(9), R(1)}, ""},
        {"string_copy", {Str("abc"), R(2), R(-1)}, ""},
        {"string_copy", {Str("a\xE2\x82\xAC" "b\xC3\xA9"), R(2), R(2)}, "\xE2\x82\xAC" "b"},
        {"string_copy", {Str("abc"), R(INT_MIN), R(INT_MAX)}, "abc"},
    });
    // Positions count characters from 1, and 0 means not found. In the fourth row the match begins
    // at byte offset 4 but is the third character.
    Check(std::vector<RealCase>{
        {"string_pos", {Str(""), Str("abc")}, 0},
        {"string_pos", {Str("c"), Str("abc")}, 3},
        {"string_pos", {Str("\xC3\xA9"), Str("a\xC3\xA9")}, 2},
        {"string_pos", {Str("\xE2\x82\xAC" "b"), Str("a\xE2\x82\xAC\xE2\x82\xAC" "b")}, 3},
        {"string_pos", {Str("x"), Str("abc")}, 0},
        {"string_pos", {Str("abc"), Str("ab")}, 0},
        {"string_pos", {Str("B"), Str("abc")}, 0},  // exact, not ignoring case
        {"string_pos", {Str("a"), Str("")}, 0},
    });
}

TEST_F(StringBuiltins, DeleteInsertAndRepeat) {
    // string_delete leaves the text unchanged for a start outside it, unlike string_copy, which
    // lifts a low start to 1. string_insert holds its index to the text at both ends. With INT_MAX
    // as the count, start + count would overflow, yet the rest of the text must simply go.
    Check(std::vector<TextCase>{
        {"string_delete", {Str("abcdef"), R(2), R(2)}, "adef"},
        {"string_delete", {Str("abcdef"), R(5), R(10)}, "abcd"},
        {"string_delete", {Str("abcdef"), R(3), R(0)}, "abcdef"},
        {"string_delete", {Str("abc"), R(4), R(1)}, "abc"},
        {"string_delete", {Str("abc"), R(0), R(1)}, "abc"},
        {"string_delete", {Str("a\xE2\x82\xAC" "bc"), R(2), R(1)}, "abc"},
        {"string_delete", {Str("abc"), R(2), R(INT_MAX)}, "a"},
        {"string_insert", {Str("XY"), Str("abc"), R(0)}, "XYabc"},
        {"string_insert", {Str("XY"), Str("abc"), R(2)}, "aXYbc"},
        {"string_insert", {Str("XY"), Str("abc"), R(99)}, "abcXY"},
        {"string_insert", {Str("\xE2\x82\xAC"), Str("a\xC3\xA9"), R(2)}, "a\xE2\x82\xAC\xC3\xA9"},
        {"string_insert", {Str("X"), Str("abc"), R(INT_MIN)}, "Xabc"},
        {"string_repeat", {Str("ab"), R(3)}, "ababab"},
        {"string_repeat", {Str("ab"), R(0)}, ""},
        {"string_repeat", {Str("ab"), R(-2)}, ""},
        {"string_repeat", {Str("\xC3\xA9"), R(2)}, "\xC3\xA9\xC3\xA9"},
        {"string_repeat", {Str("ab"), R(INT_MAX)}, ""},  // would pass the largest string
    });
}

// 0xC1 0x81 decodes as (1 << 6) | 1 = 0x41. In the insert row the inserted text keeps its two
// bytes, while the character pushed behind it is encoded again as one.
TEST_F(StringBuiltins, EditsDecodeAndEncodeTheCharactersTheyMove) {
    // A character written in more bytes than it needs (0xC1 0x81 is 'A') comes out plain where
    // an edit moves it, and untouched where the edit copies bytes.
    Check(std::vector<TextCase>{
        {"string_delete", {Str("xy\xC1\x81"), R(1), R(1)}, "yA"},
        {"string_insert", {Str("\xC1\x81"), Str("\xC1\x81"), R(1)}, "\xC1\x81" "A"},
        {"string_char_at", {Str("\xC1\x81"), R(1)}, "A"},
        {"string_copy", {Str("\xC1\x81"), R(1), R(1)}, "\xC1\x81"},
        {"string_letters", {Str("\xC1\x81")}, "A"},
    });
}

TEST_F(StringBuiltins, CaseFiltersAndReplacing) {
    // The filters keep ASCII letters and digits only, so é is dropped. Replacing resumes after the
    // inserted text: "a" to "aa" in "aaa" ends at six letters instead of matching its own output.
    Check(std::vector<TextCase>{
        {"string_digits", {Str("a1b2\xC3\xA9" "3")}, "123"},
        {"string_letters", {Str("a1b2\xC3\xA9" "3")}, "ab"},
        {"string_lettersdigits", {Str("a1-b2 \xC3\xA9" "3")}, "a1b23"},
        {"string_replace", {Str("a.b.c"), Str("."), Str("-")}, "a-b.c"},
        {"string_replace_all", {Str("a.b.c"), Str("."), Str("-")}, "a-b-c"},
        {"string_replace_all", {Str("abc"), Str(""), Str("x")}, "abc"},
        {"string_replace_all", {Str("aaa"), Str("a"), Str("aa")}, "aaaaaa"},
        {"string_replace_all", {Str("aaaa"), Str("aa"), Str("b")}, "bb"},
        {"string_replace_all", {Str("a\xE2\x82\xAC" "b\xE2\x82\xAC" "c"), Str("\xE2\x82\xAC"), Str("\xC3\xA9")},
         "a\xC3\xA9" "b\xC3\xA9" "c"},
        {"string_replace", {Str("abc"), Str("x"), Str("y")}, "abc"},
        {"string_replace", {Str(""), Str("a"), Str("b")}, ""},
        {"string_replace_all", {Str("abcabc"), Str("abc"), Str("")}, ""},
    });
    // Matches may overlap here: "aa" starts at characters 1, 2 and 3 of "aaaa", although
    // string_replace_all finds only two. An empty search text counts once per character.
    Check(std::vector<RealCase>{
        {"string_count", {Str("aa"), Str("aaaa")}, 3},
        {"string_count", {Str("b"), Str("abcb")}, 2},
        {"string_count", {Str(""), Str("abc")}, 3},
        {"string_count", {Str("x"), Str("abc")}, 0},
        {"string_count", {Str("\xC3\xA9"), Str("\xC3\xA9\xC3\xA9\xC3\xA9")}, 3},
        {"string_count", {Str("\xC3\xA9\xC3\xA9"), Str("\xC3\xA9\xC3\xA9\xC3\xA9")}, 2},
        {"string_count", {Str(""), Str("\xC3\xA9t\xC3\xA9")}, 3},
    });
}

// The field width is the sum of the last two arguments: 3 + 2 = 5 pads "3.14" with one space. It
// is a minimum, so "123.46" keeps its six characters.
TEST_F(StringBuiltins, FormatAndCharacterCodes) {
    constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();
    // 0.125 is exact in binary and its tie rounds up, while 2.675 is stored slightly below and
    // gives 2.67. Large values show 17 significant digits, then zeros. ansi_char keeps the low 8
    // bits as one raw byte, so 0x1E9 gives 0xE9 and 256 gives 0, which ends the text at once.
    Check(std::vector<TextCase>{
        {"string_format", {R(3.14159), R(3), R(2)}, " 3.14"},
        {"string_format", {R(123.456), R(3), R(2)}, "123.46"},
        {"string_format", {R(-1.5), R(2), R(1)}, "-1.5"},
        {"string_format", {Str("x"), R(9), R(9)}, "x"},
        {"string_format", {R(0.125), R(0), R(2)}, "0.13"},
        {"string_format", {R(2.675), R(1), R(2)}, "2.67"},
        {"string_format", {R(1), R(5), R(0)}, "    1"},
        {"string_format", {R(1.5), R(4), R(-1)}, "  2"},    // no decimals; the width stays tot + dec
        {"string_format", {R(1.5), R(-6), R(1)}, "1.5  "},  // a negative width aligns left
        {"string_format", {R(std::numeric_limits<double>::infinity()), R(0), R(2)}, "1.#J"},
        {"string_format", {R(kQuietNaN), R(0), R(2)}, "1.#R"},
        {"string_format", {R(1e300), R(0), R(0)}, "10000000000000001" + std::string(284, '0')},
        {"chr", {R(65)}, "A"},
        {"chr", {R(0)}, ""},
        {"chr", {R(-1)}, "\x7F"},
        {"chr", {R(0xE9)}, "\xC3\xA9"},
        {"chr", {R(0x20AC)}, "\xE2\x82\xAC"},
        {"chr", {R(0x10041)}, "\xE0\x81\x81"},  // the low 16 bits, in three bytes
        {"ansi_char", {R(0x41)}, "A"},
        {"ansi_char", {R(0x1E9)}, "\xE9"},
        {"ansi_char", {R(256)}, ""},
    });
    // Widths beyond the formatter's limit are held to it rather than asking for gigabytes.
    const std::string wide = CallText("string_format", {R(1), R(INT_MAX), R(0)});
    EXPECT_EQ(wide.size(), size_t(kFormatMaxField));
    // The only character that is not a space is the last one, so all the padding stands on the
    // left.
    EXPECT_EQ(wide.find_first_not_of(' '), wide.size() - 1);
}

TEST_F(StringBuiltins, SetByteAtReportsIndicesOutsideTheText) {
    EXPECT_EQ(CallText("string_set_byte_at", {Str("abc"), R(2), R(0x44)}), "aDc");
    // Only the low byte is stored, so 0x144 writes 0x44, the letter D. A zero byte in the next
    // call ends the text after "a".
    EXPECT_EQ(CallText("string_set_byte_at", {Str("abc"), R(2), R(0x144)}), "aDc");
    EXPECT_EQ(CallText("string_set_byte_at", {Str("abc"), R(2), R(0)}), "a");
    EXPECT_EQ(TakeReports(), "");
    for (double index : {4.0, 0.0, -1.0}) {
        EXPECT_EQ(CallText("string_set_byte_at", {Str("abc"), R(index), R(0x44)}), "abc");
        // Exact equality in each round also shows that taking the reports empties them; otherwise
        // the second index would see two messages.
        EXPECT_EQ(TakeReports(), "ERROR!!! :: string_set_byte_at : index beyond end of string\n") << index;
    }
    EXPECT_EQ(TakeFatal(), "");
}

// A string value without text (what a missing text argument gives) is accepted everywhere.
TEST_F(StringBuiltins, MissingTextsGiveDefinedResults) {
    const ScriptValue none = Str(nullptr);
    // A missing search text counts 0, unlike an empty one, which counts each character.
    Check(std::vector<RealCase>{
        {"string_length", {none}, 0},
        {"string_byte_length", {none}, 0},
        {"ord", {none}, 0},
        {"string_pos", {none, Str("abc")}, 0},
        {"string_pos", {Str("a"), none}, 0},
        {"string_ord_at", {none, R(1)}, -1},
        {"string_byte_at", {none, R(1)}, 0},
        {"string_count", {none, Str("abc")}, 0},
        {"string_count", {Str("a"), none}, 0},
    });
    // "<no text>" stands for a result that itself has no text, as opposed to an empty one. Delete,
    // replace and format hand the missing text through, and a missing replacement acts as an empty
    // one.
    Check(std::vector<TextCase>{
        {"string_copy", {none, R(1), R(2)}, ""},
        {"string_char_at", {none, R(1)}, ""},
        {"string_delete", {none, R(1), R(1)}, "<no text>"},
        {"string_insert", {none, Str("abc"), R(2)}, "abc"},
        {"string_insert", {Str("X"), none, R(2)}, "X"},
        {"string_lower", {none}, ""},
        {"string_upper", {none}, ""},
        {"string_repeat", {none, R(3)}, ""},
        {"string_letters", {none}, ""},
        {"string_digits", {none}, ""},
        {"string_lettersdigits", {none}, ""},
        {"string_replace", {none, Str("a"), Str("b")}, "<no text>"},
        {"string_replace_all", {Str("abc"), none, Str("x")}, "abc"},
        {"string_replace_all", {Str("abc"), Str("b"), none}, "ac"},
        {"string_format", {none, R(1), R(1)}, "<no text>"},
        {"string_set_byte_at", {none, R(1), R(65)}, ""},
    });
    EXPECT_EQ(TakeFatal(), "");

    // A number where a text belongs is reported by the reader; the builtin goes on without text.
    EXPECT_EQ(CallReal("string_length", {R(5)}), 0);
    EXPECT_NE(TakeFatal().find("string_length argument 1 incorrect type"), std::string::npos);
}

// The search, count and replace routines on long texts stay linear and agree with each other.
TEST_F(StringBuiltins, LongTextsKeepCountsConsistent) {
    std::string text;
    // Each round adds 4 characters in 1 + 2 + 3 + 1 = 7 bytes. Replacing the three-byte character
    // with "e" leaves 5 bytes and the same character count.
    for (int k = 0; k < 20000; ++k) text += "a\xC3\xA9\xE2\x82\xAC ";
    const ScriptValue big = Str(text.c_str());
    EXPECT_EQ(CallReal("string_length", {big}), 80000);
    EXPECT_EQ(CallReal("string_count", {Str("\xE2\x82\xAC"), big}), 20000);
    EXPECT_EQ(CallReal("string_pos", {Str("\xE2\x82\xAC "), big}), 3);
    const ScriptValue replaced = Call("string_replace_all", {big, Str("\xE2\x82\xAC"), Str("e")});
    EXPECT_EQ(CallReal("string_length", {replaced}), 80000);
    EXPECT_EQ(CallReal("string_byte_length", {replaced}), 20000 * 5);
    // Character 79997 begins the last group of four, so a count of 10 is cut to 4.
    EXPECT_EQ(CallText("string_copy", {replaced, R(79997), R(10)}), "a\xC3\xA9" "e ");
}

TEST(StringText, Utf16UnitsAreLittleEndianOnePerCharacter) {
    // U+20AC is stored as AC 20. The explicit length 6 is needed because the expected bytes
    // contain zeros.
    EXPECT_EQ(String_Utf16LE("A\xC3\xA9\xE2\x82\xAC"), std::string("A\0\xE9\0\xAC\x20", 6));
    EXPECT_EQ(String_Utf16LE(nullptr), "");
}

// The searches decode the needle once; they must still find exactly what comparing the texts
// character by character finds, on malformed text too (stray continuation bytes, characters
// written in too many bytes, four-byte forms, characters cut short by the end).
int32_t ReferencePos(const char* substr, const char* text) {
    if (!*substr || !*text) return 0;
    const int32_t length = UTF8_Length(substr);
    // UTF8_DecodeChar moves p on by one character, so i and p stay in step and the result is a
    // character position, not a byte offset.
    int32_t i = 1;
    for (const char* p = text; *p; UTF8_DecodeChar(p), ++i)
        if (UTF8_CompareN(p, substr, length) == 0) return i;
    return 0;
}

int32_t ReferenceCount(const char* substr, const char* text) {
    int32_t count = 0;
    // Resuming one character after the start of a match, not after its end, is what counts
    // overlapping matches. Decoding that character keeps q from stopping inside a multi-byte one.
    for (const char* q = text; *q;) {
        const char* at = UTF8_Find(q, substr);
        if (!at) break;
        ++count;
        q = at;
        UTF8_DecodeChar(q);
    }
    return count;
}

TEST(StringText, SearchesAgreeWithCharacterComparison) {
    // Whole characters and their loose pieces come from the same few bytes, so short texts often
    // match or break in the middle. No zero is among them, so c_str() passes the full text.
    const unsigned char bytes[] = {'a', 'b', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xC1, 0x81, 0xF0, 0x9F, 0xBF};
    std::mt19937 random(1234);
    auto make = [&](int maxLength) {
        // The remainder runs from 0 to maxLength inclusive, so empty texts and empty search texts
        // are tried too.
        std::string text(random() % (maxLength + 1), 'a');
        for (char& c : text) c = char(bytes[random() % sizeof bytes]);
        return text;
    };
    for (int k = 0; k < 20000; ++k) {
        const std::string text = make(10);
        const std::string substr = make(3);
        ASSERT_EQ(String_Pos(substr.c_str(), text.c_str()), ReferencePos(substr.c_str(), text.c_str()))
            << testing::PrintToString(substr) << " in " << testing::PrintToString(text);
        ASSERT_EQ(String_Count(substr.c_str(), text.c_str()), ReferenceCount(substr.c_str(), text.c_str()))
            << testing::PrintToString(substr) << " in " << testing::PrintToString(text);
    }
}

}  // namespace
