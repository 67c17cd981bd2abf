// Temporary implementation on the C library; the two-step formatter replaces this file.
#include "core/Format_Number.h"

#include <cmath>
#include <cstdio>
#include <vector>

std::string Format_Fixed(double value, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

void Format_AppendReal(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
    } else if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 && value == std::trunc(value)) {
        out += std::to_string((long long)value);
    } else {
        out += Format_Fixed(value, 2);
    }
}

std::string Format_VPrintf(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::vector<char> buf(size_t(n > 0 ? n : 0) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    return std::string(buf.data(), size_t(n > 0 ? n : 0));
}

std::string Format_Printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = Format_VPrintf(fmt, args);
    va_end(args);
    return s;
}
