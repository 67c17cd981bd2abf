/*
 * Implements the numeric built-ins: converts script arguments to doubles, computes or formats with
 * the C library, and adjusts results where the script's rules differ. NumberArg does the
 * conversions for the Math functions and for Number itself; when it returns false an exception is
 * under way and the caller returns without writing a result. Number's methods read the hidden
 * [[PrimitiveValue]] of `this`, and three of them share Format, which hands a checked digit count
 * to a text function. The install functions attach the routines, and JS_InstallNumber also stores
 * the prototype that JS_Number_Construct gives to new objects.
 */
#include "script/JS_MathNumber.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/Object_Base.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Global.h"
#include "script/JS_NumberText.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

namespace {

// No flag is set, so a property put with this is not enumerable, writable or configurable.
constexpr uint32_t kHidden = 0;
constexpr uint32_t kMethod = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;
// Holds a sign and the up to 1024 binary digits a double can have before the point, and leaves the
// rest for the point and fraction digits.
constexpr size_t kRadixRoom = 1280;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

void PutFunction(QxObjectBase* on, const char* name, BuiltinRoutine routine, int32_t length, uint32_t flags) {
    JS_PutValue(on, name, JS_ObjectValue(JS_MakeBuiltinFunction(routine, length, false)), flags);
}

// ToNumber of a value; false with an exception propagating (a failed conversion throws a
// TypeError with `failure` first).
bool NumberArg(const ScriptValue& value, double& out, const char* failure) {
    ScopedValue number(ScriptValue::FromReal(kNaN));
    const int32_t rc = JS_ToNumber(*number, value);
    if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError(failure);
    if (rc != JS_CONVERT_OK) return false;
    out = JS_NumberOf(*number);
    return true;
}

void SetText(ScriptValue& result, const char* text) { result.SetString(text); }

// ToString of a number into the result.
void SetNumberText(ScriptValue& result, double value) {
    ScopedValue text;
    if (JS_ToString(*text, ScriptValue::FromReal(value)) != JS_CONVERT_OK) return;
    // A null text becomes an empty string, so SetString gets a valid pointer either way.
    SetText(result, text->GetText() ? text->GetText() : "");
}

// ---- Math ----

double Abs(double x) { return std::fabs(x); }
// The wrappers here are plain functions from double to double, which Unary can take as a template
// argument; the std names are overloaded.
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

// Turns a function of one double into a routine of the shape the built-ins share, one instance per
// F. A missing argument gives NaN without calling F, and domain errors come out as the C library
// gives them, so sqrt of -1 is NaN.
template <double (*F)(double)>
void Unary(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return JS_SetReal(result, kNaN);
    double x = 0;
    if (NumberArg(args[0], x, "NoMessage")) JS_SetReal(result, F(x));
}

void Extreme(ScriptValue& result, int32_t argc, ScriptValue* args, bool greatest) {
    // The start value loses to every other number, and it is the result when there are no
    // arguments: -Infinity for the greatest, Infinity for the least.
    double best = greatest ? -kInfinity : kInfinity;
    for (int32_t k = 0; k < argc; ++k) {
        double x = 0;
        if (!NumberArg(args[k], x, "NoMessage")) return;
        // Once NaN is found it stays the result, but the loop goes on, because the later arguments
        // must still be converted and may throw.
        if (std::isnan(best)) continue;
        if (std::isnan(x) || (greatest ? x > best : x < best)) best = x;
    }
    JS_SetReal(result, best);
}

// The cases where the C library's pow differs from the script's: a NaN exponent, and a base of
// magnitude 1 with an infinite exponent, give NaN.
double ScriptPow(double x, double y) {
    if (std::isnan(y)) return kNaN;
    if (y == 0) return 1;
    // The C library gives 1 for pow(-1, infinity); here it is NaN.
    if (std::fabs(x) == 1 && std::isinf(y)) return kNaN;
    return std::pow(x, y);
}

// ---- Number ----

// The number a Number method works on, or a TypeError with `message` when this is not a Number.
bool ThisNumber(CInstance* self, double& value, const char* message) {
    QxObjectBase* object = JS_Self(self);
    // A null object, a wrong class and a missing value all end in the same TypeError.
    // Number.prototype itself passes, since JS_InstallNumber gives it the class and the value 0.
    const ScriptValue* stored = object && JS_HasClass(object, "Number") ? JS_OwnNamed(object, "[[PrimitiveValue]]")
                                                                        : nullptr;
    if (!stored) {
        JS_ThrowTypeError(message);
        return false;
    }
    value = JS_NumberOf(*stored);
    return true;
}

// The primitive value of the formatting methods, which do not check the class: an object without
// one has nothing to format.
bool FormattedValue(CInstance* self, double& value) {
    QxObjectBase* object = JS_Self(self);
    const ScriptValue* stored = object ? JS_OwnNamed(object, "[[PrimitiveValue]]") : nullptr;
    if (!stored) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    value = JS_NumberOf(*stored);
    return true;
}

// An explicit undefined counts as not given, so the caller's default applies.
bool Given(int32_t argc, ScriptValue* args) { return argc > 0 && args[0].Kind() != VALUE_UNDEFINED; }

// "NaN", "Infinity" and "-Infinity" for the values a C format would write in its own way.
const char* SpecialText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return nullptr;
}

