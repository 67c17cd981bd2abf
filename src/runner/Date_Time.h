// Calendar work behind the date builtins and the current_* builtin variables.
//
// A datetime is a real counting days since 1899-12-30 00:00 UTC: the integer part is the day, the
// fraction the time of day, and day 25569 is 1970-01-01. One made from whole seconds s since 1970
// is (s + 0.5) / 86400 + 25569, so truncating it back lands on s again.
//
// Calendar fields are read and built in local time or in UTC as the timezone setting says; the
// datetime itself always counts from UTC. Times before 1970-01-01 00:00:00 UTC are refused by
// every conversion, in both directions. Date texts use the user's locale for that call only; the
// process stays in the "C" locale.
//
// State: the timezone setting (local at process start; game restarts keep it). Main thread only.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

inline constexpr double DATE_UNIX_EPOCH_DAY = 25569.0;

// What the date and time builtins read or step.
enum DateUnit : int32_t {
    eDate_Year,
    eDate_Month,
    eDate_Week,
    eDate_Day,
    eDate_Hour,
    eDate_Minute,
    eDate_Second,
    eDate_Weekday,
};

// Positions inside the year.
enum DateOfYear : int32_t {
    eDateOfYear_Day,
    eDateOfYear_Hour,
    eDateOfYear_Minute,
    eDateOfYear_Second,
};

enum DateTextKind : int32_t {
    eDateText_DateTime,  // "%c"
    eDateText_Date,      // "%x"
    eDateText_Time,      // "%X"
};

// ---- The timezone setting ----
void Date_SetTimezoneUTC(bool utc);
bool Date_IsTimezoneUTC();
// Back to local time, as at process start (tests; game restarts leave the setting alone).
void Date_ResetState();

// ---- Conversions ----
// Whole seconds to a datetime.
double Date_FromSeconds(int64_t seconds);
// A datetime to whole seconds: 0 within 0.0001 days of 1970-01-01 00:00, otherwise truncated
// toward zero (NaN and out-of-range values give a time the break-down refuses).
int64_t Date_ToSeconds(double datetime);
// Seconds broken down in local time or in UTC; false for a time before 1970 or beyond the
// calendar's range.
bool Date_Breakdown(int64_t seconds, bool utc, std::tm& out);
// A broken-down time back to seconds, normalising fields that are out of range; -1 for a time
// before 1970 or one the conversion cannot represent.
int64_t Date_Compose(std::tm fields, bool utc);

// The current clock broken down by the timezone setting (the current_* builtin variables).
std::tm Time_Now();

// ---- The builtins' work ----
bool Date_IsLeapYear(int32_t year);
bool Date_IsValidDate(int32_t day, int32_t month, int32_t year);
bool Date_IsValidTime(int32_t hour, int32_t minute, int32_t second);
// ((d * 24 + hour) * 60 + minute) * 60 + second, d the days of the year before `day`; 0 for a
// negative year.
int32_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

double Date_CurrentDateTime();
// Fields in calendar terms (month 1-12), read by the timezone setting. A conversion that fails
// (a date before 1970) is a non-fatal runtime error, and the result is made from the failure's -1
// seconds: the message says the date will be wrong, and the game goes on with it.
double Date_CreateDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
double Date_CreateDate(int32_t year, int32_t month, int32_t day);
// The time of day placed on 1970-01-02, the first day that exists in every time zone.
double Date_CreateTime(int32_t hour, int32_t minute, int32_t second);

// The datetime moved by n units (eDate_Year to eDate_Second) in UTC fields; -1 when the
// datetime is before 1970.
double Date_Increment(double datetime, DateUnit unit, int32_t n);
// One field (eDate_Year to eDate_Weekday); -1 when the datetime cannot be broken down.
int32_t Date_GetField(double datetime, DateUnit unit);
// Whole units since January 1 of the datetime's year (the day 1-based); 0 on failure.
int32_t Date_GetOfYear(double datetime, DateOfYear what);
// |a - b| in the unit (eDate_Year to eDate_Second), not rounded.
double Date_Span(double a, double b, DateUnit unit);
// -1, 0 or 1.
int32_t Date_Compare(double a, double b);
// The fractional part (negative for a negative datetime).
double Date_TimeOf(double datetime);

// The locale's text, or "invalid time" when the datetime cannot be broken down.
std::string Date_Text(double datetime, DateTextKind kind);

int32_t Date_DaysInMonth(double datetime);  // 0 on failure
int32_t Date_DaysInYear(double datetime);   // 365 on failure
bool Date_LeapYearOf(double datetime);      // false on failure
bool Date_IsToday(double datetime);         // false on failure
