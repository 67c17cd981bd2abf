/*
 * Creates Date objects and provides their construction, ISO output and the functions now, UTC and
 * parse. A date is an object whose hidden [[PrimitiveValue]] holds milliseconds since the start of
 * 1970 in UTC; construction works that number out and JS_Date_ToISOString reads it back. Current
 * time comes from one replaceable clock shared by now and by construction without arguments.
 * JS_Date_Install has to run before dates are created, because it stores the prototype they are
 * linked to.
 */
#include "script/JS_Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "core/Code_Args.h"
#include "core/Object_Base.h"
#include "script/JS_Convert.h"
#include "script/JS_DateArith.h"
#include "script/JS_Exception.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

namespace {

constexpr uint32_t kHidden = 0;
// Methods can be replaced or removed by scripts but, without the enumerable flag, do not show up
// in for-in loops.
constexpr uint32_t kMethod = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

double SystemClock() { return double(std::time(nullptr)) * 1000.0; }

JS_Date_Clock g_clock = SystemClock;

// The fields of Date.UTC and of construction from several values, with the two-digit-year rule.
double TimeFromFields(int32_t argc, ScriptValue* args) {
    // Fields that are not given keep these defaults. The day starts at 1 because days of the month
    // count from 1, while months count from 0. Arguments past the seventh are ignored.
    double field[7] = {0, 0, 1, 0, 0, 0, 0};
    for (int32_t k = 0; k < argc && k < 7; ++k) field[k] = Arg_GetReal(args, k);
    // Year 99 becomes 1999 and 0 becomes 1900, while 100 and -1 stay as they are.
    if (!std::isnan(field[0]) && field[0] >= 0 && field[0] <= 99) field[0] += 1900;
    return JS_Date_MakeDate(JS_Date_MakeDay(field[0], field[1], field[2]),
                         JS_Date_MakeTime(field[3], field[4], field[5], field[6]));
}

// No argument means now, a single string is parsed as ISO text, any other single value is read as
// a time in milliseconds, and two or more are date fields.
double ConstructedTime(int32_t argc, ScriptValue* args) {
    if (argc == 0) return g_clock();
    if (argc == 1) {
        if (args[0].Kind() == VALUE_STRING) return JS_Date_ParseISOText(Arg_GetString(args, 0));
        return Arg_GetReal(args, 0);
    }
    const double t = TimeFromFields(argc, args);
    // Reading the fields can leave a script exception pending; the time is then 0, a placeholder
    // and not a result.
    return JS_ExceptionPending() ? 0 : JS_Date_TimeClip(t);
}

int32_t Field(double value) { return JS_Int32Of(value); }

const char* const kUnimplementedMethods[] = {
    "toString",           "toDateString",       "toTimeString",  "toLocaleString", "toLocaleDateString",
    "toLocaleTimeString", "valueOf",            "getTime",       "getFullYear",    "getUTCFullYear",
    "getMonth",           "getUTCMonth",        "getDate",       "getUTCDate",     "getDay",
    "getUTCDay",          "getHours",           "getUTCHours",   "getMinutes",     "getUTCMinutes",
    "getSeconds",         "getUTCSeconds",      "getMilliseconds", "getUTCMilliseconds", "getTimezoneOffset",
    "setTime",            "setMilliseconds",    "setUTCMilliseconds", "setSeconds", "setUTCSeconds",
    "setMinutes",         "setUTCMinutes",      "setHours",      "setUTCHours",    "setDate",
    "setUTCDate",         "setMonth",           "setUTCMonth",   "setFullYear",    "setUTCFullYear",
    "toUTCString",        "toJSON",
};

void PutFunction(QxObjectBase* on, const char* name, BuiltinRoutine routine, int32_t length, uint32_t flags) {
    JS_PutValue(on, name, JS_ObjectValue(JS_MakeBuiltinFunction(routine, length, false)), flags);
}

}  // namespace

