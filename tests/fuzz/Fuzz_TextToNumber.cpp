// Arbitrary text converted to numbers every way the runner does: a string value read as a real,
// a 32-bit and a 64-bit integer, the object model's number grammar, the INI reader's integers,
// and the numbers a text file yields to file_text_read_real. Nothing may crash or overflow.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Math_Convert.h"
#include "core/Value_Script.h"
#include "core/Value_ToNumber.h"
#include "data/File_Text.h"
#include "data/Ini_File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);
    value.InitString(text.c_str());
    volatile double real = value.AsReal() + Math_ToReal(value);
    volatile int64_t whole = int64_t(value.AsInt32()) + value.AsInt64() % 2;
    ScriptValue number = ScriptValue::FromReal(0);
    JS_ToNumber(number, value);
    if (number.Kind() != VALUE_REAL) std::abort();
    value.FreePayload();
    whole = whole + Ini_AtoI(std::string_view(text));

    const int32_t file = File_TextOpenFromString(text);
    if (file < 0) std::abort();
    for (size_t read = 0; read <= size && !File_TextEof(file).value_or(true); ++read) {
        real = real + File_TextReadReal(file).value_or(0);
        File_TextReadln(file);
    }
    File_TextClose(file);
    (void)real;
    (void)whole;
    return 0;
}
