/*
 * Converts between datetimes counted in days and calendar fields, passing through whole seconds
 * since 1970. Reading goes from Date_ToSeconds to Date_Breakdown and then picks fields; building
 * goes from FieldsOf through Date_Compose to Date_FromSeconds. The shared flag g_timezoneUTC
 * chooses local time or UTC for both directions, except in Date_Increment, which works in UTC
 * throughout. Spans, comparisons and the time of day use the day count directly and need no
 * conversion.
 */
#include "runner/Date_Time.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <locale.h>

#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"

namespace {
bool g_timezoneUTC = false;

constexpr double kSecondsPerDay = 86400.0;
constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int ClampToInt(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// month 1-12.
int32_t MonthLength(int32_t month, int32_t year) {
    if (month == 2 && Date_IsLeapYear(year)) return 29;
    return kMonthDays[std::clamp(month, 1, 12) - 1];
}

bool BreakdownDateTime(double datetime, bool utc, std::tm& out) {
    return Date_Breakdown(Date_ToSeconds(datetime), utc, out);
}

int32_t CalendarYear(const std::tm& fields) { return fields.tm_year + 1900; }

// A broken-down time from calendar fields (month 1-12); the library decides daylight-saving time.
std::tm FieldsOf(int64_t yearsSince1900, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    std::tm fields{};
    // Clamped because a year near INT_MIN less 1900 no longer fits an int; the month below has the
    // same problem when 1 is taken from INT_MIN.
    fields.tm_year = ClampToInt(yearsSince1900);
    fields.tm_mon = ClampToInt(int64_t(month) - 1);
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return fields;
}

double CreateFromFields(const std::tm& fields) {
    const int64_t seconds = Date_Compose(fields, g_timezoneUTC);
    if (seconds == -1) Error_ReportRuntime("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect", false);
    return Date_FromSeconds(seconds);
}

// The field a date_inc_* builtin steps, and by how much per unit.
int* IncrementTarget(std::tm& fields, DateUnit unit, int64_t& perUnit) {
    perUnit = 1;
    switch (unit) {
    case eDate_Year: return &fields.tm_year;
    case eDate_Month: return &fields.tm_mon;
    // A broken-down time has no week field to step, so a week moves the day of the month by 7 and
    // Date_Compose carries any excess into the following months.
    case eDate_Week: perUnit = 7; return &fields.tm_mday;
    case eDate_Day: return &fields.tm_mday;
    case eDate_Hour: return &fields.tm_hour;
    case eDate_Minute: return &fields.tm_min;
    default: return &fields.tm_sec;
    }
}

const char* TextFormat(DateTextKind kind) {
    switch (kind) {
    case eDateText_Date: return "%x";
    case eDateText_Time: return "%X";
    default: return "%c";
    }
}
}  // namespace

void Date_SetTimezoneUTC(bool utc) { g_timezoneUTC = utc; }
bool Date_IsTimezoneUTC() { return g_timezoneUTC; }
void Date_ResetState() { g_timezoneUTC = false; }

// The half second puts the value in the middle of its second, so a small floating-point error
// cannot make the truncation in Date_ToSeconds land on the second before.
double Date_FromSeconds(int64_t seconds) { return (double(seconds) + 0.5) / kSecondsPerDay + DATE_UNIX_EPOCH_DAY; }

int64_t Date_ToSeconds(double datetime) {
    const double days = datetime - DATE_UNIX_EPOCH_DAY;
    // 0.0001 days is 8.64 seconds. The datetime built from a failed conversion's -1 seconds lies
    // half a second before the epoch, so it reads back as 0.
    if (std::fabs(days) <= 0.0001) return 0;
    return Value_RealToInt64(days * kSecondsPerDay);
}

bool Date_Breakdown(int64_t seconds, bool utc, std::tm& out) {
    // The library would go on into the years before 1970; the runner's calendar starts there.
    if (seconds < 0) return false;
    const time_t t = time_t(seconds);
    if (!(utc ? gmtime_r(&t, &out) : localtime_r(&t, &out))) return false;
    return out.tm_year <= INT_MAX - 1900;  // the calendar year must fit an int32
}

int64_t Date_Compose(std::tm fields, bool utc) {
    // Both calls normalise their fields, so a tm_mon of 12 becomes January of the next year.
    // Folding each negative time into -1 leaves callers one failure value to test.
    const time_t t = utc ? timegm(&fields) : mktime(&fields);
    return t < 0 ? -1 : int64_t(t);
}

std::tm Time_Now() {
    std::tm now{};
    // A failed break-down may already have filled some fields, so they are cleared again and
    // callers see all zeros.
    if (!Date_Breakdown(int64_t(std::time(nullptr)), g_timezoneUTC, now)) now = std::tm{};
    return now;
}

bool Date_IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool Date_IsValidDate(int32_t day, int32_t month, int32_t year) {
    if (year < 1970) return false;
    if (month < 1 || month > 12) return false;
    return day >= 1 && day <= MonthLength(month, year);
}

bool Date_IsValidTime(int32_t hour, int32_t minute, int32_t second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

int32_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    if (year < 0) return 0;
    int64_t days = int64_t(day) - 1;
    // Adds the months before this one: 1 March 2023 at midnight gives 0 + 31 + 28 = 59 days, or
    // 5097600 seconds. A month above 12 adds the twelve months once.
    for (int32_t m = 1; m < std::min(month, 13); ++m) days += MonthLength(m, year);
    return int32_t(((days * 24 + hour) * 60 + minute) * 60 + second);
}

double Date_CurrentDateTime() { return Date_FromSeconds(int64_t(std::time(nullptr))); }

double Date_CreateDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    // A year before 1900 counts as 1900. With the other fields in their normal ranges that is
    // still before 1970 and ends in the runtime error.
    const int64_t yearsSince1900 = std::max<int64_t>(0, int64_t(year) - 1900);
    return CreateFromFields(FieldsOf(yearsSince1900, month, day, hour, minute, second));
}

