// The runner's one notion of a character in its NUL-terminated UTF-8 texts: one to three bytes,
// classed by the lead byte alone, decoded to a 16-bit code point. There is no four-byte form:
// such a sequence reads as a three-byte character followed by a stray byte.
//
// Every routine stops on the terminator. A character cut short by the terminator decodes to
// U+FFFD and ends on the terminator, so no routine reads or steps past the end of a text.
// A null text reads as "".
#pragma once
#include <cstdint>

// The code point at `text`, without moving; 0 at the terminator.
uint16_t UTF8_PeekChar(const char* text);

// The code point at the cursor, which moves past the character; at the terminator the result is
// 0 and the cursor stays where it is.
uint16_t UTF8_DecodeChar(const char*& cursor);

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