void NumberToString(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    double p = 0;
    if (!ThisNumber(self, p, "Cannot use Number.prototype.toString on an object which is not of type Number."))
        return;
    const double radix = (argc == 1 && args[0].Kind() != VALUE_UNDEFINED) ? JS_ToInteger(args[0]) : 10;
    // Radix 10 uses the common number text, which needs no digit loop; the other radices go
    // through JS_NumberRadixText below.
    if (radix == 10) return SetNumberText(result, p);
    // This check also protects the later cast to int32_t and the digit tables, which hold 36
    // characters.
    if (radix < 2 || radix > 36)
        return JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
    // JS_RadixIntegerText writes nothing for values that are not finite, so without this step
    // Infinity would come out as an empty text. It stands after the range check, so a bad radix
    // throws even for NaN.
    if (const char* special = SpecialText(p)) return SetText(result, special);
    char text[kRadixRoom];
    JS_NumberRadixText(p, int32_t(radix), text, sizeof text);
    SetText(result, text);
}

// No locale is consulted: the text is the same as toString gives in radix 10.
void NumberToLocaleString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    double p = 0;
    if (ThisNumber(self, p, "NoMessage")) SetNumberText(result, p);
}

void NumberValueOf(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    double p = 0;
    if (ThisNumber(self, p, "NoMessage")) JS_SetReal(result, p);
}

using Formatter = bool (*)(double, int32_t, char*, size_t);

// The shared course of the three formatting methods: the digits argument, its range, the value.
void Format(ScriptValue& result, CInstance* self, double digits, double lowest, Formatter format,
            const char* rangeMessage) {
    // The condition is written in the negative so that NaN digits fail as well. `digits` stays a
    // double until it has passed, because casting a huge value to int32_t would be undefined. The
    // check comes before the value is read, so a bad digit count gives a RangeError even when
    // `this` has no value to format.
    if (!(digits >= lowest && digits <= 20)) return JS_ThrowRangeError(rangeMessage);
    double p = 0;
    if (!FormattedValue(self, p)) return;
    // The longest fixed text has a sign, 21 integer digits, a point and 20 fraction digits, well
    // within this size.
    char text[512];
    // The returned bool can be ignored: the formatters refuse the same digit counts that the check
    // above has already turned away.
    format(p, int32_t(digits), text, sizeof text);
    SetText(result, text);
}

