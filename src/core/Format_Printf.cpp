// The printf-style walker behind every console line. It parses each conversion itself so that
// reals never reach the C library (whose rounding differs: "%.2f" of 0.125 is "0.12" there);
// integers, characters and strings are handed to snprintf one conversion at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "core/Format_Number.h"

namespace {

struct Conversion {
    FormatSpec spec;
    char length[3] = {};  // "", "hh", "h", "l", "ll", "L", "j", "z", "t"
    char conversion = 0;
};

int ReadNumber(const char*& p) {
    long long n = 0;
    while (*p >= '0' && *p <= '9') {
        n = std::min<long long>(n * 10 + (*p - '0'), kFormatMaxField);
        ++p;
    }
    return int(n);
}

void ParseFlags(const char*& p, FormatSpec& spec) {
    for (;; ++p) {
        switch (*p) {
        case '-': spec.left = true; break;
        case '+': spec.plus = true; break;
        case ' ': spec.space = true; break;
        case '#': spec.alt = true; break;
        case '0': spec.zero = true; break;
        default: return;
        }
    }
}

void ParseLength(const char*& p, char (&length)[3]) {
    if ((p[0] == 'h' || p[0] == 'l') && p[1] == p[0]) {
        length[0] = length[1] = p[0];
        p += 2;
    } else if (*p && std::strchr("hlLjztq", *p)) {
        length[0] = *p == 'q' ? 'L' : *p;
        ++p;
    }
}

// Parses the conversion that starts after a '%'; '*' widths and precisions are read from `ap`.
// Returns the position after it (the conversion character is 0 when the format ended first).
const char* ParseConversion(const char* p, Conversion& c, va_list* ap) {
    ParseFlags(p, c.spec);
    if (*p == '*') {
        const int w = va_arg(*ap, int);
        c.spec.left |= w < 0;
        c.spec.width = int(std::min<long long>(std::llabs(w), kFormatMaxField));
        ++p;
    } else {
        c.spec.width = ReadNumber(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            const int prec = va_arg(*ap, int);
            c.spec.precision = prec < 0 ? -1 : std::min(prec, kFormatMaxField);
            ++p;
        } else {
            c.spec.precision = ReadNumber(p);
        }
    }
    ParseLength(p, c.length);
    c.conversion = *p;
    return *p ? p + 1 : p;
}

// The conversion rebuilt for snprintf with the given length modifier and resolved '*' fields.
std::string SingleFormat(const Conversion& c, const char* length) {
    std::string f = "%";
    if (c.spec.left) f += '-';
    if (c.spec.plus) f += '+';
    if (c.spec.space) f += ' ';
    if (c.spec.alt) f += '#';
    if (c.spec.zero) f += '0';
    if (c.spec.width > 0) f += std::to_string(c.spec.width);
    if (c.spec.precision >= 0) f += "." + std::to_string(c.spec.precision);
    return f + length + c.conversion;
}

// `format` holds exactly one integer, character or string conversion built by SingleFormat.
template <class T>
void AppendSingle(std::string& out, const std::string& format, T arg) {
    char small[128];
    const int n = std::snprintf(small, sizeof small, format.c_str(), arg);
    if (n < 0) return;
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
        return;
    }
    const size_t at = out.size();
    out.resize(at + size_t(n) + 1);
    std::snprintf(&out[at], size_t(n) + 1, format.c_str(), arg);
    out.resize(at + size_t(n));
}

bool Is(const Conversion& c, const char* length) { return std::strcmp(c.length, length) == 0; }

// The argument of an integer conversion with a 64-bit length modifier, read as its own type.
long long ReadWideSigned(const Conversion& c, va_list* ap) {
    if (Is(c, "j")) return va_arg(*ap, intmax_t);
    if (Is(c, "z")) return va_arg(*ap, std::make_signed_t<size_t>);
    if (Is(c, "t")) return va_arg(*ap, ptrdiff_t);
    return va_arg(*ap, long long);
}

unsigned long long ReadWideUnsigned(const Conversion& c, va_list* ap) {
    if (Is(c, "j")) return va_arg(*ap, uintmax_t);
    if (Is(c, "z")) return va_arg(*ap, size_t);
    if (Is(c, "t")) return static_cast<unsigned long long>(va_arg(*ap, ptrdiff_t));
    return va_arg(*ap, unsigned long long);
}

