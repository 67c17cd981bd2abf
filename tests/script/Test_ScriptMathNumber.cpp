/*
 * Checks the script engine's Math object, the text that Number methods produce, and the class
 * checks that Number and Boolean methods make on their this value. The fixture builds a global
 * object with the built-ins on it before a test and clears that shared state afterwards. Call
 * fetches a function by name, runs it and releases the arguments, while NumberText turns the
 * outcome into one string, be it a result or a thrown error. Cases are mostly tables of input and
 * expected output, and several rows pin results that differ from standard JavaScript, such as
 * round(2.5) giving 2.
 */
#include <cmath>
#include <string>
#include <vector>

#include "core/Format_Number.h"
#include "script/JS_Convert.h"
#include "script/JS_Global.h"
#include "script/JS_MathNumber.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

const double kInf = INFINITY;

class ScriptMathNumberTest : public ScriptTest {
protected:
    // The global object must be in place before JS_InitBuiltinObjects runs, because Math and
    // Number are looked up on it straight afterwards.
    ScriptMathNumberTest() {
        GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
        JS_InitBuiltinObjects();
        global = GlobalVariableObject;
        math = Object(global, "Math");
        number = Object(global, "Number");
    }
    // The script state and the global pointer outlive a test, so both are put back here for the
    // next fixture.
    ~ScriptMathNumberTest() override {
        JS_ResetState();
        GlobalVariableObject = nullptr;
    }
    ScriptValue Get(QxObjectBase* on, const char* name) {
        ScriptValue out = Undefined();
        JS_GetValue(on, out, name);
        return out;
    }
    // JS_OwnNamed answers null for an absent name and its result is dereferenced at once, so the
    // name must exist as an own property of the object.
    QxObjectBase* Object(QxObjectBase* on, const char* name) { return JS_ObjectOf(*JS_OwnNamed(on, name)); }
    // The object searched and the this value are separate parameters, which lets a test run a
    // method on an object of another class. The payloads of args are released here, so callers
    // hand them over; the returned value is theirs to release.
    ScriptValue Call(QxObjectBase* on, const char* name, QxObjectBase* self, std::vector<ScriptValue> args) {
        ScriptValue f = Get(on, name);
        ScriptValue result = Undefined();
        JS_Call(self, result, JS_ObjectOf(f), int32_t(args.size()), args.data());
        for (auto& a : args) a.FreePayload();
        return result;
    }
    // Reads the real field without looking at the kind, so it suits functions that return a
    // number.
    double MathOf(const char* name, std::vector<ScriptValue> args) { return Call(math, name, math, args).real; }
    ScriptValue NumberObject(double value) {
        ScriptValue out = Undefined();
        ScriptValue arg = Real(value);
        JS_Number_Construct(out, nullptr, nullptr, 1, &arg);
        return out;
    }
    // A Number method's text; a thrown error's message prefixed with "!".
    std::string NumberText(double value, const char* method, std::vector<ScriptValue> args) {
        // Thrown is asked first, since a pending error leaves no useful result to print; an empty
        // answer from it means nothing was thrown.
        ScriptValue object = NumberObject(value);
        ScriptValue result = Call(object.obj, method, object.obj, args);
        std::string text = Thrown();
        if (text.empty()) text = Text(result);
        result.FreePayload();
        object.FreePayload();
        return text;
    }
    // Gives an empty string when no exception is pending, otherwise a text such as "!TypeError:
    // NoMessage". The pending state is reset last, after both parts have been read from the error
    // object, so that the next call in the same test starts without it.
    std::string Thrown() {
        if (!JS_ExceptionPending()) return "";
        QxObjectBase* error = JS_ObjectOf(JS_ExceptionValue());
        ScriptValue message = Get(error, "message");
        ScriptValue name = Get(error, "name");
        std::string text = "!" + Text(name) + ": " + Text(message);
        message.FreePayload();
        name.FreePayload();
        JS_ResetExceptionState();
        return text;
    }

    QxObjectBase* global = nullptr;
    QxObjectBase* math = nullptr;
    QxObjectBase* number = nullptr;
};

// Flags of 0 mean that a property is not writable, enumerable or configurable. They are read from
// the stored value itself, so the null check has to come first and end the test.
TEST_F(ScriptMathNumberTest, MathPropertiesAreHiddenAndReadOnly) {
    for (const char* name : {"PI", "E", "SQRT2", "abs", "max", "round", "random", "atan2"}) {
        const ScriptValue* stored = JS_OwnNamed(math, name);
        ASSERT_NE(stored, nullptr) << name;
        EXPECT_EQ(stored->flags, 0u) << name;
    }
    EXPECT_EQ(Get(math, "PI").real, M_PI);
    EXPECT_EQ(Get(Object(math, "pow"), "length").real, 0);
    EXPECT_TRUE(JS_HasClass(math, "Math"));
}

