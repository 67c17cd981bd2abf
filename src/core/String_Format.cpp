#include "core/String_Format.h"

#include <algorithm>
#include <cstdlib>

#include "core/Format_Number.h"

std::string String_Format(double value, int32_t tot, int32_t dec) {
    // The width is computed in 64 bits: two 32-bit arguments may sum past the 32-bit range.
    const int64_t width = int64_t(tot) + dec;
    FormatSpec spec;
    spec.conversion = 'f';
    spec.precision = std::max(dec, 0);
    spec.left = width < 0;
    spec.width = int(std::min<int64_t>(std::llabs(width), kFormatMaxField));
    std::string out;
    Format_AppendRealSpec(out, value, spec);
    return out;
}

std::string String_Chr(int32_t code) {
    const uint32_t c = uint32_t(code);
    std::string out;
    if (code <= 0x7F) {
        if (c & 0x7F) out += char(c & 0x7F);
    } else if (code <= 0x7FF) {
        out += char(0xC0 | ((c >> 6) & 0x1F));
        out += char(0x80 | (c & 0x3F));
    } else {
        // Always three bytes, from the low 16 bits: a code above 0xFFFF wraps.
        out += char(0xE0 | ((c >> 12) & 0x0F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string String_AnsiChar(int32_t code) {
    const char byte = char(uint32_t(code) & 0xFF);
    return byte ? std::string(1, byte) : std::string();
}