bool IsWide(const Conversion& c) { return Is(c, "ll") || Is(c, "L") || Is(c, "j") || Is(c, "z") || Is(c, "t"); }

// A 32-bit `long` was what the runner's formats were written for, so "l" keeps the low 32 bits.
void AppendSigned(std::string& out, const Conversion& c, va_list* ap) {
    if (Is(c, "l")) {
        AppendSingle(out, SingleFormat(c, ""), int(static_cast<int32_t>(static_cast<uint32_t>(va_arg(*ap, long)))));
    } else if (IsWide(c)) {
        AppendSingle(out, SingleFormat(c, "ll"), ReadWideSigned(c, ap));
    } else {
        AppendSingle(out, SingleFormat(c, c.length), va_arg(*ap, int));
    }
}

void AppendUnsigned(std::string& out, const Conversion& c, va_list* ap) {
    if (Is(c, "l")) {
        AppendSingle(out, SingleFormat(c, ""), unsigned(static_cast<uint32_t>(va_arg(*ap, unsigned long))));
    } else if (IsWide(c)) {
        AppendSingle(out, SingleFormat(c, "ll"), ReadWideUnsigned(c, ap));
    } else {
        AppendSingle(out, SingleFormat(c, c.length), va_arg(*ap, unsigned));
    }
}

void AppendPointer(std::string& out, const Conversion& c, const void* p) {
    char digits[16];
    const uintptr_t v = reinterpret_cast<uintptr_t>(p);
    for (int i = 15; i >= 0; --i) digits[15 - i] = "0123456789ABCDEF"[(v >> (i * 4)) & 0xF];
    const size_t pad = c.spec.width > 16 ? size_t(c.spec.width) - 16 : 0;
    if (!c.spec.left) out.append(pad, ' ');
    out.append(digits, sizeof digits);
    if (c.spec.left) out.append(pad, ' ');
}

double ReadReal(const Conversion& c, va_list* ap) {
    return Is(c, "L") ? static_cast<double>(va_arg(*ap, long double)) : va_arg(*ap, double);
}

// Formats one conversion; false when the conversion character is not one we know.
bool AppendConversion(std::string& out, Conversion& c, va_list* ap) {
    switch (c.conversion) {
    case '%':
        out += '%';
        return true;
    case 'd':
    case 'i':
        AppendSigned(out, c, ap);
        return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        AppendUnsigned(out, c, ap);
        return true;
    case 'c':
        if (Is(c, "l")) AppendSingle(out, SingleFormat(c, "l"), va_arg(*ap, wint_t));
        else AppendSingle(out, SingleFormat(c, ""), va_arg(*ap, int));
        return true;
    case 's':
        if (Is(c, "l")) AppendSingle(out, SingleFormat(c, "l"), va_arg(*ap, const wchar_t*));
        else AppendSingle(out, SingleFormat(c, ""), va_arg(*ap, const char*));
        return true;
    case 'p':
        AppendPointer(out, c, va_arg(*ap, const void*));
        return true;
    case 'n':
        // Nothing is ever written through a format's pointer.
        (void)va_arg(*ap, void*);
        return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        c.spec.conversion = c.conversion;
        Format_AppendRealSpec(out, ReadReal(c, ap), c.spec);
        return true;
    case 'a':
    case 'A':
        // Hexadecimal digits are exact, so the C library's text is the right one here.
        AppendSingle(out, SingleFormat(c, ""), ReadReal(c, ap));
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string Format_VPrintf(const char* fmt, va_list args) {
    std::string out;
    if (!fmt) return out;
    va_list ap;
    va_copy(ap, args);
    for (const char* p = fmt; *p;) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            if (!next) next = p + std::strlen(p);
            out.append(p, next);
            p = next;
            continue;
        }
        Conversion c;
        const char* end = ParseConversion(p + 1, c, &ap);
        if (!AppendConversion(out, c, &ap)) out.append(p, end);
        p = end;
    }
    va_end(ap);
    return out;
}

std::string Format_Printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = Format_VPrintf(fmt, args);
    va_end(args);
    return s;
}