// With no arguments max and min give the identity of their comparison, and one NaN decides the
// result. pow(1, Infinity) and pow(1, NaN) are NaN here, where the C library's pow gives 1. round
// sends halves to the even neighbour, so 1.5 and 2.5 both give 2, and it answers with the lowest
// 32-bit integer for NaN and for 3e9, which does not fit in 32 bits.
TEST_F(ScriptMathNumberTest, MathFunctionCases) {
    const struct {
        const char* name;
        std::vector<ScriptValue> args;
        double result;
    } cases[] = {
        {"max", {}, -kInf},
        {"min", {}, kInf},
        {"max", {Real(1), Real(NAN), Real(3)}, NAN},
        {"min", {Real(NAN), Real(-5)}, NAN},
        {"max", {Real(1), Str("7"), Real(3)}, 7},
        {"max", {Real(-0.0), Real(0.0)}, -0.0},  // equal values keep the first
        {"pow", {Real(NAN), Real(0)}, 1},
        {"pow", {Real(-8), Real(1.0 / 3)}, NAN},
        {"pow", {Real(1), Real(kInf)}, NAN},
        {"pow", {Real(1), Real(NAN)}, NAN},
        {"pow", {Real(-2), Real(3)}, -8},
        {"pow", {Real(2)}, NAN},
        {"sqrt", {}, NAN},
        {"abs", {Str("-4")}, 4},
        {"atan2", {Real(1), Real(0)}, M_PI / 2},
        {"round", {Real(0.5)}, 0},
        {"round", {Real(1.5)}, 2},
        {"round", {Real(2.5)}, 2},
        {"round", {Real(3.5)}, 4},
        {"round", {Real(-2.5)}, -2},
        {"round", {Real(NAN)}, -2147483648.0},
        {"round", {Real(3e9)}, -2147483648.0},
    };
    // Plain equality is not enough: NaN is unequal to itself, and -0.0 equals 0.0, so the max row
    // expecting -0.0 would also accept 0.0.
    for (const auto& c : cases) {
        const double got = MathOf(c.name, c.args);
        // NaN matches NaN, and a zero its sign.
        const bool same =
            std::isnan(c.result) ? std::isnan(got) : got == c.result && std::signbit(got) == std::signbit(c.result);
        EXPECT_TRUE(same) << c.name << " gave " << got << ", not " << c.result;
    }
}

// Sign and fraction are written in the radix too: -255.5 in radix 2 is a minus, eight ones for
// 255, then .1 for the half. NaN and the infinities keep their names whatever the radix.
TEST_F(ScriptMathNumberTest, RadixTexts) {
    const struct {
        double value;
        double radix;
        const char* text;
    } cases[] = {
        {255, 16, "ff"},      {-255.5, 2, "-11111111.1"}, {0.5, 2, "0.1"}, {-0.5, 2, "-0.1"},
        {255, 10, "255"},     {NAN, 2, "NaN"},            {-kInf, 16, "-Infinity"}, {0, 36, "0"},
        {35, 36, "z"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.value, "toString", {Real(c.radix)}), c.text) << c.text;
    const std::string radixError = "!RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.";
    // 1 and 37 lie just outside the accepted range of 2 to 36.
    EXPECT_EQ(NumberText(255, "toString", {Real(1)}), radixError);
    EXPECT_EQ(NumberText(255, "toString", {Real(37)}), radixError);
    EXPECT_EQ(NumberText(255, "toString", {Real(16), Real(2)}), "255");  // two arguments: decimal
    // A fraction that never ends in radix 3 stops where the text's room does.
    EXPECT_LE(NumberText(0.25, "toString", {Real(3)}).size(), 1280u);
}

