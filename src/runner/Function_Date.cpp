// The date and time builtins: each reads and checks its arguments and hands them to Date_Time.
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "runner/Date_Builtins.h"
#include "runner/Date_Time.h"

namespace {

// Registered under three names, date_current_datetime, date_current_date and date_current_time, so
// all of them return the same full value with both its day and its time part. A script that wants
// one part alone passes the result to date_date_of or date_time_of.
void F_DateCurrentDateTime(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Date_CurrentDateTime());
}

// The six arguments go over in script order, 0 to 5. Each is read as a whole number, and the
// ranges are not checked here; date_valid_datetime is the separate test for that.
void F_DateCreateDateTime(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_CreateDateTime(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                        Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)));
}

void F_DateCreateDate(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_CreateDate(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_DateCreateTime(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_CreateTime(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

// Joins the two checks behind date_valid_date and date_valid_time, so a date and time is valid
// just when both halves are.
void F_DateValidDateTime(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The date arguments are passed in reverse, 2, 1, 0, while the time arguments keep their
    // order. The && stops at the first failure, so arguments 3 to 5 are not read when the date is
    // already invalid.
    const bool valid = Date_IsValidDate(Arg_GetInt32(args, 2), Arg_GetInt32(args, 1), Arg_GetInt32(args, 0)) &&
                       Date_IsValidTime(Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5));
    Result_SetBool(result, valid);
}

// Date_IsValidDate takes its parameters in the opposite order to Date_CreateDate, hence the
// reversed indices: date_valid_date(2024, 2, 29) calls Date_IsValidDate(29, 2, 2024). Putting them
// in script order would test the year as a day.
void F_DateValidDate(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, Date_IsValidDate(Arg_GetInt32(args, 2), Arg_GetInt32(args, 1), Arg_GetInt32(args, 0)));
}

void F_DateValidTime(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, Date_IsValidTime(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

// The unit is a template argument, so each table entry gets its own function with the plain
// builtin signature and the script never passes a unit. The date is read as a real to keep its
// time part, the amount as a whole number: date_inc_week(d, 2) becomes Date_Increment(d,
// eDate_Week, 2).
template <DateUnit Unit>
void F_DateIncrement(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_Increment(Arg_GetReal(args, 0), Unit, Arg_GetInt32(args, 1)));
}

// Serves the same units as the increments and spans, plus eDate_Weekday, which is registered for
// reading only.
template <DateUnit Unit>
void F_DateGetField(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_GetField(Arg_GetReal(args, 0), Unit));
}

// Uses its own enumeration, DateOfYear, because these count from the start of the year rather than
// read one field of the date.
template <DateOfYear What>
void F_DateGetOfYear(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_GetOfYear(Arg_GetReal(args, 0), What));
}

// Both dates are read as reals and passed in script order; how their order and any part units
// count is settled in Date_Span.
template <DateUnit Unit>
void F_DateSpan(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_Span(Arg_GetReal(args, 0), Arg_GetReal(args, 1), Unit));
}

void F_DateCompareDateTime(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_Compare(Arg_GetReal(args, 0), Arg_GetReal(args, 1)));
}

// Reading both dates as whole numbers drops the time part before the comparison: 45000.1 and
// 45000.3 both become 45000 and so count as the same day.
void F_DateCompareDate(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_Compare(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}

// The opposite cut to date_compare_date: Date_TimeOf strips the day from both sides, so two
// moments on different days compare by time of day alone.
void F_DateCompareTime(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_Compare(Date_TimeOf(Arg_GetReal(args, 0)), Date_TimeOf(Arg_GetReal(args, 1))));
}

// The integer conversion is the whole work: the day is the whole part of a date value and the time
// its fraction. It matches the cut made in date_compare_date, so the two must change together.
void F_DateDateOf(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Arg_GetInt32(args, 0));
}

void F_DateTimeOf(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_TimeOf(Arg_GetReal(args, 0)));
}

template <DateTextKind Kind>
void F_DateText(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The pointer is taken and used within one statement, so a string returned by value still
    // exists while InitString reads it. Keeping only the c_str() pointer in a variable would leave
    // it dangling.
    result.InitString(Date_Text(Arg_GetReal(args, 0), Kind).c_str());
}

// Takes a full date value, not a month number: for February 2024 a script passes something like
// date_create_date(2024, 2, 1). The year and leap-year builtins below take a date in the same way.
void F_DateDaysInMonth(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_DaysInMonth(Arg_GetReal(args, 0)));
}

void F_DateDaysInYear(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Date_DaysInYear(Arg_GetReal(args, 0)));
}

