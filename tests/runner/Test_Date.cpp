/*
 * Checks the date builtins by looking them up by name and calling them through the call gate, as
 * well as the C++ function that breaks down the current time. Expected datetimes are worked out
 * separately with std::chrono and turned into day numbers by the helpers at the top. The function
 * table, the timezone setting, the captured runtime error and the environment are shared by the
 * whole process, so the fixture resets the first three around each test and a scoped object
 * restores the last. One fixture leaves the zone to the test; the other fixes a local zone with
 * summer time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Function_Lookup.h"
#include "runner/Date_Builtins.h"
#include "runner/Date_Time.h"

namespace {

// Compared with the captured error as a whole, so any change to the wording breaks the tests that
// use it.
constexpr const char* kConversionError = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";
// A fixed zone one hour east of Greenwich with European summer time, independent of the
// machine's zone files.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// Sets an environment variable for one test and puts the old value back afterwards; TZ changes
// are made known to the C library at once.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
        tzset();
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
        tzset();
    }
    // A copy would restore the variable a second time, possibly after another object had set it
    // again.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty when the variable was not set before, which differs from being set to an empty text:
    // the first is undone with unsetenv, the second with setenv.
    std::optional<std::string> old_;
};

// Counts calendar days with std::chrono, independent of any time zone: 1 January 1970 gives 0, the
// day after gives 1, and earlier dates are negative.
int64_t DaysSince1970(int y, unsigned m, unsigned d) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count();
}

// Plain arithmetic without leap seconds: 2 January 1970 at 10:20:30 is 86400 + 37230 = 123630.
int64_t SecondsOf(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return DaysSince1970(y, m, d) * 86400 + h * 3600 + mi * 60 + s;
}

// The datetime the runner makes from whole seconds.
double At(int64_t seconds) { return (double(seconds) + 0.5) / 86400 + 25569; }
// Day 25569 is 1 January 1970, so Utc(1970, 1, 1) is 25569 plus half a second, about
// 25569.0000058. With the half second, a tiny rounding error in the double does not reach the
// neighbouring second.
double Utc(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) { return At(SecondsOf(y, m, d, h, mi, s)); }
// Second -1, the value mktime returns on failure, put through the usual formula. It is a datetime
// just below 25569, not the plain -1 that some builtins return for an unusable datetime.
const double kFailedConversion = At(-1);

// Empties the function table before registering the date builtins, so a test sees these alone, and
// returns the timezone setting to its default. Errors are captured so that tests can read their
// text and whether they were fatal.
class Date : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Function_Free();
        FunctionLookup_Reset();
        Date_ResetState();
        Runtime_Error_Reset();
        Runtime_Error_SetCapture(true);
        // Comes last, since the two resets at the top would throw the registrations away again.
        Function_Date_Init();
    }
    void TearDown() override {
        Code_Function_Free();
        FunctionLookup_Reset();
        Date_ResetState();
        Runtime_Error_Reset();
    }

    // Calls a registered builtin through the call gate with real arguments.
    static ScriptValue Call(const char* name, std::initializer_list<double> args) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, id)) << name;
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue::FromReal(a));
        std::vector<ScriptValue*> pointers;
        // The addresses are taken in a second loop, once values has stopped growing; taken during
        // the first, they would dangle as soon as the vector moved its elements.
        for (ScriptValue& v : values) pointers.push_back(&v);
        ScriptValue result;
        // EXPECT_TRUE does not leave the method, so an unknown name arrives here with id still at
        // -1 and must not be used as an index.
        if (id >= 0) Code_CallBuiltin(nullptr, nullptr, result, int32_t(values.size()), id, pointers.data());
        return result;
    }
    static double Real(const char* name, std::initializer_list<double> args) {
        const ScriptValue v = Call(name, args);
        EXPECT_EQ(v.Kind(), VALUE_REAL) << name;
        return v.real;
    }
    // The text is copied into the returned string before v goes out of scope, and a null text
    // becomes an empty string.
    static std::string Text(const char* name, double datetime) {
        ScopedValue v(Call(name, {datetime}));
        EXPECT_EQ(v->Kind(), VALUE_STRING) << name;
        return v->GetText() ? v->GetText() : "";
    }
    static void UseUtc() { Real("date_set_timezone", {1}); }
};

TEST_F(Date, EveryBuiltinIsRegisteredWithItsArgumentCount) {
    const std::pair<const char*, int32_t> expected[] = {
        {"date_current_datetime", 0}, {"date_current_date", 0},     {"date_current_time", 0},
        {"date_create_datetime", 6},  {"date_create_date", 3},      {"date_create_time", 3},
        {"date_valid_datetime", 6},   {"date_valid_date", 3},       {"date_valid_time", 3},
        {"date_inc_year", 2},         {"date_inc_month", 2},        {"date_inc_week", 2},
        {"date_inc_day", 2},          {"date_inc_hour", 2},         {"date_inc_minute", 2},
        {"date_inc_second", 2},       {"date_get_year", 1},         {"date_get_month", 1},
        {"date_get_week", 1},         {"date_get_day", 1},          {"date_get_hour", 1},
        {"date_get_minute", 1},       {"date_get_second", 1},       {"date_get_weekday", 1},
        {"date_get_day_of_year", 1},  {"date_get_hour_of_year", 1}, {"date_get_minute_of_year", 1},
        {"date_get_second_of_year", 1}, {"date_year_span", 2},      {"date_month_span", 2},
        {"date_week_span", 2},        {"date_day_span", 2},         {"date_hour_span", 2},
        {"date_minute_span", 2},      {"date_second_span", 2},      {"date_compare_datetime", 2},
        {"date_compare_date", 2},     {"date_compare_time", 2},     {"date_date_of", 1},
        {"date_time_of", 1},          {"date_datetime_string", 1},  {"date_date_string", 1},
        {"date_time_string", 1},      {"date_days_in_month", 1},    {"date_days_in_year", 1},
        {"date_leap_year", 1},        {"date_is_today", 1},         {"date_set_timezone", 1},
        {"date_get_timezone", 0},
    };
    // Together with the loop below this proves the table holds these builtins and no others.
    EXPECT_EQ(Code_Function_Table().count, int32_t(std::size(expected)));
    for (const auto& [name, argc] : expected) {
        int32_t id = -1;
        // An ASSERT and not an EXPECT, because id is used as an index right after.
        ASSERT_TRUE(Code_Function_Find(name, id)) << name;
        EXPECT_EQ(Code_Function_Table().entries[id].argCount, argc) << name;
        EXPECT_EQ(Code_Function_Table().entries[id].flag, 0) << name;
    }
}

TEST_F(Date, TimezoneSettingStartsLocalAndAnyNonZeroMeansUtc) {
    EXPECT_EQ(Real("date_get_timezone", {}), 0);
    EXPECT_EQ(Real("date_set_timezone", {5}), 0);
    EXPECT_EQ(Real("date_get_timezone", {}), 1);
    Real("date_set_timezone", {0.7});  // read as an integer: 0
    EXPECT_EQ(Real("date_get_timezone", {}), 0);
}

TEST_F(Date, CreatingInUtcNormalisesFields) {
    UseUtc();
    struct Case {
        int32_t y, m, d, h, mi, s;
        double expected;
    };
    // Fields out of range carry over into the next larger one: month 13 of 2017 becomes January
    // 2018, day 0 of March becomes 28 February, and second -1 of 2016 becomes the last second of
    // 2015.
    const Case cases[] = {
        {2016, 2, 29, 12, 30, 15, Utc(2016, 2, 29, 12, 30, 15)},
        {2017, 13, 1, 0, 0, 0, Utc(2018, 1, 1)},
        {2017, 3, 0, 0, 0, 0, Utc(2017, 2, 28)},
        {2017, 1, 1, 24, 0, 0, Utc(2017, 1, 2)},
        {2016, 1, 1, 0, 0, -1, Utc(2015, 12, 31, 23, 59, 59)},
        {1970, 1, 1, 0, 0, 0, Utc(1970, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        // EXPECT_DOUBLE_EQ allows 4 units in the last place. Near day 42429 that is about 3e-11
        // days, while a second is about 1.2e-5, so a result one second off still fails.
        EXPECT_DOUBLE_EQ(Real("date_create_datetime", {double(c.y), double(c.m), double(c.d), double(c.h),
                                                       double(c.mi), double(c.s)}),
                         c.expected);
    }
    EXPECT_DOUBLE_EQ(Real("date_create_date", {2016, 2, 29}), Utc(2016, 2, 29));
    // Fractions are cut off and not rounded; rounding would turn 2016.9 into 2017.
    EXPECT_DOUBLE_EQ(Real("date_create_datetime", {2016.9, 2.9, 29.9, 12.9, 30.9, 15.9}), Utc(2016, 2, 29, 12, 30, 15));
    EXPECT_FALSE(Runtime_Error_Flag());
}

// The error does not end the game: the date is computed from the failed conversion, as its
// words say.
TEST_F(Date, DatesBefore1970AreRefusedWithANonFatalRuntimeError) {
    UseUtc();
    struct Case {
        const char* builtin;
        // An initializer_list only points at its elements. They live as long as the cases array
        // because they are written in its own initialiser; a Case filled in later from a temporary
        // list would dangle.
        std::initializer_list<double> args;
    };
    // The last year is the smallest 32-bit integer, written as a subtraction because 2147483648
    // does not fit in an int. Any arithmetic on it before the range check could overflow.
    const Case cases[] = {
        {"date_create_datetime", {1969, 12, 31, 23, 59, 59}},
        {"date_create_datetime", {-5, 1, 1, 0, 0, 0}},  // the year is raised to 1900, still too early
        {"date_create_date", {1899, 12, 30}},
        {"date_create_date", {-2147483647 - 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        // Cleared for each case, so every call has to raise the error itself.
        Runtime_Error_ClearFlag();
        EXPECT_DOUBLE_EQ(Real(c.builtin, c.args), kFailedConversion);
        EXPECT_TRUE(Runtime_Error_Flag());
        EXPECT_EQ(Runtime_Error_Text(), kConversionError);
        EXPECT_FALSE(Runtime_Error_CapturedFatal());
    }
}

TEST_F(Date, TimeOfDayIsPlacedOnASecondOfJanuary1970) {
    UseUtc();
    const double t = Real("date_create_time", {10, 20, 30});
    // The date part is 2 January, not the 1st, so that the result does not fall before 1970 in
    // zones east of Greenwich.
    EXPECT_DOUBLE_EQ(t, Utc(1970, 1, 2, 10, 20, 30));
    EXPECT_EQ(Real("date_get_hour", {t}), 10);
    EXPECT_EQ(Real("date_get_minute", {t}), 20);
    EXPECT_EQ(Real("date_get_second", {t}), 30);
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(Date, FieldsReadBackInUtc) {
    UseUtc();
    const double d = Real("date_create_datetime", {2016, 2, 29, 12, 30, 15});
    const double before1970 = 25000.5;
    // The value for an unusable datetime differs between builtins: -1, 0, or 365 for the length of
    // the year.
    struct Case {
        const char* builtin;
        double value;    // of d
        double failure;  // of a datetime before 1970
    };
    // 29 February 2016 is a Monday, and weekdays count from Sunday as 0. It is the 60th day of the
    // year, so 59 full days lie before it: 59 * 24 + 12 = 1428 hours, and 59 / 7 gives week 8.
    const Case cases[] = {
        {"date_get_year", 2016, -1},
        {"date_get_month", 2, -1},
        {"date_get_day", 29, -1},
        {"date_get_hour", 12, -1},
        {"date_get_minute", 30, -1},
        {"date_get_second", 15, -1},
        {"date_get_weekday", 1, -1},
        {"date_get_week", 8, -1},
        {"date_get_day_of_year", 60, 0},
        {"date_get_hour_of_year", 1428, 0},
        {"date_get_minute_of_year", 1428 * 60 + 30, 0},
        {"date_get_second_of_year", (1428 * 60 + 30) * 60 + 15, 0},
        {"date_days_in_month", 29, 0},
        {"date_days_in_year", 366, 365},
        {"date_leap_year", 1, 0},
        {"date_is_today", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        EXPECT_EQ(Real(c.builtin, {d}), c.value);
        // Day 0 is in 1899; the rest lie beyond the calendar or 64-bit seconds, or are no number.
        for (double unusable : {before1970, 0.0, 1e12, 1e300, std::nan("")}) {
            EXPECT_EQ(Real(c.builtin, {unusable}), c.failure) << unusable;
        }
    }
    EXPECT_EQ(Real("date_get_year", {Utc(2016, 12, 31, 23, 59, 59)}), 2016);
    EXPECT_EQ(Real("date_get_day_of_year", {Utc(2016, 12, 31, 23, 59, 59)}), 366);
    // Weeks are blocks of seven days from 1 January, whatever weekday that is: 7 January has 6
    // days before it and is still in week 0, the 8th has 7 and starts week 1.
    EXPECT_EQ(Real("date_get_week", {Utc(2017, 1, 7)}), 0);
    EXPECT_EQ(Real("date_get_week", {Utc(2017, 1, 8)}), 1);
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(Date, MonthAndYearLengthsFollowTheLeapRules) {
    UseUtc();
    struct Case {
        int y;
        unsigned m;
        double days, daysInYear, leap;
    };
    // 2100 divides by 100 but not by 400 and is a common year; 2000 divides by 400 and is a leap
    // year.
    const Case cases[] = {
        {2016, 2, 29, 366, 1}, {2017, 2, 28, 365, 0}, {2100, 2, 28, 365, 0},
        {2000, 2, 29, 366, 1}, {2017, 4, 30, 365, 0}, {2017, 12, 31, 365, 0},
    };
    for (const Case& c : cases) {
        const double d = Utc(c.y, c.m, 10);
        EXPECT_EQ(Real("date_days_in_month", {d}), c.days) << c.y << "-" << c.m;
        EXPECT_EQ(Real("date_days_in_year", {d}), c.daysInYear) << c.y;
        EXPECT_EQ(Real("date_leap_year", {d}), c.leap) << c.y;
    }
}

TEST_F(Date, IncrementsStepUtcFieldsAndNormalise) {
    const double d = Utc(2016, 2, 29, 12, 30, 15);
    struct Case {
        const char* builtin;
        double from;
        double n;
        // There are two failure values: a start that cannot be read gives -1, while a good start
        // whose result cannot be converted gives kFailedConversion.
        double expected;
    };
    // The field is stepped first and the date normalised afterwards. 31 January plus a month is 31
    // February, which becomes 3 March in 2017 and 2 March in the leap year 2016; 29 February plus
    // a year becomes 1 March.
    const Case cases[] = {
        {"date_inc_month", Utc(2017, 1, 31), 1, Utc(2017, 3, 3)},
        {"date_inc_month", Utc(2016, 1, 31), 1, Utc(2016, 3, 2)},
        {"date_inc_month", Utc(2016, 11, 15), 3, Utc(2017, 2, 15)},
        {"date_inc_day", Utc(1970, 1, 1), 1, Utc(1970, 1, 2)},
        {"date_inc_year", d, 1, Utc(2017, 3, 1, 12, 30, 15)},
        {"date_inc_week", d, 1, Utc(2016, 3, 7, 12, 30, 15)},
        {"date_inc_day", d, -29, Utc(2016, 1, 31, 12, 30, 15)},
        {"date_inc_hour", d, -13, Utc(2016, 2, 28, 23, 30, 15)},
        {"date_inc_minute", d, 30, Utc(2016, 2, 29, 13, 0, 15)},
        {"date_inc_second", d, -15, Utc(2016, 2, 29, 12, 30, 0)},
        {"date_inc_year", Utc(1975, 6, 1), -10, kFailedConversion},  // lands before 1970
        {"date_inc_week", d, 2147483647, kFailedConversion},         // beyond any field
        {"date_inc_day", 25000.5, 1, -1},                            // starts before 1970
        {"date_inc_second", 0, 1, -1},
        {"date_inc_second", 1e12, 1, -1},
    };
    for (bool utc : {false, true}) {  // the timezone setting does not matter
        Real("date_set_timezone", {utc ? 1.0 : 0.0});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.builtin) + " by " + std::to_string(c.n));
            EXPECT_DOUBLE_EQ(Real(c.builtin, {c.from, c.n}), c.expected);
        }
    }
    // Unlike creating a date before 1970, an increment that fails raises no runtime error; its
    // return value is the only sign.
    EXPECT_FALSE(Runtime_Error_Flag());
}

// Fields are refused here, not normalised: hour 24 is invalid although creating a datetime accepts
// it. A real date before 1970 is invalid too. No zone is set, so the table has to hold in whatever
// local zone the machine uses.
TEST_F(Date, ValidationTable) {
    struct Case {
        const char* builtin;
        std::initializer_list<double> args;
        double expected;
    };
    const Case cases[] = {
        {"date_valid_date", {2015, 2, 29}, 0},
        {"date_valid_date", {2016, 2, 29}, 1},
        {"date_valid_date", {1900, 2, 29}, 0},
        {"date_valid_date", {2000, 2, 29}, 1},
        {"date_valid_date", {1969, 12, 31}, 0},
        {"date_valid_date", {1970, 1, 1}, 1},
        {"date_valid_date", {2016, 4, 31}, 0},
        {"date_valid_date", {2016, 13, 1}, 0},
        {"date_valid_date", {2016, 0, 1}, 0},
        {"date_valid_date", {2016, 1, 0}, 0},
        {"date_valid_date", {-4, 2, 29}, 0},
        {"date_valid_time", {24, 0, 0}, 0},
        {"date_valid_time", {23, 59, 59}, 1},
        {"date_valid_time", {0, 0, 0}, 1},
        {"date_valid_time", {0, -1, 0}, 0},
        {"date_valid_time", {0, 0, 60}, 0},
        {"date_valid_datetime", {2016, 2, 29, 23, 59, 59}, 1},
        {"date_valid_datetime", {2016, 2, 29, 24, 0, 0}, 0},
        {"date_valid_datetime", {2015, 2, 29, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        std::string args;
        for (double a : c.args) args += std::to_string(int(a)) + " ";
        EXPECT_EQ(Real(c.builtin, c.args), c.expected) << c.builtin << " " << args;
    }
}

TEST_F(Date, SpansComparisonsAndSplitting) {
    const double a = Utc(2016, 2, 29, 6, 0, 0);
    const double b = a + 0.5;
    struct Span {
        const char* builtin;
        double perDay;
    };
    // A year counts as 365.25 days and a month as a twelfth of that, so the factors are 1 / 365.25
    // and 12 / 365.25; the calendar lengths of the years and months between play no part.
    const Span spans[] = {
        {"date_year_span", 0.0027378507871321013}, {"date_month_span", 0.03285420944558522},
        {"date_week_span", 0.14285714285714285},   {"date_day_span", 1},
        {"date_hour_span", 24},                    {"date_minute_span", 1440},
        {"date_second_span", 86400},
    };
    for (const Span& s : spans) {
        EXPECT_DOUBLE_EQ(Real(s.builtin, {a, b}), 0.5 * s.perDay) << s.builtin;
        // Swapping the arguments gives the same result, so a span is never negative.
        EXPECT_EQ(Real(s.builtin, {b, a}), Real(s.builtin, {a, b})) << s.builtin;
    }
    EXPECT_EQ(Real("date_hour_span", {a, b}), 12);

    const double day = 42429;
    struct Compare {
        const char* builtin;
        double x, y, expected;
    };
    // Comparing dates looks at the whole part alone and comparing times at the fraction alone. So
    // day + 0.9 against day + 1.1 is earlier as a date but later as a time, 0.9 against 0.1.
    // Quarters are exact in binary, which lets day + 0.25 and day + 3.25 compare equal.
    const Compare compares[] = {
        {"date_compare_datetime", a, a, 0},
        {"date_compare_datetime", b, a, 1},
        {"date_compare_datetime", a, b, -1},
        {"date_compare_date", day + 0.9, day + 0.1, 0},
        {"date_compare_date", day + 1.1, day + 0.9, 1},
        {"date_compare_date", day + 0.9, day + 1.1, -1},
        {"date_compare_time", day + 0.9, day + 1.1, 1},
        {"date_compare_time", day + 0.25, day + 3.25, 0},
        {"date_compare_time", day + 5.1, day + 0.2, -1},
    };
    for (const Compare& c : compares) {
        EXPECT_EQ(Real(c.builtin, {c.x, c.y}), c.expected) << c.builtin << " " << c.x << " " << c.y;
    }
    EXPECT_EQ(Real("date_date_of", {day + 0.75}), day);
    EXPECT_EQ(Real("date_time_of", {day + 0.75}), 0.75);
    EXPECT_EQ(Real("date_date_of", {a}), day);  // midnight, without the half second
}

TEST_F(Date, CurrentTimeIsTheClockWithItsTimeOfDay) {
    // All three names are held to the same bounds, so the date builtin also carries the time of
    // day and the time builtin also carries the date.
    for (const char* name : {"date_current_datetime", "date_current_date", "date_current_time"}) {
        const int64_t before = int64_t(std::time(nullptr));
        const double now = Real(name, {});
        const int64_t after = int64_t(std::time(nullptr));
        EXPECT_GE(now, At(before)) << name;
        EXPECT_LE(now, At(after)) << name;
    }
    for (bool utc : {false, true}) {
        Real("date_set_timezone", {utc ? 1.0 : 0.0});
        const double now = Real("date_current_datetime", {});
        EXPECT_EQ(Real("date_is_today", {now}), 1) << utc;
        EXPECT_EQ(Real("date_is_today", {now - 1}), 0) << utc;
        EXPECT_EQ(Real("date_is_today", {now + 1}), 0) << utc;
        // A year later the day and often the month are the same again, so this fails if the year
        // is left out of the comparison.
        EXPECT_EQ(Real("date_is_today", {now + 365}), 0) << utc;
    }
}

TEST_F(Date, TimeNowBreaksTheClockDownByTheSetting) {
    // This zone is one or two hours from UTC all year, so local and UTC fields always differ and a
    // mix-up of the two shows in any season.
    ScopedEnv zone("TZ", kCentralEurope);
    for (bool utc : {false, true}) {
        Date_SetTimezoneUTC(utc);
        const int64_t before = int64_t(std::time(nullptr));
        std::tm now = Time_Now();
        const int64_t after = int64_t(std::time(nullptr));
        // Turns the fields back into seconds with the inverse that fits the setting; the wrong one
        // would miss the clock by the zone's whole offset.
        const int64_t seconds = utc ? int64_t(timegm(&now)) : int64_t(mktime(&now));
        EXPECT_GE(seconds, before) << utc;
        EXPECT_LE(seconds, after) << utc;
    }
}

TEST_F(Date, TextsUseTheUsersLocaleForTheCallOnly) {
    UseUtc();
    const double d = Utc(2016, 2, 29, 12, 30, 15);
    for (const char* locale : {"C", "xx_NOWHERE.bogus"}) {  // an unknown locale falls back to "C"
        // LC_ALL outranks the other locale variables, so the machine's own settings cannot change
        // the expected texts.
        ScopedEnv env("LC_ALL", locale);
        EXPECT_EQ(Text("date_datetime_string", d), "Mon Feb 29 12:30:15 2016") << locale;
        EXPECT_EQ(Text("date_date_string", d), "02/29/16") << locale;
        EXPECT_EQ(Text("date_time_string", d), "12:30:15") << locale;
        // With a null pointer setlocale only asks: the process locale must be "C" again after the
        // calls.
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    }
    for (const char* name : {"date_datetime_string", "date_date_string", "date_time_string"}) {
        EXPECT_EQ(Text(name, 0), "invalid time") << name;
        EXPECT_EQ(Text(name, 25000.5), "invalid time") << name;
    }
}

// A fixed local zone: one hour east of UTC in winter, two in summer.
class DateLocal : public Date {
protected:
    // As members, these are set before SetUp runs and restored after TearDown, so the zone and
    // locale hold for the whole test.
    ScopedEnv zone_{"TZ", kCentralEurope};
    ScopedEnv locale_{"LC_ALL", "C"};
};

TEST_F(DateLocal, FieldsAreBuiltAndReadInLocalTime) {
    struct Case {
        int32_t y, m, d, h, mi, s;
        double expected;
        double utcHour;
    };
    const Case cases[] = {
        {2016, 2, 29, 12, 30, 15, Utc(2016, 2, 29, 11, 30, 15), 11},  // winter: UTC+1
        {2016, 7, 1, 12, 0, 0, Utc(2016, 7, 1, 10, 0, 0), 10},        // summer: UTC+2
        {2017, 1, 1, 0, 30, 0, Utc(2016, 12, 31, 23, 30, 0), 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m));
        // Needed in every round, since the previous one ended in UTC.
        Date_SetTimezoneUTC(false);
        const double v = Real("date_create_datetime",
                              {double(c.y), double(c.m), double(c.d), double(c.h), double(c.mi), double(c.s)});
        EXPECT_DOUBLE_EQ(v, c.expected);
        EXPECT_EQ(Real("date_get_year", {v}), c.y);
        EXPECT_EQ(Real("date_get_month", {v}), c.m);
        EXPECT_EQ(Real("date_get_day", {v}), c.d);
        EXPECT_EQ(Real("date_get_hour", {v}), c.h);
        UseUtc();
        // The same number read again in UTC gives another hour: the setting changes how a datetime
        // is read, not the value stored.
        EXPECT_EQ(Real("date_get_hour", {v}), c.utcHour);
    }
    EXPECT_FALSE(Runtime_Error_Flag());
}

// The counts are built from the local day and hour fields, not from the seconds elapsed since
// local new year, so in summer they are one hour ahead of the time that has really passed.
TEST_F(DateLocal, OfYearCountsFromTheLocalFields) {
    const double newYear = Utc(2016, 12, 31, 23, 30, 0);  // 00:30 on January 1 in local time
    EXPECT_EQ(Real("date_get_year", {newYear}), 2017);
    EXPECT_EQ(Real("date_get_day_of_year", {newYear}), 1);
    EXPECT_EQ(Real("date_get_week", {newYear}), 0);
    EXPECT_EQ(Real("date_get_minute_of_year", {newYear}), 30);
    // Summer time is not taken into account: July 1 12:00 is 182 days and 12 hours in.
    EXPECT_EQ(Real("date_get_hour_of_year", {Utc(2016, 7, 1, 10, 0, 0)}), 182 * 24 + 12);
    EXPECT_EQ(Real("date_get_hour", {At(0)}), 1);  // the first second of 1970 is 01:00 here
    EXPECT_EQ(Text("date_time_string", At(0)), "01:00:00");
    EXPECT_EQ(Text("date_date_string", newYear), "01/01/17");
}

TEST_F(DateLocal, LocalMidnightOfTheFirstDayIsStillBefore1970) {
    // Midnight here is 23:00 UTC on 31 December 1969, second -3600, and is refused. 01:00 is
    // second 0 and is the first time accepted.
    EXPECT_DOUBLE_EQ(Real("date_create_date", {1970, 1, 1}), kFailedConversion);
    EXPECT_EQ(Runtime_Error_Text(), kConversionError);
    Runtime_Error_ClearFlag();
    EXPECT_DOUBLE_EQ(Real("date_create_datetime", {1970, 1, 1, 1, 0, 0}), Utc(1970, 1, 1));
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(DateLocal, TimeOfDayExistsInEveryZone) {
    const double t = Real("date_create_time", {0, 30, 0});
    EXPECT_FALSE(Runtime_Error_Flag());
    // 00:30 on 2 January local time is 23:30 UTC on the 1st. Placed on 1 January it would be 1800
    // seconds before 1970 and fail.
    EXPECT_DOUBLE_EQ(t, Utc(1970, 1, 1, 23, 30, 0));
    EXPECT_EQ(Real("date_get_hour", {t}), 0);
    EXPECT_EQ(Real("date_get_minute", {t}), 30);
}

TEST_F(DateLocal, IncrementsIgnoreTheSettingAndStepUtcFields) {
    // One day after 12:00 on the Saturday before summer time starts is 13:00 local time.
    const double saturday = Real("date_create_datetime", {2016, 3, 26, 12, 0, 0});
    const double sunday = Real("date_inc_day", {saturday, 1});
    // Saturday 12:00 is 11:00 UTC, and the step keeps the UTC hour. Clocks change on the last
    // Sunday of March, here the 27th, so 11:00 UTC then reads as 13:00.
    EXPECT_DOUBLE_EQ(sunday, Utc(2016, 3, 27, 11, 0, 0));
    EXPECT_EQ(Real("date_get_hour", {sunday}), 13);
}

TEST_F(DateLocal, ZonesWestOfGreenwichSeeTheLastEveningOf1969) {
    // Replaces the fixture's zone until the end of the test, when the destructor puts that zone
    // back before the fixture restores the machine's own.
    ScopedEnv west("TZ", "EST5EDT,M3.2.0,M11.1.0");
    // Five hours west of Greenwich, second 0 is 19:00 on 31 December 1969, so 1969 is a proper
    // answer here and not a failure.
    EXPECT_EQ(Real("date_get_year", {At(0)}), 1969);
    EXPECT_EQ(Real("date_get_hour", {At(0)}), 19);
    EXPECT_EQ(Real("date_get_year", {At(-1)}), 1969);  // within 0.0001 days of 1970: the first second
}

}  // namespace
