// Reals to text: the digit string, the cut, and the fixed, exponent and general layouts.
#include "core/Format_Number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// A real as decimal digits: |value| = d0.d1d2... x 10^exponent. For infinities and NaNs the
// "digits" are the letters of their digit string, which round like digits do.
struct RealDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

const char* SpecialDigits(double value) {
    if (std::isinf(value)) return "1#INF";
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const uint64_t quietBit = uint64_t(1) << 51;
    const uint64_t mantissa = (uint64_t(1) << 52) - 1;
    if (!(bits & quietBit)) return "1#SNAN";
    if (std::signbit(value) && (bits & mantissa) == quietBit) return "1#IND";
    return "1#QNAN";
}

// The first step: the value rounded to 17 significant digits.
RealDigits Digits17(double value) {
    RealDigits r;
    r.negative = std::signbit(value);
    if (!std::isfinite(value)) {
        r.digits = SpecialDigits(value);
        return r;
    }
    // d.dddddddddddddddde+xxx at most
    char buf[32];
    char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 16).ptr;
    char* e = std::find(buf, end, 'e');
    r.digits.push_back(buf[0]);
    r.digits.append(buf + 2, e);
    const bool negativeExponent = e[1] == '-';
    std::from_chars(e + 2, end, r.exponent);
    if (negativeExponent) r.exponent = -r.exponent;
    return r;
}

void IncrementLastDigit(RealDigits& r) {
    for (size_t i = r.digits.size(); i-- > 0;) {
        if (r.digits[i] != '9') {
            ++r.digits[i];
            return;
        }
        r.digits[i] = '0';
    }
    r.digits.insert(r.digits.begin(), '1');
    ++r.exponent;
}

// The second step: keeps the digits down to the place 10^lastPlace, a next digit of 5 or more
// rounding the kept part up in magnitude. Afterwards the digits reach exactly down to lastPlace
// (one digit more when a carry added a leading 1).
void CutAt(RealDigits& r, int lastPlace) {
    const int keep = r.exponent - lastPlace + 1;
    const char next = (keep >= 0 && keep < int(r.digits.size())) ? r.digits[size_t(keep)] : '0';
    if (keep <= 0) {
        r.digits = (next >= '5') ? "1" : "0";
        r.exponent = lastPlace;
        return;
    }
    r.digits.resize(size_t(keep), '0');
    if (next >= '5') IncrementLastDigit(r);
}

char DigitAtPlace(const RealDigits& r, int place) {
    const int i = r.exponent - place;
    return (i >= 0 && i < int(r.digits.size())) ? r.digits[size_t(i)] : '0';
}

// Digits already cut at 10^-decimals, laid out without an exponent.
std::string FixedBody(const RealDigits& r, int decimals, bool alt) {
    std::string s;
    for (int place = std::max(r.exponent, 0); place >= -decimals; --place) {
        if (place == -1) s += '.';
        s += DigitAtPlace(r, place);
    }
    if (decimals == 0 && alt) s += '.';
    return s;
}

// Digits already cut to at least precision + 1 significant digits, laid out as d.ddde+xxx.
std::string ExponentBody(const RealDigits& r, int precision, bool alt, char e) {
    std::string s(1, DigitAtPlace(r, r.exponent));
    if (precision > 0 || alt) s += '.';
    for (int i = 1; i <= precision; ++i) s += DigitAtPlace(r, r.exponent - i);
    s += e;
    s += r.exponent < 0 ? '-' : '+';
    const std::string digits = std::to_string(std::abs(r.exponent));
    if (digits.size() < 3) s.append(3 - digits.size(), '0');
    return s + digits;
}

void StripTrailingZeros(std::string& body) {
    if (body.find('.') == std::string::npos) return;
    const size_t exponentAt = std::min(body.find_first_of("eE"), body.size());
    size_t end = exponentAt;
    while (body[end - 1] == '0') --end;
    if (body[end - 1] == '.') --end;
    body.erase(end, exponentAt - end);
}

// %g: P significant digits, fixed when the exponent X after rounding satisfies P > X >= -4.
std::string GeneralBody(RealDigits r, int precision, bool alt, char e) {
    const int p = precision == 0 ? 1 : precision;
    CutAt(r, r.exponent - (p - 1));
    const int x = r.exponent;
    std::string body = (x < p && x >= -4) ? FixedBody(r, p - 1 - x, alt) : ExponentBody(r, p - 1, alt, e);
    if (!alt) StripTrailingZeros(body);
    return body;
}

int ClampField(int n) { return std::clamp(n, 0, kFormatMaxField); }

std::string FixedText(RealDigits r, int decimals, bool alt) {
    CutAt(r, -decimals);
    return FixedBody(r, decimals, alt);
}

}  // namespace

std::string Format_Fixed(double value, int decimals) {
    const RealDigits r = Digits17(value);
    std::string body = FixedText(r, ClampField(decimals), false);
    return r.negative ? "-" + body : body;
}

void Format_AppendReal(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
    } else if (value >= -0x1p63 && value < 0x1p63 && value == std::trunc(value)) {
        char buf[24];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value)).ptr);
    } else {
        out += Format_Fixed(value, 2);
    }
}

void Format_AppendRealSpec(std::string& out, double value, const FormatSpec& spec) {
    const int precision = spec.precision < 0 ? 6 : ClampField(spec.precision);
    const bool upper = spec.conversion == 'E' || spec.conversion == 'G';
    const char e = upper ? 'E' : 'e';
    RealDigits r = Digits17(value);
    std::string body;
    switch (spec.conversion) {
    case 'e':
    case 'E':
        CutAt(r, r.exponent - precision);
        body = ExponentBody(r, precision, spec.alt, e);
        break;
    case 'g':
    case 'G':
        body = GeneralBody(r, precision, spec.alt, e);
        break;
    default:
        body = FixedText(r, precision, spec.alt);
        break;
    }
    const char* sign = r.negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    const size_t used = std::char_traits<char>::length(sign) + body.size();
    const size_t width = size_t(ClampField(spec.width));
    const size_t pad = width > used ? width - used : 0;
    if (!spec.left && !spec.zero) out.append(pad, ' ');
    out += sign;
    if (!spec.left && spec.zero) out.append(pad, '0');
    out += body;
    if (spec.left) out.append(pad, ' ');
}
