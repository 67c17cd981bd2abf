/*
 * Checks how IniFile turns text into sections and entries, finds and changes them, and saves them
 * as text again. Parsing cases go through Parse, which loads a fresh IniFile and flattens it with
 * LayoutOf, so the order of sections and keys counts in the comparison. The round-trip test
 * compares through Visible instead, which leaves order out. Write and delete tests also look at
 * the returned flags, and some at the dirty mark. Each test builds its own objects, so the tests
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/Ini_File.h"

namespace {

// Sections and entries in the order the INI keeps them (newest first).
using Layout = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

// The layout holds its own copies of the texts, so Parse can return it after its local IniFile is
// gone.
Layout LayoutOf(const IniFile& ini) {
    Layout layout;
    for (const IniSection& section : ini.Sections()) {
        // The reference to the new entry list is good until the next emplace_back on layout, which
        // may move the elements, so it is taken anew for each section.
        auto& entries = layout.emplace_back(section.name, decltype(layout)::value_type::second_type{}).second;
        for (const IniEntry& entry : section.entries) entries.emplace_back(entry.key, entry.value);
    }
    return layout;
}

Layout Parse(const std::string& text) {
    IniFile ini;
    ini.LoadFromString(text);
    return LayoutOf(ini);
}

// What lookups can see, independent of order.
std::map<std::pair<std::string, std::string>, std::string> Visible(const IniFile& ini) {
    std::map<std::pair<std::string, std::string>, std::string> seen;
    // A section without entries leaves no trace in the map, so a comparison of two maps cannot
    // tell whether an empty section was lost.
    for (const IniSection& section : ini.Sections()) {
        for (const IniEntry& entry : section.entries) seen[{section.name, entry.key}] = entry.value;
    }
    return seen;
}

TEST(IniParse, SectionsAndKeysComeOutNewestFirstAndSaveInThatOrder) {
    const std::string crlf = "[a]\r\nx=1\r\n[b]\r\ny = \"two words\" ; note\r\n";
    const std::string lf = "# heading\n[a]\nx=1\n[b]\ny = \"two words\" ; note\n";
    const Layout expected = {{"b", {{"y", "two words"}}}, {"a", {{"x", "1"}}}};
    EXPECT_EQ(Parse(crlf), expected);
    EXPECT_EQ(Parse(lf), expected);

    IniFile ini;
    ini.LoadFromString(crlf);
    // Saving normalizes the text: x=1 gains quotes, the note after the value is gone, and [b]
    // comes first because it was read last.
    EXPECT_EQ(ini.Save(), "[b]\r\ny=\"two words\"\r\n[a]\r\nx=\"1\"\r\n");
}

TEST(IniParse, CasesOfTheTextForm) {
    struct Case {
        const char* what;
        std::string text;
        Layout expected;
    };
    // Expected entries stand newest first. A key runs up to the next =, even across a line break,
    // so abc followed by def=1 is one key. A repeated key or section drops the earlier one and
    // moves to the head: after [a] x=1, [b] y=2, [a] z=3, section a leads and holds z alone.
    const Case cases[] = {
        {"empty value line is dropped", "[s]\r\nkey=\r\nk2=v\r\n", {{"s", {{"k2", "v"}}}}},
        {"value that is only a comment is dropped", "[s]\nkey=; comment\nk2=v\n", {{"s", {{"k2", "v"}}}}},
        {"quotes keep # and ;", "[s]\nq=\"a#b;c\"\nu=a#b\nv=c;d\n",
         {{"s", {{"v", "c"}, {"u", "a"}, {"q", "a#b;c"}}}}},
        {"single quotes", "[s]\nq='say \"hi\"'\n", {{"s", {{"q", "say \"hi\""}}}}},
        {"unclosed quote ends at the line end", "[s]\nq=\"open\nk=2\n", {{"s", {{"k", "2"}, {"q", "open"}}}}},
        {"rest of the line after a closing quote is skipped", "[s]\nq=\"a\" junk=2\nk=3\n",
         {{"s", {{"k", "3"}, {"q", "a"}}}}},
        {"trailing spaces and tabs are cut, quoted or not", "[s]\nq=\"a \t\"\nu=b \t\n",
         {{"s", {{"u", "b"}, {"q", "a"}}}}},
        {"key tail of blanks, # and ; is cut", "[s]\nkey # ;\t= v\n", {{"s", {{"key", "v"}}}}},
        {"lines before the first section are ignored", "x=1\n; c\n[s]\nk=v\n", {{"s", {{"k", "v"}}}}},
        {"a line without = merges into the next key", "[s]\nabc\ndef=1\n", {{"s", {{"abc\ndef", "1"}}}}},
        {"section names are kept untrimmed", "[ a b ]\nk=v\n", {{" a b ", {{"k", "v"}}}}},
        {"a [ without ] ends the text", "[s]\nk=v\n[broken\nj=w\n", {{"s", {{"k", "v"}}}}},
        {"no section at all", "k=v\n", {}},
        {"byte-order mark is skipped", "\xEF\xBB\xBF[s]\nk=v", {{"s", {{"k", "v"}}}}},
        {"value at the end of the text", "[s]\nk=v", {{"s", {{"k", "v"}}}}},
        {"no = before the end", "[s]\nk=v\nlonely", {{"s", {{"k", "v"}}}}},
        {"a later key replaces the earlier one", "[s]\nk=1\nj=2\nk=3\n", {{"s", {{"k", "3"}, {"j", "2"}}}}},
        {"a later section replaces the earlier one", "[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n",
         {{"a", {{"z", "3"}}}, {"b", {{"y", "2"}}}}},
        {"names compare with case", "[s]\nK=1\nk=2\n", {{"s", {{"k", "2"}, {"K", "1"}}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.what;
}

TEST(IniParse, RepeatedKeyIsSavedOnceWithTheLaterValue) {
    IniFile ini;
    ini.LoadFromString("[s]\nk=1\nk=2\n");
    EXPECT_EQ(ini.ReadString("s", "k", "none"), "2");
    EXPECT_EQ(ini.Save(), "[s]\r\nk=\"2\"\r\n");
}

TEST(IniParse, TextsSurviveSaveAndReload) {
    // These hold the awkward forms: both kinds of quote in one value, leading blanks that need
    // quotes, line breaks inside a key and a section name, repeats, an empty key and an empty
    // value.
    const std::string texts[] = {
        "[a]\nx=1\ny='q\"uote'\nz=bare\"and'both\n[b]\n[c]\nk=\"  lead\"\n",
        "[s]\nabc\ndef=1\n[t\nu]\nk=v\n",
        "[a]\nx=1\n[a]\nx=2\ny=3\n[b]\nx=4\nx=5\n",
        "\xEF\xBB\xBF[s]\n=empty key\nk=\"\"\n",
    };
    for (const std::string& text : texts) {
        IniFile first;
        first.LoadFromString(text);
        IniFile second;
        second.LoadFromString(first.Save());
        // Layouts would differ here: saving writes newest first, and loading that text turns the
        // order round again.
        EXPECT_EQ(Visible(second), Visible(first)) << text;
    }
}

TEST(IniLookup, ReadsAndDefaults) {
    IniFile ini;
    ini.LoadFromString("[s]\nn=42abc\nt=text\n");
    EXPECT_EQ(ini.ReadString("s", "t", "d"), "text");
    EXPECT_EQ(ini.ReadString("s", "missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("missing", "t", "d"), "d");
    // Digits at the start count, so 42abc gives 42. A present value without digits gives 0; the
    // default 7 is kept for a missing key.
    EXPECT_EQ(ini.ReadInt("s", "n", 7), 42);
    EXPECT_EQ(ini.ReadInt("s", "t", 7), 0);
    EXPECT_EQ(ini.ReadInt("s", "missing", 7), 7);
    // A missing section also yields null, so callers need not look up the section first.
    EXPECT_EQ(ini.FindKey("missing", "n"), nullptr);
    EXPECT_NE(ini.FindSection("s"), nullptr);
    EXPECT_EQ(ini.FindSection("S"), nullptr);
}

TEST(IniWrite, NewSectionsAndKeysGoToTheHeadAndValuesAreReplaced) {
    IniFile ini;
    ini.LoadFromString("[a]\nx=1\n");
    EXPECT_FALSE(ini.IsDirty());
    EXPECT_TRUE(ini.WriteString("a", "y", "2"));
    EXPECT_TRUE(ini.WriteString("b", "z", "3"));
    // An overwrite by WriteString keeps the key's place, so x stays behind y. A repeated key in
    // loaded text moves to the head instead.
    EXPECT_TRUE(ini.WriteString("a", "x", "4"));
    EXPECT_TRUE(ini.WriteString("a", "x", "5"));
    EXPECT_TRUE(ini.IsDirty());
    EXPECT_EQ(LayoutOf(ini), (Layout{{"b", {{"z", "3"}}}, {"a", {{"y", "2"}, {"x", "5"}}}}));
    EXPECT_EQ(ini.Save(), "[b]\r\nz=\"3\"\r\n[a]\r\ny=\"2\"\r\nx=\"5\"\r\n");
}

TEST(IniWrite, SystemCommandSectionStoresNothing) {
    IniFile ini;
    // Writes to this section report success although nothing is stored, so true does not mean that
    // the value can be read back.
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "anything", "x"));
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    EXPECT_EQ(ini.Save(), "");
}

TEST(IniWrite, ValuesWithQuotesAreWrittenSoTheyReadBack) {
    // Double quotes are the normal form, and single quotes serve when the value holds double ones.
    // A value with both kinds is written bare. The empty value needs its quotes, because a line
    // with nothing after = is dropped on loading.
    const std::pair<std::string, std::string> cases[] = {
        {"say \"hi\"", "k='say \"hi\"'"},
        {"it's", "k=\"it's\""},
        {"a\"b'c", "k=a\"b'c"},
        {"", "k=\"\""},
    };
    for (const auto& [value, line] : cases) {
        IniFile ini;
        ASSERT_TRUE(ini.WriteString("s", "k", value)) << value;
        const std::string text = ini.Save();
        EXPECT_EQ(text, "[s]\r\n" + line + "\r\n");
        IniFile back;
        back.LoadFromString(text);
        // The default differs from the values under test, so a lost key cannot pass for the empty
        // value.
        EXPECT_EQ(back.ReadString("s", "k", "missing"), value);
    }
}

// Each of these would come back changed or swallow the entries saved after it.
TEST(IniWrite, TextsTheFileCannotHoldAreRefused) {
    struct Case {
        std::string section, key, value;
    };
    // A ] would end the section name early, and a=b would read back as key a. Blanks, # or ; at
    // the end of a key are cut on loading. A value with both kinds of quote has to go bare, where
    // a trailing blank is trimmed and ;c is taken for a comment.
    const Case cases[] = {
        {"a]b", "k", "v"},       {"s", "a=b", "v"},       {"s", "[k", "v"},      {"s", " k", "v"},
        {"s", "k ", "v"},        {"s", "#k", "v"},        {"s", "k;", "v"},      {"s", "k", "line\nbreak"},
        {"s", "k", "cr\rhere"},  {"s", "k", "\"both'"},   {"s", "k", "a\"b' "},  {"s", "k", "a\"b';c"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        // An existing entry makes partial changes visible: a refused write must neither touch it
        // nor leave a new empty section behind, as a]b might.
        ini.LoadFromString("[s]\nother=1\n");
        EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value)) << c.section << "/" << c.key << "/" << c.value;
        EXPECT_EQ(LayoutOf(ini), (Layout{{"s", {{"other", "1"}}}}));
    }
}

TEST(IniDelete, KeysAndSections) {
    IniFile ini;
    ini.LoadFromString("[a]\nx=1\ny=2\n[b]\nz=3\n");
    EXPECT_FALSE(ini.DeleteKey("a", "missing"));
    EXPECT_FALSE(ini.DeleteKey("missing", "x"));
    EXPECT_FALSE(ini.DeleteSection("missing"));
    // Deletes that found nothing leave the INI clean; the mark is set once something is really
    // removed.
    EXPECT_FALSE(ini.IsDirty());
    EXPECT_TRUE(ini.DeleteKey("a", "x"));
    EXPECT_TRUE(ini.IsDirty());
    EXPECT_TRUE(ini.DeleteSection("b"));
    EXPECT_EQ(LayoutOf(ini), (Layout{{"a", {{"y", "2"}}}}));
}

TEST(IniAtoI, ReadsAsTheCLibraryDoesWithinRange) {
    // Blanks and one sign may come before the digits, but the sign must touch them, so "- 5" gives
    // 0. Values out of range stop at the nearest limit: 2147483648 becomes INT32_MAX, where the C
    // library's atoi promises no result.
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},           {"12", 12},         {"  -7x", -7},        {"+3", 3},
        {"\t\n 5", 5},     {"- 5", 0},         {"abc", 0},           {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},             {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},            {"99999999999999999999999", INT32_MAX},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Ini_AtoI(text), expected) << text;
}

}  // namespace