void NumberToFixed(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Format(result, self, argc > 0 ? JS_ToInteger(args[0]) : 0, 0, JS_FixedText,
           "Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
}

// With no digit count five fraction digits are printed: 1234 gives 1.23400e+003.
void NumberToExponential(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    Format(result, self, Given(argc, args) ? JS_ToInteger(args[0]) : 5, 0, JS_ExponentialText,
           "Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
}

void NumberToPrecision(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    // Without a precision the text is the one toString gives, but the class of `this` is not
    // checked.
    if (!Given(argc, args)) {
        double p = 0;
        if (FormattedValue(self, p)) SetNumberText(result, p);
        return;
    }
    Format(result, self, JS_ToInteger(args[0]), 1, JS_PrecisionText,
           "Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
}

// Widens the exponent of a "%e" or "%g" text to at least three digits, the form the runner's
// platform printed and its own formatter keeps (Format_Number.h).
void WidenExponent(char* text, size_t room) {
    char* e = std::strchr(text, 'e');
    // A "%g" text may have no exponent, and then it stays as it is. Testing e[1] keeps e + 2 from
    // pointing past the terminator.
    if (!e || !e[1]) return;
    char* digits = e + 2;
    const size_t length = std::strlen(digits);
    // Three digits and the terminator must fit, counted from where the exponent digits start;
    // otherwise the text is left unchanged.
    if (length >= 3 || size_t(digits - text) + 4 >= room) return;
    // The move includes the terminator and overlaps its source, hence memmove. In 1.5e+07 the two
    // digits shift right by one and a zero fills the gap, giving 1.5e+007.
    std::memmove(digits + (3 - length), digits, length + 1);
    std::memset(digits, '0', 3 - length);
}

}  // namespace

void JS_Math_Round(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return JS_SetReal(result, kNaN);
    double x = 0;
    if (!NumberArg(args[0], x, "NoMessage")) return;
    // The processor's conversion: nearest with ties to even, out of range the "integer indefinite".
    const double r = std::nearbyint(x);
    // The range is tested before the cast, which is undefined for values an int32_t cannot hold.
    // NaN fails the comparisons and so gives -2147483648 too, as does 3e9. In the default rounding
    // mode 2.5 gives 2 and 3.5 gives 4.
    const bool fits = r >= -2147483648.0 && r <= 2147483647.0;
    JS_SetReal(result, fits ? double(int32_t(r)) : -2147483648.0);
}

void JS_Math_Max(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Extreme(result, argc, args, true);
}

void JS_Math_Min(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Extreme(result, argc, args, false);
}

void JS_Math_Pow(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2) return JS_SetReal(result, kNaN);
    double x = 0, y = 0;
    // The exponent is converted before the base, so if both would fail, the exponent's exception
    // is the one thrown and the base is not converted.
    if (!NumberArg(args[1], y, "NoMessage") || !NumberArg(args[0], x, "NoMessage")) return;
    JS_SetReal(result, ScriptPow(x, y));
}

void JS_Math_Atan2(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2) return JS_SetReal(result, kNaN);
    double y = 0, x = 0;
    // The first argument is y and the second x, the order std::atan2 takes them in.
    if (!NumberArg(args[0], y, "NoMessage") || !NumberArg(args[1], x, "NoMessage")) return;
    JS_SetReal(result, std::atan2(y, x));
}

void JS_Boolean_ToString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    if (!object || !JS_HasClass(object, "Boolean"))
        return JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
    const ScriptValue* stored = JS_OwnNamed(object, "[[PrimitiveValue]]");
    // An object of class Boolean may lack the value slot; it then gives a fixed text instead of an
    // exception.
    SetText(result, !stored ? "unknown-bool" : JS_NumberOf(*stored) != 0 ? "true" : "false");
}

void JS_Boolean_ValueOf(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    if (!object || !JS_HasClass(object, "Boolean"))
        return JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
    const ScriptValue* stored = JS_OwnNamed(object, "[[PrimitiveValue]]");
    // Without a stored value the result is left as the caller passed it.
    if (stored) JS_SetBool(result, JS_NumberOf(*stored) != 0);
}