double Date_CreateDate(int32_t year, int32_t month, int32_t day) {
    return CreateFromFields(FieldsOf(int64_t(year) - 1900, month, day, 0, 0, 0));
}

double Date_CreateTime(int32_t hour, int32_t minute, int32_t second) {
    // 1970-01-01 local time is still 1969 in UTC east of Greenwich; a day later exists everywhere.
    return CreateFromFields(FieldsOf(70, 1, 2, hour, minute, second));
}

double Date_Increment(double datetime, DateUnit unit, int32_t n) {
    std::tm fields{};
    // UTC fields are used whatever the timezone setting, so a step of one day is exactly 24 hours,
    // with no daylight-saving jump.
    if (!BreakdownDateTime(datetime, true, fields)) return -1.0;
    int64_t perUnit = 1;
    int* target = IncrementTarget(fields, unit, perUnit);
    // Only the one field moves and the rest is normalised afterwards: 31 January 2023 plus one
    // month becomes 31 February, which turns into 3 March. The sum is 64-bit so that a large n
    // cannot overflow before the range test.
    const int64_t stepped = int64_t(*target) + int64_t(n) * perUnit;
    int64_t seconds = -1;
    if (stepped >= INT_MIN && stepped <= INT_MAX) {
        *target = int(stepped);
        seconds = Date_Compose(fields, true);
    }
    return Date_FromSeconds(seconds);
}

int32_t Date_GetField(double datetime, DateUnit unit) {
    std::tm fields{};
    if (!BreakdownDateTime(datetime, g_timezoneUTC, fields)) return -1;
    switch (unit) {
    case eDate_Year: return CalendarYear(fields);
    case eDate_Month: return fields.tm_mon + 1;
    // Counts blocks of seven days from 1 January, starting at 0: 1 to 7 January give 0, and a
    // tm_yday of 364 gives 52.
    case eDate_Week: return fields.tm_yday / 7;
    case eDate_Day: return fields.tm_mday;
    case eDate_Hour: return fields.tm_hour;
    case eDate_Minute: return fields.tm_min;
    case eDate_Second: return fields.tm_sec;
    default: return fields.tm_wday;
    }
}

int32_t Date_GetOfYear(double datetime, DateOfYear what) {
    std::tm f{};
    if (!BreakdownDateTime(datetime, g_timezoneUTC, f)) return 0;
    const int32_t year = CalendarYear(f);
    const int32_t month = f.tm_mon + 1;
    switch (what) {
    // The extra day makes the count 1-based: 1 January gives 86400 to 172799 seconds, which
    // divides to 1.
    case eDateOfYear_Day: return Date_SecondOfYear(year, month, f.tm_mday + 1, f.tm_hour, f.tm_min, f.tm_sec) / 86400;
    case eDateOfYear_Hour: return Date_SecondOfYear(year, month, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec) / 3600;
    case eDateOfYear_Minute: return Date_SecondOfYear(year, month, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec) / 60;
    default: return Date_SecondOfYear(year, month, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
    }
}

double Date_Span(double a, double b, DateUnit unit) {
    static constexpr double kPerDay[] = {
        0.0027378507871321013,  // years: 1 / 365.25
        0.03285420944558522,    // months: 12 / 365.25
        0.14285714285714285,    // weeks
        1.0,
        24.0,
        1440.0,
        86400.0,
    };
    // The unit's enum value is the index, so the table must keep the enum's order. A span of 1.5
    // days in hours is 1.5 * 24 = 36. Units past the table are clamped, so eDate_Weekday counts
    // seconds.
    return std::fabs(a - b) * kPerDay[std::clamp<int32_t>(unit, eDate_Year, eDate_Second)];
}

int32_t Date_Compare(double a, double b) {
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

double Date_TimeOf(double datetime) {
    double whole = 0.0;
    return std::modf(datetime, &whole);
}

std::string Date_Text(double datetime, DateTextKind kind) {
    std::tm fields{};
    if (!BreakdownDateTime(datetime, g_timezoneUTC, fields)) return "invalid time";
    char text[1024];
    size_t length = 0;
    // The user's time formats for this call only: other threads keep seeing the "C" locale.
    if (locale_t user = newlocale(LC_TIME_MASK, "", locale_t(nullptr))) {
        length = strftime_l(text, sizeof text, TextFormat(kind), &fields, user);
        freelocale(user);
    } else {
        length = std::strftime(text, sizeof text, TextFormat(kind), &fields);
    }
    // The length is 0 when the text does not fit the array, and the contents are then unspecified;
    // building from the length gives an empty string.
    return std::string(text, length);
}

int32_t Date_DaysInMonth(double datetime) {
    std::tm fields{};
    if (!BreakdownDateTime(datetime, g_timezoneUTC, fields)) return 0;
    return MonthLength(fields.tm_mon + 1, CalendarYear(fields));
}

int32_t Date_DaysInYear(double datetime) { return Date_LeapYearOf(datetime) ? 366 : 365; }

bool Date_LeapYearOf(double datetime) {
    std::tm fields{};
    return BreakdownDateTime(datetime, g_timezoneUTC, fields) && Date_IsLeapYear(CalendarYear(fields));
}

bool Date_IsToday(double datetime) {
    std::tm day{};
    if (!BreakdownDateTime(datetime, g_timezoneUTC, day)) return false;
    // Both times are broken down by the same timezone setting, so the day that counts as today
    // follows that setting.
    const std::tm now = Time_Now();
    return day.tm_year == now.tm_year && day.tm_mon == now.tm_mon && day.tm_yday == now.tm_yday;
}
