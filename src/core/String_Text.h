// The character routines behind the string builtins.
//
// Positions are 1-based and count characters of one to three bytes as UTF8_Text.h reads them;
// only String_ByteAt and String_SetByteAt count bytes. A null text is a missing argument: the
// search routines find nothing in it or with it, the routines that build a text read it as "",
// and those whose callers must tell the two apart return std::nullopt for it. Results are texts
// of any length: nothing here is cut to a fixed buffer.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The 1-based character position of the first occurrence of substr in text (code points compared
// exactly); 0 when not found or when either text is missing or empty.
int32_t String_Pos(const char* substr, const char* text);

// Up to `count` characters from character `index` on, copied byte for byte. index < 1 reads as 1
// and count < 0 as 0; an index past the end gives "".
std::string String_Copy(const char* text, int32_t index, int32_t count);

// Character `index` (below 1 reads as 1), decoded and encoded again; "" past the end.
std::string String_CharAt(const char* text, int32_t index);
// The code point of character `index` (below 1 reads as 1); -1 past the end or for no text.
int32_t String_OrdAt(const char* text, int32_t index);

// Byte `index` as a signed 8-bit number; below 1 reads the first byte, past the end the last;
// 0 for an empty or missing text.
int32_t String_ByteAt(const char* text, int32_t index);
// Byte `index` of the text becomes the low 8 bits of `byte`; false, with the text unchanged,
// when the index lies outside the text. A 0 byte ends the text there once it is stored.
bool String_SetByteAt(std::string& text, int32_t index, int32_t byte);

// Removes `count` characters from character `index` on; the text unchanged when index lies
// outside it or count <= 0. The characters after the removed ones are decoded and encoded again.
std::optional<std::string> String_Delete(const char* text, int32_t index, int32_t count);

// substr (byte for byte) put before character `index` of text (clamped into the text); the
// characters of text are decoded and encoded again.
std::string String_Insert(const char* substr, const char* text, int32_t index);

// `count` copies of the text; "" for count <= 0 and for a result that would not fit in a string
// value (2^31 - 1 bytes).
std::string String_Repeat(const char* text, int32_t count);

// Which ASCII characters String_Filter keeps; every other character is dropped.
enum : uint32_t {
    STRING_KEEP_LETTERS = 1,  // 'A'-'Z', 'a'-'z'
    STRING_KEEP_DIGITS = 2,   // '0'-'9'
};
std::string String_Filter(const char* text, uint32_t keep);

// Replaces the first (or, with `all`, every) occurrence of substr by newstr. The search resumes
// after each replaced occurrence in the source text, so occurrences never overlap and newstr is
// never searched. A missing or empty substr is never found; a missing newstr reads as "".
// std::nullopt for a missing text.
std::optional<std::string> String_Replace(const char* text, const char* substr, const char* newstr, bool all);

// Occurrences of substr in text, each search starting one character after the start of the last
// match, so matches may overlap ("aa" is found 3 times in "aaaa") and an empty substr counts the
// characters. 0 when either text is missing.
int32_t String_Count(const char* substr, const char* text);

// The characters as 16-bit little-endian units, one per character, without a terminator.
std::string String_Utf16LE(const char* text);
