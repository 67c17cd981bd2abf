// Texts made from numbers: string_format's fixed layout and the one-character texts of chr and
// ansi_char.
#pragma once
#include <cstdint>
#include <string>

// `value` in a field of tot + dec characters (sign and point included) with dec decimals, right
// aligned, as the runner has always laid it out; reals round in the formatter's two steps. A
// negative dec reads as 0; a negative field width aligns left in a field of its magnitude, as
// the original "%<tot+dec>.<dec>f" format read it.
std::string String_Format(double value, int32_t tot, int32_t dec);

// The UTF-8 character of a code: codes up to 0x7F (negative ones included) give the byte
// code & 0x7F ("" for 0); 0x80-0x7FF two bytes; anything larger three bytes from its low 16 bits.
std::string String_Chr(int32_t code);

// The single byte code & 0xFF, unencoded ("" for 0).
std::string String_AnsiChar(int32_t code);
