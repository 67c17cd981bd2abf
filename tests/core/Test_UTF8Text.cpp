/*
 * Pins down how UTF-8 text is decoded, encoded, compared and searched as 16-bit characters,
 * malformed input included. The decoder and encoder take the cursor by reference and move it, so
 * the tests subtract pointers to learn how many bytes a character took. Peeking and decoding are
 * expected to agree on the first character, and the cursor must stop at the terminator even when a
 * character is cut short.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/UTF8_Text.h"

namespace {

// A heap copy holding exactly the text and its terminator, so that a read past the end is
// caught by the address sanitizer.
std::unique_ptr<char[]> Exact(const char* text) {
    const size_t size = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(size);
    std::memcpy(copy.get(), text, size);
    return copy;
}

TEST(UTF8Text, DecodesByLeadByteClass) {
    struct Case {
        const char* text;
        int32_t length;
        uint16_t first;
        int32_t firstBytes;
    };
    // The lead byte alone picks the length, and the following bytes are masked, not checked. C3 A9
    // gives 0x03 << 6 | 0x29 = 0xE9. F0 9F 98 is read as a three-byte form: 0 << 12 | 0x1F << 6 |
    // 0x18 = 0x07D8. A0 'z' 'z' gives 0x3A << 6 | 0x3A = 0x0EBA.
    const Case cases[] = {
        {"h\xC3\xA9llo", 5, 'h', 1},
        {"\xC3\xA9llo", 4, 0xE9, 2},
        {"\xE2\x82\xAC", 1, 0x20AC, 3},
        {"\xF0\x9F\x98\x80x", 2, 0x07D8, 3},  // no four-byte form: 0x80 then pairs with 'x'
        {"\xC0\x80", 1, 0, 2},                // overlong forms decode to their value
        {"\x80z", 1, 0x3A, 2},                // stray continuation byte as a two-byte lead
        {"\xA0zz", 1, 0x0EBA, 3},             // ...and as a three-byte lead
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto text = Exact(c.text);
        EXPECT_EQ(UTF8_Length(text.get()), c.length) << c.text;
        EXPECT_EQ(UTF8_PeekChar(text.get()), c.first) << c.text;
        const char* cursor = text.get();
        EXPECT_EQ(UTF8_DecodeChar(cursor), c.first) << c.text;
        EXPECT_EQ(cursor - text.get(), c.firstBytes) << c.text;
    }
    const char* afterFour = "\xF0\x9F\x98\x80x";
    UTF8_DecodeChar(afterFour);
    EXPECT_EQ(UTF8_DecodeChar(afterFour), 0x38);  // (0x80 & 0x1F) << 6 | ('x' & 0x3F)
}

TEST(UTF8Text, CharactersCutByTheTerminatorStopOnIt) {
    // In the fourth text the first three bytes form one character and the leftover 0x80 acts as a
    // two-byte lead that meets the terminator.
    const char* cut[] = {"\xC3", "a\xE2\x82", "a\xE2", "\xF0\x9F\x98\x80", "\xA0"};
    for (const char* bytes : cut) {
        auto text = Exact(bytes);
        const char* end = text.get() + std::strlen(bytes);
        const char* cursor = text.get();
        int32_t steps = 0;
        while (*cursor) {
            UTF8_DecodeChar(cursor);
            ++steps;
        }
        EXPECT_EQ(cursor, end) << "stepped past the terminator";
        // Length must count a cut character just as the decode loop does, or code that sizes by
        // one and walks by the other would disagree.
        EXPECT_EQ(UTF8_Length(text.get()), steps);
        EXPECT_EQ(UTF8_DecodeChar(cursor), 0);
        EXPECT_EQ(cursor, end) << "the terminator is not stepped over";
        EXPECT_EQ(UTF8_CompareNoCase(text.get(), text.get()), 0);
        // The count of 99 is larger than the text, so only the terminator can end the comparison.
        EXPECT_EQ(UTF8_CompareN(text.get(), text.get(), 99), 0);
        EXPECT_EQ(UTF8_Find(text.get(), text.get()), text.get());
    }
    auto two = Exact("\xC3");
    EXPECT_EQ(UTF8_PeekChar(two.get()), 0xFFFD);
}

TEST(UTF8Text, EncodingRoundTripsEverySixteenBitCodePoint) {
    // The counter is 32 bits wide because a 16-bit one would wrap after 0xFFFF and never end the
    // loop. It starts at 1 since decoding a NUL does not move the cursor, while encoding one does.
    // Surrogate values are included and round trip like other code points.
    for (uint32_t cp = 1; cp <= 0xFFFF; ++cp) {
        char buffer[4] = {};
        char* out = buffer;
        UTF8_EncodeChar(out, uint16_t(cp));
        ASSERT_EQ(out - buffer, UTF8_CharSize(uint16_t(cp))) << cp;
        const char* in = buffer;
        ASSERT_EQ(UTF8_DecodeChar(in), cp);
        ASSERT_EQ(in, out);
    }
    EXPECT_EQ(UTF8_CharSize(0x7F), 1);
    EXPECT_EQ(UTF8_CharSize(0x7FF), 2);
    EXPECT_EQ(UTF8_CharSize(0x20AC), 3);

    char buffer[8];
    // The filler makes a stray extra write visible: three bytes for U+20AC and one NUL leave
    // buffer[4] as 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    char* out = buffer;
    UTF8_EncodeChar(out, 0x20AC);
    UTF8_EncodeChar(out, 0);  // a single NUL ends the text
    EXPECT_EQ(out - buffer, 4);
    EXPECT_STREQ(buffer, "\xE2\x82\xAC");
    EXPECT_EQ(buffer[4], 'x');
}

TEST(UTF8Text, CompareNoCaseFoldsOnlyInTheCLocale) {
    struct Case {
        const char* a;
        const char* b;
        int32_t result;
    };
    // The result is the difference between the first two characters that do not match, taken from
    // their codes as written: 'a' against 'B' gives 0x61 - 0x42, not a difference of folded
    // letters. Where one text ends first, its terminator counts as 0, so "ab" against "a" gives
    // 0x62.
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"a", "B", 0x61 - 0x42},
        {"ab", "a", 0x62},
        {"", "", 0},
        {"\xC3\x89", "\xC3\xA9", 0xC9 - 0xE9},  // no folding beyond ASCII in the "C" locale
        {"Stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", 0},
        {"x\xE2\x82\xAC", "X\xE2\x82\xAD", 0x20AC - 0x20AD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UTF8_CompareNoCase(c.a, c.b), c.result) << c.a << " / " << c.b;
    EXPECT_EQ(UTF8_CompareNoCase(nullptr, ""), 0);
}

TEST(UTF8Text, CompareNCountsCharacters) {
    struct Case {
        const char* a;
        const char* b;
        int32_t n;
        int32_t result;
    };
    // A count of 0 compares nothing and yields 0, but -1 does not act like 0: the first characters
    // are still compared. In "a" against "ab" the second step compares the terminator with 'b',
    // giving -0x62.
    const Case cases[] = {
        {"abc", "abd", 2, 0},
        {"abc", "abd", 3, -1},
        {"ab", "ab", 10, 0},
        {"a", "ab", 2, -0x62},
        {"ab", "xy", 0, 0},
        {"ab", "xy", -1, 'a' - 'x'},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA0", 2, 0},  // n counts characters, not bytes
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA0", 3, 0xE9 - 0xE0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UTF8_CompareN(c.a, c.b, c.n), c.result) << c.a << " / " << c.b << " " << c.n;
}

TEST(UTF8Text, FindStepsByCharacters) {
    const char* banana = "banana";
    EXPECT_EQ(UTF8_Find(banana, "na"), banana + 2);
    EXPECT_EQ(UTF8_Find(banana, "nab"), nullptr);
    EXPECT_EQ(UTF8_Find(banana, ""), banana);
    // An empty pattern matches at the start of a text that has characters, yet an empty text gives
    // null even for an empty pattern.
    EXPECT_EQ(UTF8_Find("", ""), nullptr);
    EXPECT_EQ(UTF8_Find("", "a"), nullptr);
    EXPECT_EQ(UTF8_Find("na", "banana"), nullptr);
    const char* accented = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xC3\xA9";
    // The offset is in bytes: two for é, one for t, two for é and one for the space make 6.
    EXPECT_EQ(UTF8_Find(accented, "\xE2\x82\xAC\xC3\xA9"), accented + 6);
    EXPECT_EQ(UTF8_Find(accented, "\xA9"), nullptr);  // never lands inside a character
}

}  // namespace
