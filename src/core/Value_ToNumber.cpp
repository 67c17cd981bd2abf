#include "core/Value_ToNumber.h"

#include "core/Value_ObjectModel.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
const double kNaN = std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFF));

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipSpace(const char* p) { return ObjectModel_Services().skipWhiteSpace(p); }

int32_t HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits wrap in 32 bits, as the grammar accumulates them in a signed 32-bit integer.
double ParseHex(const char*& p) {
    if (HexDigit(*p) < 0) return kNaN;
    uint32_t value = 0;
    for (int32_t d; (d = HexDigit(*p)) >= 0; ++p) value = value * 16 + uint32_t(d);
    return double(int32_t(value));
}

// The span the C runtime's decimal conversion would take: sign, digits, fraction, exponent. Only
// that span goes to strtod, which would otherwise also read "inf", "nan" and hexadecimal.
double ParseDecimal(const char*& p) {
    const char* start = p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    bool digits = false;
    while (IsDigit(*q)) ++q, digits = true;
    if (*q == '.') {
        ++q;
        while (IsDigit(*q)) ++q, digits = true;
    }
    if (!digits) return 0.0;  // nothing converted: p stays, and what is left makes it NaN
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (IsDigit(*e)) {
            while (IsDigit(*e)) ++e;
            q = e;
        }
    }
    p = q;
    return std::strtod(std::string(start, q).c_str(), nullptr);
}

double ParseNumber(const char* text) {
    if (!text) return 0.0;
    const char* p = SkipSpace(text);
    if (!*p) return 0.0;
    double value;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        value = ParseHex(p);
        if (std::isnan(value)) return kNaN;
    } else if (std::strncmp(p, "Infinity", 8) == 0) {
        p += 8;
        value = HUGE_VAL;
    } else if ((p[0] == '-' || p[0] == '+') && std::strncmp(p + 1, "Infinity", 8) == 0) {
        value = p[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        p += 9;
    } else if (IsDigit(*p) || *p == '.' || *p == '-' || *p == '+') {
        value = ParseDecimal(p);
    } else {
        return kNaN;
    }
    return *SkipSpace(p) ? kNaN : value;
}

void SetReal(ScriptValue& out, double d) {
    out.FreePayload();
    out.flags = 0;
    out.kind = VALUE_REAL;
    out.real = d;
}
}  // namespace

int32_t JS_ToNumber(ScriptValue& out, const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            SetReal(out, value.real);
            break;
        case VALUE_INT32:
            SetReal(out, value.i32);
            break;
        case VALUE_INT64:
            SetReal(out, double(value.i64));
            break;
        case VALUE_NULL:
            SetReal(out, 0.0);
            break;
        case VALUE_UNDEFINED:
            SetReal(out, kNaN);
            break;
        case VALUE_STRING:
            SetReal(out, ParseNumber(value.GetText()));
            break;
        case VALUE_OBJECT: {
            // The number hint is the real kind's number; a primitive never converts further.
            ScopedValue primitive(ScriptValue::OfKind(VALUE_UNDEFINED));
            const int32_t code = ObjectModel_Services().toPrimitive(*primitive, value, VALUE_REAL);
            if (code != JS_CONVERT_OK) return code;
            return primitive->Kind() == VALUE_OBJECT ? JS_CONVERT_FAILED : JS_ToNumber(out, *primitive);
        }
        default:
            break;
    }
    return JS_CONVERT_OK;
}
