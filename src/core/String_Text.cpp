/*
 * Works on null-terminated UTF-8 text by walking it from the front, because characters differ in
 * width and an index gives no byte offset. SkipChars finds a place and leaves the bytes alone,
 * while AppendRecoded copies through a decode and encode, so the helper a routine uses decides
 * whether malformed bytes survive in its result. Searches go through UTF8_Needle, which reports
 * where a match starts and ends and how many characters precede it. Nothing is kept between calls,
 * and String_SetByteAt alone edits its argument.
 */
#include "core/String_Text.h"

#include <algorithm>
#include <cstring>

#include "core/Text_Support.h"
#include "core/UTF8_Text.h"

namespace {

constexpr int64_t kMaxStringBytes = 0x7FFFFFFE;  // a string value's length is a signed 32-bit count

// Moves past up to n characters, stopping on the terminator.
const char* SkipChars(const char* p, int64_t n) {
    for (; n > 0 && *p; --n) UTF8_NextChar(p);
    return p;
}

// Appends up to n characters from p, each decoded and encoded again (which is how a character
// cut short or written in more bytes than it needs comes out in its plain form).
const char* AppendRecoded(std::string& out, const char* p, int64_t n) {
    for (; n > 0 && *p; --n) {
        char bytes[3];
        char* end = bytes;
        UTF8_EncodeChar(end, UTF8_NextChar(p));
        out.append(bytes, end);
    }
    return p;
}

// The start of character index - 1 (index below 1 reads as 1), or null past the end.
const char* CharacterAt(const char* text, int32_t index) {
    if (!text) return nullptr;
    // Widened before the subtraction, since the lowest 32-bit index minus 1 would overflow.
    const char* p = SkipChars(text, std::max<int64_t>(int64_t(index) - 1, 0));
    return *p ? p : nullptr;
}

bool IsLetter(uint16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t String_Pos(const char* substr, const char* text) {
    if (!substr || !*substr || !text || !*text) return 0;
    const char* matchEnd = nullptr;
    int32_t skipped = 0;
    // A match at the very start skips 0 characters and gives position 1, which keeps 0 free to
    // mean not found.
    return UTF8_Needle(substr).FindFrom(text, matchEnd, skipped) ? skipped + 1 : 0;
}

std::string String_Copy(const char* text, int32_t index, int32_t count) {
    if (!text) return {};
    const char* start = SkipChars(text, std::max<int64_t>(int64_t(index) - 1, 0));
    // The end is found by walking on from the start, so a count larger than the rest stops at the
    // terminator.
    const char* end = SkipChars(start, std::max(count, 0));
    return std::string(start, end);
}

std::string String_CharAt(const char* text, int32_t index) {
    std::string out;
    if (const char* p = CharacterAt(text, index)) AppendRecoded(out, p, 1);
    return out;
}

int32_t String_OrdAt(const char* text, int32_t index) {
    const char* p = CharacterAt(text, index);
    // Decoded characters are 16-bit and unsigned, so -1 cannot be mistaken for one.
    return p ? UTF8_DecodeChar(p) : -1;
}

int32_t String_ByteAt(const char* text, int32_t index) {
    const int64_t length = text ? int64_t(std::strlen(text)) : 0;
    if (length == 0) return 0;
    // The upper clamp relies on the early return above: with length 0 it would give -1. For a
    // 3-byte text, index 9 becomes offset 2.
    const int64_t i = std::min(std::max<int64_t>(int64_t(index) - 1, 0), length - 1);
    // The sign is kept, so byte 0xE9 reads as -23.
    return int8_t(text[i]);
}

bool String_SetByteAt(std::string& text, int32_t index, int32_t byte) {
    const int64_t i = int64_t(index) - 1;
    if (i < 0 || i >= int64_t(text.size())) return false;
    text[size_t(i)] = char(byte & 0xFF);
    return true;
}

std::optional<std::string> String_Delete(const char* text, int32_t index, int32_t count) {
    if (!text) return std::nullopt;
    const int64_t length = UTF8_Length(text);
    const int64_t first = int64_t(index) - 1;
    if (first < 0 || first >= length || count <= 0) return std::string(text);
    const char* cut = SkipChars(text, first);
    std::string out(text, cut);
    // The part before the cut was copied byte for byte; the tail is encoded anew. For "abcdef",
    // index 2 and count 3, the cut is at "b", the skip lands on "ef" and the result is "aef".
    // Passing length as the limit is enough to take the whole tail.
    AppendRecoded(out, SkipChars(cut, std::min<int64_t>(count, length - first)), length);
    return out;
}

std::string String_Insert(const char* substr, const char* text, int32_t index) {
    text = Text_OrEmpty(text);
    substr = Text_OrEmpty(substr);
    const int64_t length = UTF8_Length(text);
    // An index of length + 1 or more inserts after the last character, and one below 1 inserts
    // before the first.
    const int64_t at = std::clamp<int64_t>(int64_t(index) - 1, 0, length);
    std::string out;
    out.reserve(std::strlen(text) + std::strlen(substr));
    const char* rest = AppendRecoded(out, text, at);
    out += substr;
    AppendRecoded(out, rest, length - at);
    return out;
}

std::string String_Repeat(const char* text, int32_t count) {
    const int64_t length = text ? int64_t(std::strlen(text)) : 0;
    // The product is taken in 64 bits: 3 bytes repeated 1000000000 times is 3000000000, which
    // would wrap in 32 bits and slip past the limit.
    if (count <= 0 || length == 0 || length * count > kMaxStringBytes) return {};
    std::string out;
    out.reserve(size_t(length * count));
    for (int32_t k = 0; k < count; ++k) out.append(text, size_t(length));
    return out;
}

std::string String_Filter(const char* text, uint32_t keep) {
    std::string out;
    for (const char* p = Text_OrEmpty(text); *p;) {
        const uint16_t c = UTF8_NextChar(p);
        if (((keep & STRING_KEEP_LETTERS) && IsLetter(c)) || ((keep & STRING_KEEP_DIGITS) && IsDigit(c)))
            out += char(c);
    }
    return out;
}

std::optional<std::string> String_Replace(const char* text, const char* substr, const char* newstr, bool all) {
    if (!text) return std::nullopt;
    const UTF8_Needle needle(substr);
    const char* replacement = Text_OrEmpty(newstr);
    std::string out;
    out.reserve(std::strlen(text));
    const char* rest = text;
    while (!needle.Empty() && *rest) {
        const char* matchEnd = nullptr;
        int32_t skipped = 0;
        const char* at = needle.FindFrom(rest, matchEnd, skipped);
        if (!at) break;
        out.append(rest, at);
        out += replacement;
        // Resuming at the match's end in the source keeps the replacement out of the search: "aa"
        // to "b" in "aaaaa" matches at offsets 0 and 2, then the last "a" is appended below,
        // giving "bba".
        rest = matchEnd;
        if (!all) break;
    }
    out += rest;
    return out;
}

int32_t String_Count(const char* substr, const char* text) {
    if (!substr || !text) return 0;
    const UTF8_Needle needle(substr);
    int32_t count = 0;
    const char* matchEnd = nullptr;
    int32_t skipped = 0;
    for (const char* q = text; *q;) {
        const char* at = needle.FindFrom(q, matchEnd, skipped);
        if (!at) break;
        ++count;
        // On to the next character: a search never starts inside the character a match began with.
        q = at;
        UTF8_NextChar(q);
    }
    return count;
}

std::string String_Utf16LE(const char* text) {
    std::string out;
    for (const char* p = Text_OrEmpty(text); *p;) {
        const uint16_t c = UTF8_DecodeChar(p);
        // Low byte first: 0x20AC is stored as AC 20. ASCII characters leave a zero high byte, so
        // the result's length must come from size(), not from a search for a terminator.
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}