void JS_Number_Call(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // No argument gives 0, unlike the Math functions, which give NaN.
    if (argc < 1) return JS_SetReal(result, 0);
    double x = 0;
    if (NumberArg(args[0], x, "Could not convert to a number")) JS_SetReal(result, x);
}

void JS_Number_Construct(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double x = 0;
    // The argument is converted before the object is made, so a failed conversion leaves no
    // half-built object behind.
    if (argc > 0 && !NumberArg(args[0], x, "Could not convert to a number")) return;
    QxObjectBase* object = JS_NewObject();
    JS_SetPrototype(object, JS_Standard().numberPrototype);
    // ThisNumber looks for exactly this class name and the value slot below; an object without
    // both is refused by toString and valueOf.
    object->AddStringProperty("[[Class]]", "Number", kHidden);
    object->AddRealProperty("[[PrimitiveValue]]", x, kHidden);
    result.FreePayload();
    result = JS_ObjectValue(object);
}

// The sign is written first and the two parts of the magnitude follow: -10.5 in radix 2 gives "-",
// then 1010, then a point and 1. Negative zero gets no sign, because it does not compare below 0.
void JS_NumberRadixText(double value, int32_t radix, char* buffer, size_t room) {
    size_t n = 0;
    if (value < 0 && room > 1) buffer[n++] = '-';
    double integral = 0;
    const double fraction = std::modf(std::fabs(value), &integral);
    n += size_t(JS_RadixIntegerText(integral, radix, buffer + n, room - n));
    buffer[n] = 0;
    // A fraction needs room for the point, one digit and the terminator; with less, the text ends
    // after the integer part.
    if (fraction == 0 || n + 2 >= room) return;
    buffer[n++] = '.';
    JS_RadixFractionText(fraction, radix, buffer + n, room - n);
}

bool JS_FixedText(double value, int32_t digits, char* buffer, size_t room) {
    if (digits < 0 || digits > 20) return false;
    // From 1e21 on the number prints as it does anywhere else (infinities included).
    if (std::isnan(value) || std::fabs(value) >= 1e21) {
        if (const char* special = SpecialText(value)) return std::snprintf(buffer, room, "%s", special), true;
        // JS_NumberToText is not told the room, so for such large values the buffer must hold at
        // least JS_NUMBER_TEXT_SIZE bytes, whatever `room` says.
        JS_NumberToText(buffer, value);
        return true;
    }
    std::snprintf(buffer, room, "%.*f", digits, value);
    return true;
}

bool JS_ExponentialText(double value, int32_t digits, char* buffer, size_t room) {
    if (digits < 0 || digits > 20) return false;
    // NaN and the infinities have no digits to lay out, so they return before the format and the
    // widening of the exponent. For other values 1.5 with two digits becomes 1.50e+000.
    if (const char* special = SpecialText(value)) return std::snprintf(buffer, room, "%s", special), true;
    std::snprintf(buffer, room, "%.*e", digits, value);
    WidenExponent(buffer, room);
    return true;
}

bool JS_PrecisionText(double value, int32_t precision, char* buffer, size_t room) {
    if (precision < 1 || precision > 20) return false;
    if (const char* special = SpecialText(value)) return std::snprintf(buffer, room, "%s", special), true;
    std::snprintf(buffer, room, "%.*g", precision, value);
    WidenExponent(buffer, room);
    const int32_t length = int32_t(std::strlen(buffer));
    // "%g" drops trailing zeros, so a short text without a point is printed again with fraction
    // digits to make up the count: 5 at precision 3 is first "5", of length 1, and then "%.2f"
    // gives 5.00.
    if (precision > length && !std::strchr(buffer, '.'))
        std::snprintf(buffer, room, "%.*f", precision - length, value);
    return true;
}

