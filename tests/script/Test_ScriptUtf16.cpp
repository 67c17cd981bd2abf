/*
 * Checks the conversions between UTF-8 and UTF-16 and the text helpers around them, on inputs
 * where a sequence length, a surrogate pair or the end of the text decides the result. The fixture
 * resets the object model before and after each test. Positions and counts are UTF-16 units for
 * C_UTF16String and JS_CharCodeAt, but bytes for the text buffers.
 */
#include <cstring>
#include <memory>
#include <string>

#include "script/JS_Utf16.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

class ScriptUtf16Test : public ScriptTest {};

std::string Utf8Of(const C_UTF16String& s, int32_t start, int32_t count) {
    // Text copies the bytes into a std::string, so the payload can be freed before returning.
    ScriptValue out = Undefined();
    JS_Utf16ToUtf8(out, s, start, count);
    std::string text = Text(out);
    out.FreePayload();
    return text;
}

TEST_F(ScriptUtf16Test, ReaderDecodesOneToFourBytes) {
    const struct {
        const char* text;
        uint32_t first;
    } cases[] = {
        {"A", 0x41}, {"\xD0\x96", 0x416}, {"\xE2\x82\xAC", 0x20AC}, {"\xF0\x9F\x98\x80", 0x1F600},
        {"\xE2\x82", 0x82},  // cut at the terminator
    };
    // At the end Next keeps returning 0 without moving past the terminator, also after the cut
    // sequence, so a caller may call it again there.
    for (const auto& c : cases) {
        Utf8Reader reader;
        reader.Init(c.text);
        EXPECT_EQ(reader.Next(), c.first) << c.text;
        EXPECT_EQ(reader.Next(), 0u) << c.text;
        EXPECT_EQ(reader.Next(), 0u) << "stays at the end: " << c.text;
        EXPECT_LE(reader.position, c.text + strlen(c.text));
    }
}

TEST_F(ScriptUtf16Test, SurrogatesAndCharCodeAt) {
    // 0x1F600 - 0x10000 is 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200,
    // give 0xDE00.
    C_UTF16String s("a\xF0\x9F\x98\x80");
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.units[1], 0xD83D);
    EXPECT_EQ(s.units[2], 0xDE00);
    ScriptValue text = Str("a\xF0\x9F\x98\x80\xD0\x96");
    // 0x416 has index 3 although its bytes start at 5; indices past the end read as 0, as does -1.
    const uint16_t want[] = {0x61, 0xD83D, 0xDE00, 0x416, 0, 0};
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(JS_CharCodeAt(text, k), want[k]) << k;
    EXPECT_EQ(JS_CharCodeAt(text, -1), 0);
    text.FreePayload();
}

TEST_F(ScriptUtf16Test, Utf16ToUtf8Lengths) {
    C_UTF16String s("\x7F\xDF\xBF\xEF\xBF\xBF\xF0\x9F\x98\x80");  // 0x7F, 0x7FF, 0xFFFF, 0x1F600
    ASSERT_EQ(s.count, 5);
    EXPECT_EQ(Utf8Of(s, 0, 1), "\x7F");
    EXPECT_EQ(Utf8Of(s, 1, 1), "\xDF\xBF");
    EXPECT_EQ(Utf8Of(s, 2, 1), "\xEF\xBF\xBF");
    EXPECT_EQ(Utf8Of(s, 3, 2), "\xF0\x9F\x98\x80");
    // A high surrogate that ends the range is encoded by itself.
    EXPECT_EQ(Utf8Of(s, 3, 1), "\xED\xA0\xBD");
    // A high surrogate before a unit that is not a low one is dropped.
    C_UTF16String t("ab");
    t.units[0] = 0xD800;
    EXPECT_EQ(Utf8Of(t, 0, 2), "b");
    // Ranges outside the text are clamped.
    EXPECT_EQ(Utf8Of(s, 4, 10), "\xED\xB8\x80");
}

TEST_F(ScriptUtf16Test, IndexOfBounds) {
    C_UTF16String hay("abcab");
    C_UTF16String ab("ab");
    C_UTF16String empty("");
    C_UTF16String longer("abcabc");
    EXPECT_EQ(hay.IndexOf(ab, 0), 0);
    EXPECT_EQ(hay.IndexOf(ab, 1), 3);
    EXPECT_EQ(hay.IndexOf(ab, 4), -1);
    EXPECT_EQ(hay.IndexOf(ab, 5), -1);
    EXPECT_EQ(hay.IndexOf(empty, 2), 2);
    // An empty needle matches at the start index, clamped to the length: 9 becomes 5.
    EXPECT_EQ(hay.IndexOf(empty, 9), 5);
    EXPECT_EQ(hay.IndexOf(longer, 0), -1);
}

TEST_F(ScriptUtf16Test, MatchTextAt) {
    std::unique_ptr<JS_MatchRecord> m(JS_MatchTextAt("hello world", 6, "wor"));
    ASSERT_TRUE(m);
    // The end is exclusive: 6 + 3 = 9.
    EXPECT_EQ(m->end, 9);
    EXPECT_EQ(JS_MatchTextAt("hello", 3, "lox"), nullptr);
    EXPECT_EQ(JS_MatchTextAt("hello", 4, "lo"), nullptr);
}

TEST_F(ScriptUtf16Test, GrowableTextGrows) {
    GrowableText t;
    std::string want;
    for (int k = 0; k < 200; ++k) {
        t.Append("abc");
        want += "abc";
    }
    EXPECT_EQ(std::string(t.data), want);
    EXPECT_EQ(t.length, want.size());
    // The text needs room for its NUL beyond the 600 counted bytes.
    EXPECT_GT(t.capacity, t.length);
    t.Release();
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.capacity, 0u);
}

TEST_F(ScriptUtf16Test, TextBufferWritesAreBounded) {
    JS_TextBuffer::Init();
    // The result counts the NUL: 2 + 1 here, and 0 + 1 below where nothing fits.
    EXPECT_EQ(JS_TextBuffer::AppendText("ab"), 3);
    JS_TextBuffer::AppendChar('c');
    EXPECT_STREQ(JS_TextBuffer::Text(), "abc");
    // Fill up to one byte short of the end, then a two-byte character cannot be cut in half.
    std::string fill(JS_TextBuffer::kSize - 1 - 3 - 1, 'x');
    JS_TextBuffer::AppendText(fill.c_str());
    EXPECT_EQ(JS_TextBuffer::AppendText("\xD0\x96"), 1);
    EXPECT_EQ(strlen(JS_TextBuffer::Text()), JS_TextBuffer::kSize - 2);
    // One byte is still free before the NUL: y takes it, at kSize - 2, and z is dropped.
    JS_TextBuffer::AppendChar('y');
    JS_TextBuffer::AppendChar('z');
    EXPECT_EQ(strlen(JS_TextBuffer::Text()), JS_TextBuffer::kSize - 1);
    EXPECT_EQ(JS_TextBuffer::Text()[JS_TextBuffer::kSize - 2], 'y');
    JS_TextBuffer::Reset();
}

}  // namespace
