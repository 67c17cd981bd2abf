// The runner's one notion of a character in its NUL-terminated UTF-8 texts: one to three bytes,
// classed by the lead byte alone, decoded to a 16-bit code point. There is no four-byte form:
// such a sequence reads as a three-byte character followed by a stray byte.
//
// Every routine stops on the terminator. A character cut short by the terminator decodes to
// U+FFFD and ends on the terminator, so no routine reads or steps past the end of a text.
// A null text reads as "".
#pragma once
#include <cstdint>
#include <vector>

// The code point at `text`, without moving; 0 at the terminator.
uint16_t UTF8_PeekChar(const char* text);

// The code point at the cursor, which moves past the character; at the terminator the result is
// 0 and the cursor stays where it is.
uint16_t UTF8_DecodeChar(const char*& cursor);

// UTF8_DecodeChar for a cursor that is not null, with ASCII, most of any text, read here: for the
// loops that walk whole texts.
inline uint16_t UTF8_NextChar(const char*& p) {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead - 1u < 0x7Fu) {
        ++p;
        return lead;
    }
    return UTF8_DecodeChar(p);
}

// Writes one to three bytes and moves the cursor past them; no terminator is added, but code
// point 0 writes a single NUL byte, which is how callers end what they built.
void UTF8_EncodeChar(char*& cursor, uint16_t codePoint);

// The number of bytes UTF8_EncodeChar writes for the code point: 1, 2 or 3.
int32_t UTF8_CharSize(uint16_t codePoint);

// The number of characters before the terminator.
int32_t UTF8_Length(const char* text);

// 0 when the texts are equal ignoring case (the current locale's single-character lower-case
// mapping); otherwise the difference of the first differing code points as stored.
int32_t UTF8_CompareNoCase(const char* a, const char* b);

// Compares at most n characters: 0 when they match, else the difference of the first differing
// code points (an ended text gives 0). n <= 0 compares nothing; a negative n still returns the
// difference of the first characters.
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);

// The first position in the haystack, stepping by characters, where the needle occurs; null if
// none. An empty needle is found at the start of a non-empty haystack, never in an empty one.
const char* UTF8_Find(const char* haystack, const char* needle);

// A needle decoded once, so that a search decodes only the haystack: the one search behind
// UTF8_Find and the string builtins. A match compares the needle's code points with as many
// characters of the haystack, exactly as UTF8_CompareN does.
class UTF8_Needle {
public:
    explicit UTF8_Needle(const char* text);

    bool Empty() const { return codePoints_.empty(); }

    // The first character position from p (not null) on where the needle matches, or null;
    // `matchEnd` receives the end of the match and `skipped` the characters before it. An empty
    // needle matches at p unless p is at the end.
    const char* FindFrom(const char* p, const char*& matchEnd, int32_t& skipped) const;

private:
    // Whether the needle's characters after the first follow at p; `end` receives where they end.
    bool MatchRest(const char* p, const char*& end) const;

    std::vector<uint16_t> codePoints_;
};
