// Small text routines of the support layer: a null text read as empty, the '#' line-break
// convention of displayed text, the narrowing of UTF-16 text, and the line and field splitting
// behind CSV loading.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A null text read as the empty one.
inline const char* Text_OrEmpty(const char* text) { return text ? text : ""; }

// Cuts a UTF-8 text to at most `maxBytes` bytes, never inside a character.
void Text_CutUtf8(std::string& text, size_t maxBytes);

// Rewrites a UTF-8 text in place: each '#' becomes a carriage return, and "\#" becomes a plain
// '#'. Returns the number of characters left.
int32_t Text_HashToNewline(char* text);

// One byte per UTF-16 unit, its low byte: how text from the platform's wide-character interfaces
// (a file dialog's answer) is narrowed. Only ASCII survives it whole.
std::string Common_WideToNarrow(std::u16string_view text);

// Lines of a text, where CR, LF and CR LF each end one; a last line without a break counts when it
// holds characters.
int32_t Text_CountLines(const char* text);

// Cuts the text into lines in place (break characters become zero bytes) and returns `count`
// line starts; an empty line, and a line past the text's end, is an empty text. Nothing for a null or
// empty text or count <= 0.
std::vector<char*> Text_SplitLines(char* text, int32_t count);

// The fields of one CSV line. A field that starts with '"' is quoted: commas inside are text, a
// '"' before a comma or the line's end closes it, and of two '"' in a row the second is kept.
// A null line reads as an empty one: one empty field.
std::vector<std::string> Csv_ReadFields(const char* line);

// The number of fields Csv_ReadFields finds: 1 + the commas outside quoted fields.
int32_t Csv_CountColumns(const char* line);
