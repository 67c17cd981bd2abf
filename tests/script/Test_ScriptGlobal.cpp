/*
 * Checks the global object that the builtin setup produces: number parsing, property flags,
 * prototype links and the object that holds the builtin names. The fixture first fills the
 * function, constant and variable tables with a few known entries, then creates the global and
 * runs the setup, which turns those entries into properties of the names object "vn". The tests
 * fetch functions as own properties and call them through JS_Call, as a script would. The tables
 * are shared by the process, so they are emptied both before and after each test.
 */
#include <cmath>
#include <string>
#include <vector>

#include "core/Code_Constant.h"
#include "core/Variable_BuiltIn.h"
#include "script/JS_Global.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

void Noop(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}
bool GetSeven(CInstance*, int32_t, ScriptValue* out) {
    *out = ScriptValue::FromReal(7);
    return true;
}

class ScriptGlobalTest : public ScriptTest {
protected:
    // The order matters: the setup reads the tables while it builds the names object, so an entry
    // added after it would not appear there.
    ScriptGlobalTest() {
        Code_Function_Free();
        Code_Constant_Free();
        Variable_BuiltIn_Free();
        Code_Function_Add("any_count", Noop, -1, 0);
        Code_Function_Add("two_count", Noop, 2, 0);
        Code_Constant_AddReal("c_seven", 7);
        // Clashes on purpose with the global's own "global" property. The setup must leave this
        // constant out of the names object.
        Code_Constant_AddReal("global", -5);
        Variable_BuiltIn_Add("room_speed", GetSeven, nullptr);
        Variable_BuiltIn_Add("x", GetSeven, nullptr);  // an instance variable: not a global name
        GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
        JS_InitBuiltinObjects();
        global = GlobalVariableObject;
    }
    ~ScriptGlobalTest() override {
        JS_ResetState();
        GlobalVariableObject = nullptr;
        Code_Function_Free();
        Code_Constant_Free();
        Variable_BuiltIn_Free();
    }

    ScriptValue Get(QxObjectBase* on, const char* name) {
        ScriptValue out = Undefined();
        JS_GetValue(on, out, name);
        return out;
    }
    QxObjectBase* Names() { return JS_ObjectOf(*JS_OwnNamed(global, "vn")); }
    // Takes over the payloads of its arguments and frees them after the call. The vector is copied
    // but its strings are shared, so callers must not free them again.
    double CallNumber(const char* name, std::vector<ScriptValue> args) {
        QxObjectBase* f = JS_ObjectOf(*JS_OwnNamed(global, name));
        ScriptValue result = Undefined();
        EXPECT_EQ(JS_Call(global, result, f, int32_t(args.size()), args.data()), 0) << name;
        for (auto& a : args) a.FreePayload();
        return result.real;
    }

    QxObjectBase* global = nullptr;
};

TEST_F(ScriptGlobalTest, ParseIntTable) {
    // Results wrap to a signed 32-bit integer: 4294967296 is 2^32 and becomes 0, and 2147483648 is
    // 2^31 and becomes -2147483648. A leading zero does not mean octal, so "08" is 8, and a radix
    // of 1 is out of range and gives NaN.
    const struct {
        const char* text;
        std::vector<ScriptValue> radix;
        double want;
    } cases[] = {
        {"  -0x1A", {}, -26},
        {"0x", {}, NAN},
        {"12", {Real(1)}, NAN},
        {"z", {Real(36)}, 35},
        {"08", {}, 8},
        {"4294967296", {}, 0},
        {"2147483648", {}, -2147483648.0},
        {"-0", {}, 0},
        {"ff", {Real(16)}, 255},
        {"0X1f", {Real(16)}, 31},
        {"\xC2\xA0\xC2\xA0" "42", {}, 42},  // no-break spaces
        {"\xE2\x80\xA8" "5", {}, 5},          // line separator
        {"\v5", {}, NAN},                     // no vertical tab
        {"12abc", {}, 12},
        {"", {}, NAN},
    };
    for (const auto& c : cases) {
        std::vector<ScriptValue> args = {Str(c.text)};
        for (const auto& r : c.radix) args.push_back(r);
        const double got = CallNumber("parseInt", args);
        // NaN compares unequal even to itself, so these rows need a test of their own.
        if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(got)) << c.text;
        else EXPECT_EQ(got, c.want) << c.text;
    }
    EXPECT_TRUE(std::isnan(CallNumber("parseInt", {})));
    // The table cannot show this, because -0 == 0 holds; the sign bit tells that "-0" comes back
    // as plain zero.
    EXPECT_FALSE(std::signbit(CallNumber("parseInt", {Str("-0")})));
}