// Passing null brings back the system clock, so g_clock can be called without a check.
void JS_Date_SetClock(JS_Date_Clock clock) { g_clock = clock ? clock : SystemClock; }

void JS_Date_Now(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { JS_SetReal(result, g_clock()); }

void JS_Date_UTC(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_SetReal(result, JS_Date_TimeClip(TimeFromFields(argc, args)));
}

void JS_Date_ParseISO(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_SetReal(result, JS_Date_ParseISOText(argc > 0 ? Arg_GetString(args, 0) : nullptr));
}

void JS_Date_CreateObject(ScriptValue& result, double time) {
    QxObjectBase* object = JS_NewObject();
    JS_SetPrototype(object, JS_Standard().datePrototype);
    object->AddStringProperty("[[Class]]", "Date", kHidden);
    object->AddRealProperty("[[Extensible]]", 1, kHidden);
    object->AddRealProperty("[[PrimitiveValue]]", time, kHidden);
    result.FreePayload();
    result = JS_ObjectValue(object);
}

void JS_Date_Construct(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_Date_CreateObject(result, ConstructedTime(argc, args));
}

void JS_Date_Call(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ScopedValue date;
    JS_Date_CreateObject(*date, ConstructedTime(argc, args));
    ScopedValue text;
    // A failed conversion returns with result unchanged.
    if (JS_ToString(*text, *date) != JS_CONVERT_OK) return;
    // The string moves to result. The local is then set to undefined, so the two do not both own
    // the text when the local goes out of scope.
    result.FreePayload();
    result = *text;
    *text = ScriptValue::OfKind(VALUE_UNDEFINED);
}

void JS_Date_ToISOString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    // Looks at the object itself, not its chain. Date.prototype gets no such entry from
    // JS_Date_Install, so calling the method on it throws the RangeError.
    const ScriptValue* stored = object ? JS_OwnNamed(object, "[[PrimitiveValue]]") : nullptr;
    if (!stored) return JS_ThrowRangeError("NoMessage");
    const double t = JS_NumberOf(*stored);
    // Fields of a time value that is not finite are no numbers to print.
    if (!std::isfinite(t)) return JS_ThrowRangeError("NoMessage");
    char text[1024];
    // Each clock field is the whole count of its unit reduced by the next larger one. For 3723004
    // that is 1 hour, 62 minutes to 2, 3723 seconds to 3 and 4 milliseconds:
    // 1970-01-01T01:02:03.004Z. Months count from 0, hence the + 1.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", Field(JS_Date_YearFromTime(t)),
                  JS_Date_MonthFromTime(t) + 1, Field(JS_Date_DateFromTime(t)),
                  Field(JS_Date_Modulo(std::floor(t / 3600000.0), 24)), Field(JS_Date_Modulo(std::floor(t / 60000.0), 60)),
                  Field(JS_Date_Modulo(std::floor(t / 1000.0), 60)), Field(JS_Date_Modulo(t, 1000)));
    result.SetString(text);
}

void JS_Date_Install(QxObjectBase* global) {
    QxObjectBase* prototype = JS_NewObject();
    prototype->AddStringProperty("[[Class]]", "Date", kHidden);
    // Shared with JS_Date_CreateObject, which links each new date to it, so methods put on the
    // prototype below are reached by all of them.
    JS_Standard().datePrototype = prototype;
    for (const char* name : kUnimplementedMethods) PutFunction(prototype, name, JS_Unimplemented, 0, kMethod);
    PutFunction(prototype, "toISOString", JS_Date_ToISOString, 0, kMethod);
    QxObjectBase* constructor = JS_MakeConstructor(JS_Date_Call, JS_Date_Construct, 7, prototype);
    PutFunction(constructor, "now", JS_Date_Now, 0, kHidden);
    PutFunction(constructor, "UTC", JS_Date_UTC, 7, kHidden);
    PutFunction(constructor, "parse", JS_Date_ParseISO, 0, kHidden);
    JS_PutValue(global, "Date", JS_ObjectValue(constructor), kHidden);
}
