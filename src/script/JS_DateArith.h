// The day and time arithmetic of Date objects: time values are milliseconds since midnight UTC at
// the start of 1 January 1970, held as doubles. No local time zone is applied anywhere.
#pragma once
#include <cstdint>

constexpr double DATE_MS_PER_DAY = 86400000.0;

double JS_Date_DaysInYear(double year);
// The day number of 1 January of the year, and its time value.
double JS_Date_DayFromYear(double year);
double JS_Date_TimeFromYear(double year);
// NaN for a time value that is not finite.
double JS_Date_YearFromTime(double t);
// 0..11, -1 for a time value that is not finite.
int32_t JS_Date_MonthFromTime(double t);
// 1..31, NaN for a time value that is not finite.
double JS_Date_DateFromTime(double t);
double JS_Date_MakeTime(double hour, double minute, double second, double ms);
double JS_Date_MakeDay(double year, double month, double date);
double JS_Date_MakeDate(double day, double time);
double JS_Date_TimeClip(double t);
// The time value of a text in the fixed form YYYY-MM-DDTHH:MM:SS.mmm+HH:MM; reading stops at the
// first character that does not fit and the fields not read keep their defaults. A text that
// does not begin with four digits gives 0.
double JS_Date_ParseISOText(const char* text);
// The non-negative remainder of a by b.
double JS_Date_Modulo(double a, double b);