// The toPrecision rows fit one rule: format with that many significant digits, and if the text is
// shorter than the precision, use the fixed form with the difference as decimals. 123 has three
// characters, so precision 5 leaves 5 - 3 = 2 decimals and "123.00"; "1e+021" has six, so
// precision 7 leaves one. 1.5 at precision 4 gets 4 - 3 = 1 decimal and stays "1.5". toFixed gives
// up the fixed form at 1e21 and prints a two-digit exponent.
TEST_F(ScriptMathNumberTest, FormattingMethods) {
    const struct {
        double value;
        const char* method;
        std::vector<double> args;
        const char* text;
    } cases[] = {
        {1.005, "toFixed", {2}, "1.00"},  // the C library's rounding of the stored double
        {1.5, "toFixed", {0}, "2"},
        {3.14159, "toFixed", {}, "3"},
        {1e21, "toFixed", {2}, "1e+21"},
        {-1e22, "toFixed", {2}, "-1e+22"},
        {NAN, "toFixed", {2}, "NaN"},
        {kInf, "toFixed", {2}, "Infinity"},
        {123456, "toExponential", {}, "1.23456e+005"},
        {1.5, "toExponential", {1}, "1.5e+000"},
        {-kInf, "toExponential", {1}, "-Infinity"},
        {123, "toPrecision", {5}, "123.00"},
        {1.5, "toPrecision", {4}, "1.5"},
        {1.5, "toPrecision", {1}, "2"},
        {1.5, "toPrecision", {}, "1.5"},
        {kInf, "toPrecision", {3}, "Infinity"},
        // Exponents come with three digits, as toExponential's and the interpreter's do; the
        // widened text's length is what decides on the fixed form.
        {123456, "toPrecision", {2}, "1.2e+005"},
        {-1e-7, "toPrecision", {3}, "-1e-007"},
        {1.5e300, "toPrecision", {2}, "1.5e+300"},
        {1e21, "toPrecision", {7}, "1000000000000000000000.0"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(Real(a));
        EXPECT_EQ(NumberText(c.value, c.method, args), c.text) << c.method << " " << c.value;
    }
    // These arguments fall just outside what is accepted: 20 is the upper limit for toFixed,
    // toExponential takes no negative count, and toPrecision needs at least 1.
    EXPECT_EQ(NumberText(1, "toFixed", {Real(21)}),
              "!RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
    EXPECT_EQ(NumberText(1, "toExponential", {Real(-1)}),
              "!RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
    EXPECT_EQ(NumberText(1, "toPrecision", {Real(0)}),
              "!RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
}

// toExponential, toPrecision and the interpreter's conversion of a real to text (the runner's
// formatter) agree on the exponent's form.
TEST_F(ScriptMathNumberTest, ExponentFormsAgreeWithTheInterpretersText) {
    // At three significant digits these values give texts longer than three characters, such as
    // "1.23e+005", so toPrecision does not switch to its fixed form and can be compared with %.3g
    // directly.
    for (double value : {123456.0, 6.02e23, -2.5e-9, 1e100}) {
        EXPECT_EQ(NumberText(value, "toExponential", {Real(3)}), Format_Printf("%.3e", value)) << value;
        EXPECT_EQ(NumberText(value, "toPrecision", {Real(3)}), Format_Printf("%.3g", value)) << value;
    }
}

// The methods are taken from the Number prototype and run on an ordinary object, which holds no
// number to format. Thrown clears the error in each round, so one method's error cannot pass for
// the next one's.
TEST_F(ScriptMathNumberTest, FormattingAnObjectWithoutPrimitiveValueThrows) {
    QxObjectBase* plain = JS_NewObject();
    QxObjectBase* prototype = JS_Standard().numberPrototype;
    for (const char* method : {"toFixed", "toExponential", "toPrecision"}) {
        ScriptValue result = Call(prototype, method, plain, {Real(2)});
        EXPECT_EQ(Thrown(), "!TypeError: NoMessage") << method;
        result.FreePayload();
    }
}

// Called as a function, Number returns a plain number: " 12 " converts to 12 despite its spaces,
// and no argument gives 0. Constructed, it returns an object linked to the Number prototype, whose
// valueOf gives the number back.
TEST_F(ScriptMathNumberTest, NumberConstructorAndClassChecks) {
    ScriptValue object = NumberObject(4.5);
    EXPECT_EQ(JS_PrototypeOf(object.obj), JS_Standard().numberPrototype);
    EXPECT_EQ(Call(object.obj, "valueOf", object.obj, {}).real, 4.5);
    EXPECT_EQ(JS_PrototypeOf(number), JS_Standard().objectPrototype);  // no call or apply
    EXPECT_EQ(Get(number, "MIN_VALUE").real, 5e-324);
    EXPECT_EQ(Get(number, "MAX_VALUE").real, 1.7976931348623157e308);
    EXPECT_EQ(Call(global, "Number", global, {Str(" 12 ")}).real, 12);
    EXPECT_EQ(Call(global, "Number", global, {}).real, 0);
    // ToObject of a number now gives a Number object.
    ScriptValue wrapped = Undefined();
    ASSERT_EQ(F_JS_ToObject(wrapped, Real(3)), 0);
    EXPECT_TRUE(JS_HasClass(wrapped.obj, "Number"));
    ScriptValue boolean = Undefined();
    ScriptValue yes = ScriptValue::FromBool(true);
    JS_CreateBooleanObject(boolean, nullptr, nullptr, 1, &yes);
    ScriptValue text = Call(boolean.obj, "toString", boolean.obj, {});
    EXPECT_EQ(Text(text), "true");
    EXPECT_EQ(Call(boolean.obj, "valueOf", boolean.obj, {}).Kind(), uint32_t(VALUE_BOOL));
    // Boolean's toString is run on a Number object, and further down Number's toString on a
    // Boolean object, so the class check is seen from both sides.
    ScriptValue misuse = Call(boolean.obj, "toString", object.obj, {});
    EXPECT_EQ(Thrown(), "!TypeError: Boolean.toString : object is not a Boolean");
    EXPECT_EQ(NumberText(1, "toString", {}), "1");
    ScriptValue wrong = Call(JS_Standard().numberPrototype, "toString", boolean.obj, {});
    EXPECT_EQ(Thrown(), "!TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.");
    for (ScriptValue* v : {&object, &wrapped, &boolean, &text, &misuse, &wrong}) v->FreePayload();
}

}  // namespace
