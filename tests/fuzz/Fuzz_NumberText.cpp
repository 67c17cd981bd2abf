// The object model's number grammar and number texts: arbitrary text converted with the model's
// white space and objects installed, and arbitrary doubles and radixes turned into text in
// buffers of exactly the size their callers give, so that any overrun is caught. Every finite
// double must come back from its own text. Arbitrary bytes also go through the UTF-8 readings:
// the UTF-16 copy, code-unit access and the way back to UTF-8, none of which may step past the
// text's end.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/Value_Script.h"
#include "core/Value_ToNumber.h"
#include "script/JS_Convert.h"
#include "script/JS_NumberText.h"
#include "script/JS_Standard.h"
#include "script/JS_Utf16.h"

namespace {

// The room Number.prototype.toString gives radix text: sign, integer digits, point, fraction.
constexpr size_t kRadixRoom = 1280;

void TextToNumber(const uint8_t* data, size_t size) {
    ScriptValue text = ScriptValue::OfKind(VALUE_UNDEFINED);
    text.InitString(std::string(reinterpret_cast<const char*>(data), size).c_str());
    ScriptValue number = ScriptValue::FromReal(0);
    if (JS_ToNumber(number, text) != JS_CONVERT_OK || number.Kind() != VALUE_REAL) std::abort();
    text.FreePayload();
}

void NumberRoundTrip(double value) {
    if (!std::isfinite(value)) return;
    auto buffer = std::make_unique<char[]>(JS_NUMBER_TEXT_SIZE);
    if (value != 0) JS_NumberToText(buffer.get(), value);
    ScriptValue text = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (JS_ToString(text, ScriptValue::FromReal(value)) != JS_CONVERT_OK) std::abort();
    ScriptValue back = ScriptValue::FromReal(0);
    JS_ToNumber(back, text);
    if (back.real != value) std::abort();  // -0 comes back as 0, which compares equal
    text.FreePayload();
}

void RadixTexts(double value, int32_t radix) {
    auto integer = std::make_unique<char[]>(kRadixRoom);
    auto fraction = std::make_unique<char[]>(kRadixRoom);
    const double whole = std::floor(std::fabs(value));
    JS_RadixIntegerText(whole, radix, integer.get(), kRadixRoom);
    JS_RadixFractionText(std::fabs(value) - whole, radix, fraction.get(), kRadixRoom);
    if (std::strlen(integer.get()) >= kRadixRoom || std::strlen(fraction.get()) >= kRadixRoom) std::abort();
}

void Utf8Readings(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    C_UTF16String units(bytes.c_str());
    ScriptValue text = ScriptValue::OfKind(VALUE_UNDEFINED);
    text.InitString(bytes.c_str());
    for (int32_t k = 0; k <= units.count; ++k) {
        if (JS_CharCodeAt(text, k) != (k < units.count ? units.units[k] : 0)) std::abort();
    }
    ScriptValue back = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_Utf16ToUtf8(back, units, 0, units.count);
    back.FreePayload();
    text.FreePayload();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (JS_StartUp(), true);
    (void)started;
    if (size == 0) return 0;
    if (data[0] & 1) return TextToNumber(data + 1, size - 1), Utf8Readings(data + 1, size - 1), 0;
    if (size < 10) return 0;
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    NumberRoundTrip(value);
    RadixTexts(value, int32_t(data[9] % 40));
    return 0;
}