TEST_F(ScriptGlobalTest, ParseFloatTable) {
    // Parsing stops at the first character that does not fit: "0x10" ends after the 0, and "1e"
    // falls back to 1. Values with no finite result, such as 1e400, which exceeds a double, are
    // expected as NaN rather than infinity.
    const struct {
        const char* text;
        double want;
    } cases[] = {
        {"1e400", NAN}, {" .5x", 0.5}, {"Infinity", NAN}, {"\xC2\xA0" "-2.5e1z", -25},
        {"3.", 3},      {"1e", 1},     {".", NAN},        {"0x10", 0}, {"+7", 7}, {"\v1", NAN},
    };
    for (const auto& c : cases) {
        const double got = CallNumber("parseFloat", {Str(c.text)});
        if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(got)) << c.text;
        else EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST_F(ScriptGlobalTest, GlobalPropertiesAndFlags) {
    for (const char* name : {"isNaN", "parseInt", "parseFloat"}) {
        // These functions report a length of 0 although they do take arguments.
        EXPECT_EQ(Get(JS_ObjectOf(*JS_OwnNamed(global, name)), "length").real, 0) << name;
        EXPECT_EQ(JS_OwnNamed(global, name)->flags, 6u) << name;
    }
    EXPECT_EQ(JS_OwnNamed(global, "global")->obj, global);
    const struct {
        const char* name;
        uint32_t flags;
    } flags[] = {{"undefined", 0}, {"NaN", 0}, {"Infinity", 0}, {"Object", 0}, {"Function", 0},
                 {"Array", 0},     {"Math", 0}, {"Boolean", 0},  {"TypeError", 0}, {"vn", 1}, {"global", 1}};
    for (const auto& f : flags) {
        ASSERT_NE(JS_OwnNamed(global, f.name), nullptr) << f.name;
        EXPECT_EQ(JS_OwnNamed(global, f.name)->flags, f.flags) << f.name;
    }
    EXPECT_TRUE(std::isnan(JS_OwnNamed(global, "NaN")->real));
    // The standard objects hang together.
    JS_StandardObjects& standard = JS_Standard();
    EXPECT_EQ(JS_PrototypeOf(global), standard.objectPrototype);
    EXPECT_EQ(JS_PrototypeOf(standard.functionPrototype), standard.objectPrototype);
    EXPECT_EQ(JS_PrototypeOf(Names()), standard.objectPrototype);
    // Two separate links leave the global: JS_PrototypeOf leads to Object.prototype, while
    // m_pPrototype leads to the names object, where that second chain ends.
    EXPECT_EQ(global->m_pPrototype, Names());
    EXPECT_EQ(Names()->m_pPrototype, nullptr);
    EXPECT_EQ(JS_PrototypeOf(standard.errorPrototypes[JS_TYPE_ERROR]), standard.errorPrototypes[JS_ERROR]);
}

TEST_F(ScriptGlobalTest, BuiltinNamesObject) {
    QxObjectBase* names = Names();
    // The argument count from the function table is passed on unchanged, so -1 shows up as the
    // length.
    EXPECT_EQ(Get(JS_ObjectOf(*JS_OwnNamed(names, "any_count")), "length").real, -1);
    EXPECT_EQ(Get(JS_ObjectOf(*JS_OwnNamed(names, "two_count")), "length").real, 2);
    // Functions from the table are not constructors, so they carry no construct entry.
    EXPECT_EQ(JS_OwnNamed(JS_ObjectOf(*JS_OwnNamed(names, "two_count")), "[[Construct]]"), nullptr);
    EXPECT_EQ(JS_OwnNamed(names, "any_count")->flags, 1u);
    EXPECT_EQ(Get(names, "c_seven").real, 7);
    EXPECT_EQ(JS_OwnNamed(names, "global"), nullptr);
    EXPECT_EQ(Get(names, "room_speed").real, 7);  // through the accessor pair
    EXPECT_EQ(JS_OwnNamed(names, "x"), nullptr);
}

TEST_F(ScriptGlobalTest, UnimplementedFunctionsThrowReferenceError) {
    QxObjectBase* f = JS_ObjectOf(*JS_OwnNamed(global, "decodeURI"));
    ScriptValue result = Undefined();
    JS_Call(global, result, f, 0, nullptr);  // no handler anywhere: the exception stays pending
    ASSERT_TRUE(JS_ExceptionPending());
    QxObjectBase* error = JS_ObjectOf(JS_ExceptionValue());
    ASSERT_NE(error, nullptr);
    ScriptValue message = Get(error, "message");
    EXPECT_EQ(Text(message), "unimplemented function");
    EXPECT_EQ(JS_PrototypeOf(error), JS_Standard().errorPrototypes[JS_REFERENCE_ERROR]);
    message.FreePayload();
}

TEST_F(ScriptGlobalTest, ArraysGetTheirPrototype) {
    ScriptValue args[2] = {Real(1), Str("two")};
    ScriptValue array = Undefined();
    JS_NewArrayLiteral(array, nullptr, nullptr, 2, args);
    EXPECT_EQ(JS_PrototypeOf(array.obj), JS_Standard().arrayPrototype);
    ScriptValue index = Undefined();
    // The literal's own properties are its elements; indexOf is found through the array prototype,
    // which makes this a check of the link as well.
    QxObjectBase* indexOf = JS_ObjectOf(Get(array.obj, "indexOf"));
    ASSERT_NE(indexOf, nullptr);
    EXPECT_EQ(JS_Call(array.obj, index, indexOf, 1, &args[1]), 0);
    EXPECT_EQ(index.real, 1);
    // One reference belongs to the test and one to the array element; the search itself must not
    // leave an extra one behind.
    EXPECT_EQ(RefCount(args[1]), 2);
    args[1].FreePayload();
}

}  // namespace