void F_DateLeapYear(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, Date_LeapYearOf(Arg_GetReal(args, 0)));
}

void F_DateIsToday(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, Date_IsToday(Arg_GetReal(args, 0)));
}

void F_DateSetTimezone(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // Zero turns UTC off and any other number turns it on. The setting is held by Date_Time, not
    // here, and date_get_timezone gives it back as a bool rather than as the number passed.
    Date_SetTimezoneUTC(Arg_GetInt32(args, 0) != 0);
    Result_SetReal(result, 0.0);
}

void F_DateGetTimezone(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetBool(result, Date_IsTimezoneUTC());
}

// Each row gives the script name, the routine and its argument count. The routines index args
// without checking how many there are, so a count must cover the highest index read:
// date_create_datetime reads 0 to 5 and declares 6. The rows are part of the fixed order of the
// Misc family.
constexpr BuiltinRegistration kDateBuiltins[] = {
    {"date_current_datetime", F_DateCurrentDateTime, 0},
    {"date_current_date", F_DateCurrentDateTime, 0},
    {"date_current_time", F_DateCurrentDateTime, 0},
    {"date_create_datetime", F_DateCreateDateTime, 6},
    {"date_create_date", F_DateCreateDate, 3},
    {"date_create_time", F_DateCreateTime, 3},
    {"date_valid_datetime", F_DateValidDateTime, 6},
    {"date_valid_date", F_DateValidDate, 3},
    {"date_valid_time", F_DateValidTime, 3},
    {"date_inc_year", F_DateIncrement<eDate_Year>, 2},
    {"date_inc_month", F_DateIncrement<eDate_Month>, 2},
    {"date_inc_week", F_DateIncrement<eDate_Week>, 2},
    {"date_inc_day", F_DateIncrement<eDate_Day>, 2},
    {"date_inc_hour", F_DateIncrement<eDate_Hour>, 2},
    {"date_inc_minute", F_DateIncrement<eDate_Minute>, 2},
    {"date_inc_second", F_DateIncrement<eDate_Second>, 2},
    {"date_get_year", F_DateGetField<eDate_Year>, 1},
    {"date_get_month", F_DateGetField<eDate_Month>, 1},
    {"date_get_week", F_DateGetField<eDate_Week>, 1},
    {"date_get_day", F_DateGetField<eDate_Day>, 1},
    {"date_get_hour", F_DateGetField<eDate_Hour>, 1},
    {"date_get_minute", F_DateGetField<eDate_Minute>, 1},
    {"date_get_second", F_DateGetField<eDate_Second>, 1},
    {"date_get_weekday", F_DateGetField<eDate_Weekday>, 1},
    {"date_get_day_of_year", F_DateGetOfYear<eDateOfYear_Day>, 1},
    {"date_get_hour_of_year", F_DateGetOfYear<eDateOfYear_Hour>, 1},
    {"date_get_minute_of_year", F_DateGetOfYear<eDateOfYear_Minute>, 1},
    {"date_get_second_of_year", F_DateGetOfYear<eDateOfYear_Second>, 1},
    {"date_year_span", F_DateSpan<eDate_Year>, 2},
    {"date_month_span", F_DateSpan<eDate_Month>, 2},
    {"date_week_span", F_DateSpan<eDate_Week>, 2},
    {"date_day_span", F_DateSpan<eDate_Day>, 2},
    {"date_hour_span", F_DateSpan<eDate_Hour>, 2},
    {"date_minute_span", F_DateSpan<eDate_Minute>, 2},
    {"date_second_span", F_DateSpan<eDate_Second>, 2},
    {"date_compare_datetime", F_DateCompareDateTime, 2},
    {"date_compare_date", F_DateCompareDate, 2},
    {"date_compare_time", F_DateCompareTime, 2},
    {"date_date_of", F_DateDateOf, 1},
    {"date_time_of", F_DateTimeOf, 1},
    {"date_datetime_string", F_DateText<eDateText_DateTime>, 1},
    {"date_date_string", F_DateText<eDateText_Date>, 1},
    {"date_time_string", F_DateText<eDateText_Time>, 1},
    {"date_days_in_month", F_DateDaysInMonth, 1},
    {"date_days_in_year", F_DateDaysInYear, 1},
    {"date_leap_year", F_DateLeapYear, 1},
    {"date_is_today", F_DateIsToday, 1},
    {"date_set_timezone", F_DateSetTimezone, 1},
    {"date_get_timezone", F_DateGetTimezone, 0},
};

}  // namespace

// Called from Misc_RegisterBuiltins, between the clipboard and the game speed tables.
void Function_Date_Init() {
    Code_Function_AddAll(kDateBuiltins);
}
