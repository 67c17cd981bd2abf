#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Text_Support.h"

TEST(TextSupport, HashBecomesLineBreakUnlessEscaped) {
    struct Case {
        std::string in, out;
        int32_t characters;
    };
    const Case cases[] = {
        {"a#b\\#c", "a\rb#c", 5},
        {"#", "\r", 1},
        {"\\#", "#", 1},
        {"\\\\#", "\\#", 2},       // only the backslash right before the '#' goes
        {"\\##", "#\r", 2},
        {"\xC3\xA9#\xE2\x82\xAC", "\xC3\xA9\r\xE2\x82\xAC", 3},  // multi-byte characters count once
        {"", "", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(Text_HashToNewline(text.data()), c.characters) << c.in;
        EXPECT_STREQ(text.c_str(), c.out.c_str()) << c.in;
    }
    EXPECT_EQ(Text_HashToNewline(nullptr), 0);
}

TEST(TextSupport, LinesEndAtCrOrLfOrBoth) {
    struct Case {
        const char* text;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"x,y\r\n1,\"2,3\"\r\n", {"x,y", "1,\"2,3\""}},
        {"a\nb", {"a", "b"}},                     // a last line without a break counts
        {"a\r\rb\n", {"a", "", "b"}},        // two breaks in a row: an empty line
        {"a\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        int32_t count = Text_CountLines(text.c_str());
        ASSERT_EQ(count, int32_t(c.lines.size())) << c.text;
        std::vector<char*> lines = Text_SplitLines(text.data(), count);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_STREQ(lines[k], c.lines[k]) << c.text << " line " << k;
        }
    }
    EXPECT_EQ(Text_CountLines(""), 0);
    EXPECT_EQ(Text_CountLines(nullptr), 0);
    std::string empty;
    EXPECT_TRUE(Text_SplitLines(empty.data(), 3).empty());
    std::string one = "a\nb";
    EXPECT_TRUE(Text_SplitLines(one.data(), 0).empty());
    std::vector<char*> more = Text_SplitLines(one.data(), 3);
    EXPECT_STREQ(more[2], "");  // asked past the text
}

TEST(TextSupport, CsvFieldsHonourQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"x,y", {"x", "y"}},
        {"1,\"2,3\"", {"1", "2,3"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"a\"b,c", {"a\"b", "c"}},             // a quote inside an unquoted field is text
        {",,", {"", "", ""}},
        {"\"a\"\",b\",c", {"a\",b", "c"}},     // an escaped quote before a comma does not close
        {"\"open,still", {"open,still"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Csv_ReadFields(c.line), c.fields) << c.line;
        EXPECT_EQ(Csv_CountColumns(c.line), int32_t(c.fields.size())) << c.line;
    }
    EXPECT_EQ(Csv_CountColumns(nullptr), 1);
}

// Each UTF-16 unit becomes its low byte: ASCII survives, anything else does not.
TEST(CommonWideToNarrow, KeepsTheLowByteOfEachUnit) {
    EXPECT_EQ(Common_WideToNarrow(u"C:\\games\\data.win"), "C:\\games\\data.win");
    EXPECT_EQ(Common_WideToNarrow(u""), "");
    EXPECT_EQ(Common_WideToNarrow(u"\u00E9\u20AC"), std::string("\xE9\xAC", 2));
    EXPECT_EQ(Common_WideToNarrow(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
}
