/*
 * Checks date arithmetic on time values, which are milliseconds from the start of 1970, and then
 * the script-visible Date object. The DateArithmetic tests call the C++ functions directly and
 * need no script state. The ScriptDateTest tests run against a global object filled with the
 * builtins and a clock that stands still, mostly reaching methods by property name as a script
 * would. A throwing call leaves its exception pending until ThrownMessage reads and resets it, so
 * each expected throw is followed by that call.
 */
#include <cmath>
#include <string>
#include <vector>

#include "script/JS_Date.h"
#include "script/JS_DateArith.h"
#include "script/JS_Global.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

constexpr double kDay = 86400000.0;
// 1 January 2000, which is 10957 days after the epoch: 10957 * 86400000.
constexpr double k2000 = 946684800000.0;

// Months count from 0 and days of the month from 1. The row for -1 needs division that rounds
// down: one millisecond before the epoch belongs to 31 December 1969, not to day 0. The last two
// rows are 100000000 days either side of the epoch.
TEST(DateArithmetic, YearsAroundTheEpochAndTheMillennium) {
    const struct {
        double t, year;
        int32_t month;
        double date;
    } cases[] = {
        {0, 1970, 0, 1},
        {-1, 1969, 11, 31},
        {k2000, 2000, 0, 1},
        {k2000 - 1, 1999, 11, 31},
        {k2000 + 59 * kDay, 2000, 1, 29},  // 29 February of a leap year divisible by 400
        {k2000 + 60 * kDay, 2000, 2, 1},
        {k2000 + 305 * kDay, 2000, 10, 1},  // November starts at day 304 (305 in a leap year)
        {k2000 + 304 * kDay, 2000, 9, 31},
        {-8.64e15, -271821, 3, 20},
        {8.64e15, 275760, 8, 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JS_Date_YearFromTime(c.t), c.year) << c.t;
        EXPECT_EQ(JS_Date_MonthFromTime(c.t), c.month) << c.t;
        EXPECT_EQ(JS_Date_DateFromTime(c.t), c.date) << c.t;
    }
    // 1900 is divisible by 100 but not by 400, so it has no leap day, unlike 2000.
    EXPECT_EQ(JS_Date_DaysInYear(1900), 365);
    EXPECT_EQ(JS_Date_DaysInYear(2000), 366);
    EXPECT_EQ(JS_Date_DayFromYear(1970), 0);
    // The fraction of the year is dropped, not turned into part of a year.
    EXPECT_EQ(JS_Date_TimeFromYear(2000.7), k2000);
}

TEST(DateArithmetic, TimeValuesThatAreNotFiniteHaveNoFields) {
    const double nan = std::nan("");
    for (double t : {nan, double(INFINITY), -double(INFINITY)}) {
        EXPECT_TRUE(std::isnan(JS_Date_YearFromTime(t)));
        // The month is an integer and cannot be NaN, so -1 marks a time value without one.
        EXPECT_EQ(JS_Date_MonthFromTime(t), -1);
        EXPECT_TRUE(std::isnan(JS_Date_DateFromTime(t)));
    }
}

// Months outside 0 to 11 move the year: month -13 of 2000 goes back two years, since -13 + 24 =
// 11, and lands in December 1998. Day 0 is the day before the first, which makes 1970, 0, 0 day
// -1.
TEST(DateArithmetic, MakeDayCarriesMonthsBothWays) {
    EXPECT_EQ(JS_Date_MakeDay(2000, 2, 1), 11017);               // 1 March 2000
    EXPECT_EQ(JS_Date_MakeDay(1999, 13, 1), JS_Date_MakeDay(2000, 1, 1));  // 1 February 2000
    EXPECT_EQ(JS_Date_MakeDay(2000, -1, 1), JS_Date_MakeDay(1999, 11, 1)); // 1 December 1999
    EXPECT_EQ(JS_Date_MakeDay(2000, -13, 1), JS_Date_MakeDay(1998, 11, 1));
    EXPECT_EQ(JS_Date_MakeDay(1970, 0, 0), -1);
    EXPECT_TRUE(std::isnan(JS_Date_MakeDay(2000, INFINITY, 1)));
    // Each field loses its fraction before it is multiplied, so 1.9 hours counts as one hour and
    // 4.5 milliseconds as 4.
    EXPECT_EQ(JS_Date_MakeTime(1.9, 2, 3, 4.5), 3600000 + 120000 + 3000 + 4);
    EXPECT_TRUE(std::isnan(JS_Date_MakeTime(0, std::nan(""), 0, 0)));
    EXPECT_TRUE(std::isnan(JS_Date_MakeDate(INFINITY, 0)));
    EXPECT_EQ(JS_Date_TimeClip(8.64e15), 8.64e15);
    // The sum is still below 2^53, so adding 1 gives a different double that really lies past the
    // limit.
    EXPECT_TRUE(std::isnan(JS_Date_TimeClip(8.64e15 + 1)));
    // Clipping rounds down, so -1.5 goes to -2 and not to -1.
    EXPECT_EQ(JS_Date_TimeClip(-1.5), -2);
}

