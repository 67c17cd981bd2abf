/*
 * Converts between calendar fields and time values, all in doubles. To build a time,
 * JS_Date_MakeDay and JS_Date_MakeTime give a day number and a time within the day,
 * JS_Date_MakeDate joins them and JS_Date_TimeClip bounds the result. To take one apart, the year
 * is found first, then the month and date from the day within that year. Both directions rest on
 * JS_Date_DayFromYear for where a year begins, and nothing is stored between calls.
 */
#include "script/JS_DateArith.h"

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Days before the first of each month in a common year.
constexpr double kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool Finite(double a) { return std::isfinite(a); }

bool IsLeap(double y) { return JS_Date_DaysInYear(y) == 366; }

// The floor puts a negative time on the day that began before it: t = -1 falls on day -1, and less
// the -365 of 1969 that gives 364, the last day of that year.
double DayWithinYear(double t, double year) { return std::floor(t / DATE_MS_PER_DAY) - JS_Date_DayFromYear(year); }

// Reads `count` decimal digits, or answers false without moving.
bool ReadDigits(const char*& p, int32_t count, double& value) {
    double v = 0;
    for (int32_t k = 0; k < count; ++k) {
        // The terminating NUL is no digit, so a short text stops here before anything past its end
        // is read.
        if (p[k] < '0' || p[k] > '9') return false;
        v = v * 10 + (p[k] - '0');
    }
    p += count;
    value = v;
    return true;
}

bool ReadChar(const char*& p, char c) {
    if (*p != c) return false;
    ++p;
    return true;
}

}  // namespace

double JS_Date_Modulo(double a, double b) {
    // fmod keeps the sign of a, so a negative remainder is moved up by b: -1 by 12 gives 11.
    const double r = std::fmod(a, b);
    return r < 0 ? r + b : r;
}

double JS_Date_DaysInYear(double y) {
    const bool leap = std::fmod(y, 4) == 0 && (std::fmod(y, 100) != 0 || std::fmod(y, 400) == 0);
    return leap ? 366 : 365;
}

double JS_Date_DayFromYear(double y) {
    // 365 days a year, corrected by the leap days passed since 1970. For 1973 that is 1095 + 1 - 0
    // + 0 = 1096, because 1972 had 366 days.
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double JS_Date_TimeFromYear(double y) { return JS_Date_DayFromYear(std::floor(y)) * DATE_MS_PER_DAY; }

double JS_Date_YearFromTime(double t) {
    // A year-at-a-time walk never ends for a time value that is not finite.
    if (!Finite(t)) return kNaN;
    // Start near the answer (the mean year is 365.2425 days) so the walk takes a step or two.
    double y = 1970 + std::floor(t / (DATE_MS_PER_DAY * 365.2425));
    while (JS_Date_TimeFromYear(y + 1) <= t) ++y;
    while (JS_Date_TimeFromYear(y) > t) --y;
    return y;
}

int32_t JS_Date_MonthFromTime(double t) {
    if (!Finite(t)) return -1;
    const double y = JS_Date_YearFromTime(t);
    const double d = DayWithinYear(t, y);
    const double leap = IsLeap(y) ? 1 : 0;
    if (d >= 0 && d < 31) return 0;
    for (int32_t m = 1; m < 12; ++m) {
        // The table has no entry after December, so 365 closes the year. The leap day moves each
        // end from February on: in a leap year day 59 is below 59 + 1 and still belongs to
        // February.
        const double end = (m == 11 ? 365 : kMonthStart[m + 1]) + leap;
        if (d >= 31 && d < end) return m;
    }
    return -1;
}

double JS_Date_DateFromTime(double t) {
    if (!Finite(t)) return kNaN;
    const double y = JS_Date_YearFromTime(t);
    const double d = DayWithinYear(t, y);
    const int32_t m = JS_Date_MonthFromTime(t);
    if (m <= 0) return d + 1;
    if (m == 1) return d - 30;
    return d - (kMonthStart[m] - 1) - (IsLeap(y) ? 1 : 0);
}

double JS_Date_MakeTime(double h, double m, double s, double ms) {
    if (!Finite(h) || !Finite(m) || !Finite(s) || !Finite(ms)) return kNaN;
    return std::floor(h) * 3600000.0 + std::floor(m) * 60000.0 + std::floor(s) * 1000.0 + std::floor(ms);
}

double JS_Date_MakeDay(double y, double m, double d) {
    if (!Finite(y) || !Finite(m) || !Finite(d)) return kNaN;
    const double month = std::floor(m);
    // Months outside 0 to 11 carry into the year: month -1 of 2020 becomes month 11 of 2019.
    const double year = std::floor(y) + std::floor(month / 12);
    const int32_t mn = int32_t(JS_Date_Modulo(month, 12));
    const double leapDay = (mn >= 2 && IsLeap(year)) ? 1 : 0;
    return JS_Date_DayFromYear(year) + kMonthStart[mn] + leapDay + std::floor(d) - 1;
}

double JS_Date_MakeDate(double day, double time) {
    if (!Finite(day) || !Finite(time)) return kNaN;
    return day * DATE_MS_PER_DAY + time;
}

double JS_Date_TimeClip(double t) {
    if (!Finite(t) || std::fabs(t) > 8.64e15) return kNaN;
    return std::floor(t);
}

double JS_Date_ParseISOText(const char* text) {
    const char* p = text ? text : "";
    double year = 0;
    if (!ReadDigits(p, 4, year)) return 0;
    double month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0, zoneHour = 0, zoneMinute = 0;
    char sign = '+';
    // Each field needs its separator first; the first misfit ends the reading.
    (void)(ReadChar(p, '-') && ReadDigits(p, 2, month) && ReadChar(p, '-') && ReadDigits(p, 2, day) &&
           ReadChar(p, 'T') && ReadDigits(p, 2, hour) && ReadChar(p, ':') && ReadDigits(p, 2, minute) &&
           ReadChar(p, ':') && ReadDigits(p, 2, second) && ReadChar(p, '.') && ReadDigits(p, 3, ms) &&
           (*p == '+' || *p == '-') && (sign = *p++) && ReadDigits(p, 2, zoneHour) && ReadChar(p, ':') &&
           ReadDigits(p, 2, zoneMinute));
    const double day0 = JS_Date_MakeDay(year, month - 1, day);
    const double time = JS_Date_MakeTime(hour, minute, second, ms);
    if (std::isnan(day0) || std::isnan(time)) return kNaN;
    const double zone = JS_Date_MakeTime(zoneHour, zoneMinute, 0, 0);
    const double local = day0 * DATE_MS_PER_DAY + time;
    // A text with a positive offset is ahead of UTC, so the offset comes off: 02:00 at +02:00 is
    // midnight UTC.
    return sign == '+' ? local - zone : local + zone;
}