void JS_InstallMath(QxObjectBase* math) {
    const struct {
        const char* name;
        double value;
    } constants[] = {
        {"E", M_E},         {"LN10", M_LN10},   {"LN2", M_LN2},         {"LOG2E", M_LOG2E},
        {"LOG10E", M_LOG10E}, {"PI", M_PI},     {"SQRT1_2", M_SQRT1_2}, {"SQRT2", M_SQRT2},
    };
    for (const auto& c : constants) JS_PutValue(math, c.name, ScriptValue::FromReal(c.value), kHidden);
    // The functions of one argument come from Unary, while those that take two or more, or round
    // in their own way, have routines of their own.
    const struct {
        const char* name;
        BuiltinRoutine routine;
    } functions[] = {
        {"abs", Unary<Abs>},   {"acos", Unary<Acos>}, {"asin", Unary<Asin>},   {"atan", Unary<Atan>},
        {"atan2", JS_Math_Atan2}, {"ceil", Unary<Ceil>}, {"cos", Unary<Cos>},   {"exp", Unary<Exp>},
        {"floor", Unary<Floor>}, {"log", Unary<Log>}, {"max", JS_Math_Max},    {"min", JS_Math_Min},
        {"pow", JS_Math_Pow},  {"round", JS_Math_Round}, {"sin", Unary<Sin>}, {"sqrt", Unary<Sqrt>},
        {"tan", Unary<Tan>},
    };
    // The functions on Math report length 0 whatever number of arguments they use.
    for (const auto& f : functions) PutFunction(math, f.name, f.routine, 0, kHidden);
}

void JS_InstallBooleanMethods(QxObjectBase* prototype) {
    PutFunction(prototype, "toString", JS_Boolean_ToString, 0, kHidden);
    PutFunction(prototype, "valueOf", JS_Boolean_ValueOf, 0, kHidden);
}

// JS_Standard().objectPrototype must be set before this runs, since the constructor is made to
// inherit from it.
void JS_InstallNumber(QxObjectBase* global) {
    JS_StandardObjects& standard = JS_Standard();
    QxObjectBase* prototype = JS_NewObject();
    prototype->AddStringProperty("[[Class]]", "Number", kHidden);
    prototype->AddRealProperty("[[PrimitiveValue]]", 0, kHidden);
    // JS_Number_Construct reads this entry at each construction, so it has to be stored before a
    // script can make a Number object.
    standard.numberPrototype = prototype;
    standard.numberConstructor = JS_Number_Construct;
    const struct {
        const char* name;
        BuiltinRoutine routine;
        int32_t length;
    } methods[] = {
        {"toString", NumberToString, 0},   {"toLocaleString", NumberToLocaleString, 0},
        {"valueOf", NumberValueOf, 0},     {"toFixed", NumberToFixed, 1},
        {"toExponential", NumberToExponential, 1}, {"toPrecision", NumberToPrecision, 1},
    };
    for (const auto& m : methods) PutFunction(prototype, m.name, m.routine, m.length, kMethod);
    // Called plainly, Number converts and returns a primitive; with `new`, the second routine
    // builds an object.
    QxObjectBase* constructor = JS_MakeConstructor(JS_Number_Call, JS_Number_Construct, 0, prototype);
    // Number inherits from Object.prototype, not Function.prototype: it has no call or apply.
    JS_SetPrototype(constructor, standard.objectPrototype);
    // MIN_VALUE is the smallest positive subnormal, about 5e-324, not numeric_limits::min(), which
    // is the smallest normal number.
    const struct {
        const char* name;
        double value;
    } statics[] = {
        {"MAX_VALUE", std::numeric_limits<double>::max()},
        {"MIN_VALUE", std::numeric_limits<double>::denorm_min()},
        {"NaN", kNaN},
        {"NEGATIVE_INFINITY", -kInfinity},
        {"POSITIVE_INFINITY", kInfinity},
    };
    for (const auto& s : statics) JS_PutValue(constructor, s.name, ScriptValue::FromReal(s.value), kHidden);
    // Number becomes reachable from scripts only here, once its prototype and constants are
    // complete.
    JS_PutValue(global, "Number", JS_ObjectValue(constructor), kHidden);
}
