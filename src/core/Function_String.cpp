// The string builtins: argument reading and checks only; the work is in String_*.cpp.
#include "core/Function_String.h"

#include <cstring>
#include <optional>
#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/String_Case.h"
#include "core/String_Format.h"
#include "core/String_Text.h"
#include "core/UTF8_Text.h"

namespace {

using Args = ScriptValue*;

// No text stands for a missing text argument: a string value without text.
void Result_SetOptionalText(ScriptValue& result, const std::optional<std::string>& text) {
    result.SetString(text ? text->c_str() : nullptr);
}

void F_StringFormat(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // Only a value whose whole kind word is the string kind passes through unformatted.
    if (args[0].kind == VALUE_STRING) {
        // Args 1 and 2 are not read on this path, so the text "7" comes back as "7" whatever they
        // hold.
        result.SetString(args[0].GetText());
        return;
    }
    const double value = Arg_GetReal(args, 0);
    const int32_t tot = Arg_GetInt32(args, 1);
    const int32_t dec = Arg_GetInt32(args, 2);
    Result_SetText(result, String_Format(value, tot, dec));
}

// The conversion is a template argument, so chr and ansi_char each become a plain function that
// fits the table. Result_SetText stops at the first zero byte, so a conversion that gives only
// that byte yields empty text.
template <std::string (*F)(int32_t)>
void F_FromCode(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetText(result, F(Arg_GetInt32(args, 0)));
}

// The pointer is handed on untested, so a missing text is left to UTF8_PeekChar, just as
// F_StringLength leaves it to UTF8_Length.
void F_Ord(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, UTF8_PeekChar(Arg_GetString(args, 0)));
}

void F_StringLength(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, UTF8_Length(Arg_GetString(args, 0)));
}

// Counts bytes up to the terminating zero, not characters: "é" in UTF-8 gives 2. The null test is
// needed because strlen must not be given a null pointer; a missing text counts 0.
void F_StringByteLength(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const char* text = Arg_GetString(args, 0);
    Result_SetReal(result, text ? double(std::strlen(text)) : 0.0);
}

// (text, text) -> real: string_pos and string_count take (substr, text).
template <int32_t (*F)(const char*, const char*)>
void F_Search(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // Read into locals first, because C++ leaves the evaluation order of call arguments open; this
    // way args[0] is converted before args[1].
    const char* substr = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    Result_SetReal(result, F(substr, text));
}

void F_StringCopy(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const char* text = Arg_GetString(args, 0);
    const int32_t index = Arg_GetInt32(args, 1);
    const int32_t count = Arg_GetInt32(args, 2);
    Result_SetText(result, String_Copy(text, index, count));
}

void F_StringCharAt(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const char* text = Arg_GetString(args, 0);
    Result_SetText(result, String_CharAt(text, Arg_GetInt32(args, 1)));
}

// (text, index) -> real: string_ord_at and string_byte_at.
template <int32_t (*F)(const char*, int32_t)>
void F_CodeAt(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const char* text = Arg_GetString(args, 0);
    Result_SetReal(result, F(text, Arg_GetInt32(args, 1)));
}

void F_StringSetByteAt(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const char* text = Arg_GetString(args, 0);
    const int32_t index = Arg_GetInt32(args, 1);
    const int32_t byte = Arg_GetInt32(args, 2);
    // The edit is made on a copy, so the argument's own bytes stay as they were. A null text
    // becomes an empty one, since std::string cannot be built from null.
    std::string copy = text ? text : "";
    // If the report returns, the call still sets a result: the copy as String_SetByteAt left it.
    if (!String_SetByteAt(copy, index, byte)) Error_ReportRuntime("string_set_byte_at : index beyond end of string", false);
    // A zero byte written into the copy ends the result there: "abc" with its b set to 0 comes
    // back as "a".
    Result_SetText(result, copy);
}

// String_Delete may return no value, which becomes a string without text rather than an empty one.
void F_StringDelete(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const char* text = Arg_GetString(args, 0);
    const int32_t index = Arg_GetInt32(args, 1);
    const int32_t count = Arg_GetInt32(args, 2);
    Result_SetOptionalText(result, String_Delete(text, index, count));
}

// The piece to insert comes first and the text second; both are char pointers, so a swap would
// still compile.
void F_StringInsert(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const char* substr = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    Result_SetText(result, String_Insert(substr, text, Arg_GetInt32(args, 2)));
}

template <std::string (*F)(const char*)>
void F_TextToText(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetText(result, F(Arg_GetString(args, 0)));
}

// These three bind the mask, giving String_Filter the one-argument shape that F_TextToText takes.
std::string Letters(const char* text) { return String_Filter(text, STRING_KEEP_LETTERS); }
std::string Digits(const char* text) { return String_Filter(text, STRING_KEEP_DIGITS); }
std::string LettersDigits(const char* text) { return String_Filter(text, STRING_KEEP_LETTERS | STRING_KEEP_DIGITS); }

void F_StringRepeat(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const char* text = Arg_GetString(args, 0);
    Result_SetText(result, String_Repeat(text, Arg_GetInt32(args, 1)));
}

// All is fixed at compile time, so both replace builtins share this body and differ only in the
// last argument passed to String_Replace.
template <bool All>
void F_StringReplace(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const char* text = Arg_GetString(args, 0);
    const char* substr = Arg_GetString(args, 1);
    const char* newstr = Arg_GetString(args, 2);
    Result_SetOptionalText(result, String_Replace(text, substr, newstr, All));
}

// The third field is the argument count. The routines ignore the count they are passed and index
// args directly, so it must cover the highest index read: F_StringReplace reads args[2], hence 3.
const BuiltinRegistration kStringBuiltins[] = {
    {"string_format", F_StringFormat, 3, 0},
    {"chr", F_FromCode<String_Chr>, 1, 0},
    {"ansi_char", F_FromCode<String_AnsiChar>, 1, 0},
    {"ord", F_Ord, 1, 0},
    {"string_length", F_StringLength, 1, 0},
    {"string_pos", F_Search<String_Pos>, 2, 0},
    {"string_copy", F_StringCopy, 3, 0},
    {"string_char_at", F_StringCharAt, 2, 0},
    {"string_ord_at", F_CodeAt<String_OrdAt>, 2, 0},
    {"string_byte_length", F_StringByteLength, 1, 0},
    {"string_byte_at", F_CodeAt<String_ByteAt>, 2, 0},
    {"string_set_byte_at", F_StringSetByteAt, 3, 0},
    {"string_delete", F_StringDelete, 3, 0},
    {"string_insert", F_StringInsert, 3, 0},
    {"string_lower", F_TextToText<String_Lower>, 1, 0},
    {"string_upper", F_TextToText<String_Upper>, 1, 0},
    {"string_repeat", F_StringRepeat, 2, 0},
    {"string_letters", F_TextToText<Letters>, 1, 0},
    {"string_digits", F_TextToText<Digits>, 1, 0},
    {"string_lettersdigits", F_TextToText<LettersDigits>, 1, 0},
    {"string_replace", F_StringReplace<false>, 3, 0},
    {"string_replace_all", F_StringReplace<true>, 3, 0},
    {"string_count", F_Search<String_Count>, 2, 0},
};

}  // namespace

void Function_String_Init() { Code_Function_AddAll(kStringBuiltins); }