// The zone is subtracted to reach UTC: midnight at +02:00 is two hours before k2000, and -01:30
// adds 90 minutes. Missing fields take their lowest value and a missing zone counts as UTC. Text
// without a full four-digit year gives 0, not NaN.
TEST(DateArithmetic, IsoTextWithZonesAndDefaults) {
    const struct {
        const char* text;
        double t;
    } cases[] = {
        {"2000-01-01T00:00:00.000+02:00", k2000 - 2 * 3600000.0},
        {"2000-01-01T00:00:00.000-01:30", k2000 + 90 * 60000.0},
        {"2000-01-01", k2000},
        {"2000", k2000},
        {"2000-01-01T12", k2000 + 12 * 3600000.0},
        {"2000-01-01T12:3x", k2000 + 12 * 3600000.0},  // a misfit ends the reading
        {"2000-03-01T00:00:00.250Z", k2000 + 60 * kDay + 250},
        {"", 0},
        {"abc", 0},
        {"200", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(JS_Date_ParseISOText(c.text), c.t) << c.text;
    EXPECT_EQ(JS_Date_ParseISOText(nullptr), 0);
}

// A constant clock lets the tests expect an exact value from now and from a Date built without
// arguments.
double FixedClock() { return 1234567.0; }

class ScriptDateTest : public ScriptTest {
protected:
    ScriptDateTest() {
        // The global object is set up before JS_InitBuiltinObjects, which takes no argument; Date
        // is then found on it as an own property.
        GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
        JS_InitBuiltinObjects();
        global = GlobalVariableObject;
        date = JS_ObjectOf(*JS_OwnNamed(global, "Date"));
        JS_Date_SetClock(FixedClock);
    }
    // Runs before the destructor of ScriptTest. It removes the fixed clock and clears the global
    // pointer, so neither carries over into another test.
    ~ScriptDateTest() override {
        JS_Date_SetClock(nullptr);
        JS_ResetState();
        GlobalVariableObject = nullptr;
    }
    ScriptValue Get(QxObjectBase* on, const char* name) {
        ScriptValue out = Undefined();
        JS_GetValue(on, out, name);
        return out;
    }
    // Calls a method of `on` with `self` as this; the result is owned by the caller.
    ScriptValue Call(QxObjectBase* on, const char* name, QxObjectBase* self, std::vector<ScriptValue> args) {
        ScriptValue f = Get(on, name);
        ScriptValue result = Undefined();
        JS_Call(self, result, JS_ObjectOf(f), int32_t(args.size()), args.data());
        // The arguments are released here after the call, so a caller can pass Str(...) inline and
        // must not free it again.
        for (auto& a : args) a.FreePayload();
        return result;
    }
    // Meant only for objects that have this property, as the lookup result is used without a
    // check.
    double PrimitiveOf(const ScriptValue& object) { return JS_OwnNamed(object.obj, "[[PrimitiveValue]]")->real; }
    // Gives a marker text when nothing is pending, so a missing throw shows up as a mismatch. The
    // message is copied before the state is reset, and the reset keeps a later check from seeing
    // this same exception.
    std::string ThrownMessage(QxObjectBase* expectedPrototype) {
        if (!JS_ExceptionPending()) return "<nothing thrown>";
        QxObjectBase* error = JS_ObjectOf(JS_ExceptionValue());
        EXPECT_EQ(JS_PrototypeOf(error), expectedPrototype);
        ScriptValue message = Get(error, "message");
        std::string text = Text(message);
        message.FreePayload();
        JS_ResetExceptionState();
        return text;
    }

    QxObjectBase* global = nullptr;
    QxObjectBase* date = nullptr;
};

TEST_F(ScriptDateTest, StaticsReadFieldsTextAndTheClock) {
    // Years given with two digits count from 1900, so 99 means 1999. With the year alone, the
    // remaining fields default to the first instant of January.
    EXPECT_EQ(Call(date, "UTC", date, {Real(99), Real(0)}).real, JS_Date_TimeFromYear(1999));
    EXPECT_EQ(Call(date, "UTC", date, {Real(2000)}).real, k2000);
    EXPECT_EQ(Call(date, "UTC", date, {Real(2000), Real(0), Real(1), Real(0), Real(0), Real(0), Real(5)}).real,
              k2000 + 5);
    EXPECT_TRUE(std::isnan(Call(date, "UTC", date, {Real(300000), Real(0)}).real));  // clipped
    EXPECT_EQ(Call(date, "parse", date, {Str("2000-01-01")}).real, k2000);
    EXPECT_EQ(Call(date, "parse", date, {Str("no digits")}).real, 0);
    EXPECT_EQ(Call(date, "now", date, {}).real, 1234567.0);
}

TEST_F(ScriptDateTest, ConstructionClipsOnlySeveralFields) {
    ScriptValue d = Undefined();
    // 9e15 lies beyond the 8.64e15 limit, so it would become NaN if a single argument were
    // clipped. Year 300000 in the two-argument case is past the limit too, and there NaN is
    // expected.
    ScriptValue one[1] = {Real(9e15)};
    JS_Date_Construct(d, nullptr, nullptr, 1, one);
    EXPECT_EQ(PrimitiveOf(d), 9e15);  // one argument is not clipped
    EXPECT_EQ(JS_PrototypeOf(d.obj), JS_Standard().datePrototype);
    EXPECT_TRUE(JS_HasClass(d.obj, "Date"));
    ScriptValue several[2] = {Real(300000), Real(0)};
    JS_Date_Construct(d, nullptr, nullptr, 2, several);
    EXPECT_TRUE(std::isnan(PrimitiveOf(d)));
    JS_Date_Construct(d, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(PrimitiveOf(d), 1234567.0);
    ScriptValue text[1] = {Str("2000-01-01T00:00:00.000+02:00")};
    JS_Date_Construct(d, nullptr, nullptr, 1, text);
    EXPECT_EQ(PrimitiveOf(d), k2000 - 7200000.0);
    text[0].FreePayload();
    d.FreePayload();
}

// 3723004 is 3600000 + 120000 + 3000 + 4, or 01:02:03.004. It differs in every field, so swapped
// fields or missing zero padding would be noticed.
TEST_F(ScriptDateTest, IsoStringsOfTimeValues) {
    const struct {
        double t;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {k2000 + 60 * kDay + 3723004, "2000-03-01T01:02:03.004Z"},
    };
    for (const auto& c : cases) {
        ScriptValue d = Undefined();
        JS_Date_CreateObject(d, c.t);
        ScriptValue text = Call(d.obj, "toISOString", d.obj, {});
        EXPECT_EQ(Text(text), c.text);
        text.FreePayload();
        d.FreePayload();
    }
}

TEST_F(ScriptDateTest, IsoStringRefusesPrototypeAndTimeValuesThatAreNotFinite) {
    QxObjectBase* rangeError = JS_Standard().errorPrototypes[JS_RANGE_ERROR];
    QxObjectBase* prototype = JS_Standard().datePrototype;
    // The prototype itself is refused with the same RangeError as a Date whose time value is NaN
    // or infinite.
    Call(prototype, "toISOString", prototype, {});
    EXPECT_EQ(ThrownMessage(rangeError), "NoMessage");
    for (double t : {std::nan(""), double(INFINITY)}) {
        ScriptValue d = Undefined();
        JS_Date_CreateObject(d, t);
        ScriptValue text = Call(d.obj, "toISOString", d.obj, {});
        EXPECT_EQ(ThrownMessage(rangeError), "NoMessage");
        text.FreePayload();
        d.FreePayload();
    }
}

// These names exist as callable methods, but each call throws a ReferenceError with a fixed
// message.
TEST_F(ScriptDateTest, OtherPrototypeMethodsAreUnimplemented) {
    QxObjectBase* prototype = JS_Standard().datePrototype;
    for (const char* name : {"getTime", "toString", "setFullYear", "toJSON", "getTimezoneOffset"}) {
        Call(prototype, name, prototype, {});
        EXPECT_EQ(ThrownMessage(JS_Standard().errorPrototypes[JS_REFERENCE_ERROR]), "unimplemented function")
            << name;
    }
    // Seven is the number of fields from year to milliseconds; Date and UTC both report it.
    EXPECT_EQ(Get(date, "length").real, 7);
    EXPECT_EQ(Get(JS_ObjectOf(Get(date, "UTC")), "length").real, 7);
}

// Date called as a function gives its date's text, which comes from the unimplemented toString.
TEST_F(ScriptDateTest, CalledAsAFunctionThrowsThroughToString) {
    // No argument, one and several all end in the same error, so the arguments do not change the
    // path through toString. JS_Call is used because JS_Date_Construct would build an object
    // instead.
    for (std::vector<ScriptValue> args : {std::vector<ScriptValue>{}, {Real(0)}, {Real(2000), Real(1)}}) {
        ScriptValue result = Undefined();
        JS_Call(global, result, date, int32_t(args.size()), args.data());
        EXPECT_EQ(ThrownMessage(JS_Standard().errorPrototypes[JS_REFERENCE_ERROR]), "unimplemented function")
            << args.size() << " arguments";
        result.FreePayload();
    }
}

}  // namespace
