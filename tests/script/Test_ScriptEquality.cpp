/*
 * Checks strict equality, loose equality and the less-than comparison over pairs of script values,
 * then their effect on reference counts and their failure path. Loose and Less wrap the engine
 * calls, which return a status and write the answer to an output value, so that the tables can
 * hold plain expected results. The tables mix value kinds on purpose, since the choice between
 * comparing as text, as integers or as doubles depends on both operands. Strings in a table are
 * released once their row has been compared.
 */
#include <cmath>
#include <limits>
#include <string>

#include "script/JS_Equality.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

class ScriptEqualityTest : public ScriptTest {};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

void ReturnsOne(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { result = Real(1); }

// An object whose valueOf gives 1.
ScriptValue ObjectOfOne() {
    // With no toString on the object, the primitive can come only from valueOf.
    QxObjectBase* o = JS_NewObject();
    JS_PutValue(o, "valueOf", JS_ObjectValue(NativeFunction(ReturnsOne)), 0);
    return JS_ObjectValue(o);
}

// The output starts at -1, which would read as true, so a result that was never written fails the
// rows expecting false.
bool Loose(const ScriptValue& x, const ScriptValue& y) {
    ScriptValue out = Real(-1);
    EXPECT_EQ(JS_AbstractEquality(out, x, y), 0);
    return out.real != 0;
}

// "1", "0" or "undefined": the outcome of x < y.
std::string Less(const ScriptValue& x, const ScriptValue& y) {
    ScriptValue out = Real(-1);
    EXPECT_EQ(JS_AbstractRelationalComparison(out, x, y, true), 0);
    // The kind has to be looked at first: an undefined outcome, as with NaN, is neither true nor
    // false, and its real field is not the answer.
    if (out.Kind() == VALUE_UNDEFINED) return "undefined";
    return out.real != 0 ? "1" : "0";
}

// Null and undefined are loosely equal to each other but not to 0. The int64 row needs an integer
// comparison: doubles near 2^60 are 256 apart, so 2^60 and 2^60 + 1 would become the same double.
// Number kinds do not matter even to strict equality, so int32 1 equals real 1, whereas a pointer
// does not equal even itself.
TEST_F(ScriptEqualityTest, EqualityTable) {
    ScriptValue object = ObjectOfOne();
    struct {
        const char* what;
        ScriptValue x, y;
        bool strict, loose;
    } cases[] = {
        {"NaN, NaN", Real(kNaN), Real(kNaN), false, false},
        {"0, -0", Real(0), Real(-0.0), true, true},
        {"null, undefined", Null(), Undefined(), false, true},
        {"undefined, undefined", Undefined(), Undefined(), true, true},
        {"null, 0", Null(), Real(0), false, false},
        {"undefined, 0", Undefined(), Real(0), false, false},
        {"'1', 1", Str("1"), Real(1), false, true},
        {"1, '1'", Real(1), Str("1"), false, true},
        {"true, 1", ScriptValue::FromBool(true), Real(1), false, true},
        {"1, true", Real(1), ScriptValue::FromBool(true), false, true},
        {"object with valueOf 1, 1", object, Real(1), false, true},
        {"1, object with valueOf 1", Real(1), object, false, true},
        {"object, itself", object, object, true, true},
        {"'a', 'a'", Str("a"), Str("a"), true, true},
        {"'a', 'b'", Str("a"), Str("b"), false, false},
        {"int32 1, int32 1", ScriptValue::FromInt32(1), ScriptValue::FromInt32(1), true, true},
        {"int32 1, real 1", ScriptValue::FromInt32(1), Real(1), true, true},
        {"int64 2^60, int64 2^60+1", ScriptValue::FromInt64(int64_t(1) << 60),
         ScriptValue::FromInt64((int64_t(1) << 60) + 1), false, false},
        {"int64 5, int32 5", ScriptValue::FromInt64(5), ScriptValue::FromInt32(5), true, true},
        {"int64 1, '1'", ScriptValue::FromInt64(1), Str("1"), false, true},
        {"pointer, itself", ScriptValue::FromPointer(&object), ScriptValue::FromPointer(&object), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JS_StrictEquals(c.x, c.y), c.strict) << c.what;
        EXPECT_EQ(Loose(c.x, c.y), c.loose) << c.what;
    }
    for (auto& c : cases) {
        c.x.FreePayload();
        c.y.FreePayload();
    }
}

// Two strings compare as text, so '10' comes before '9' because '1' comes before '9'. Against the
// number 9 the same text is converted, and 10 < 9 is false. Undefined converts to NaN and leaves
// the outcome undefined, while null converts to 0.
TEST_F(ScriptEqualityTest, RelationalTable) {
    struct {
        const char* what;
        ScriptValue x, y;
        const char* less;
    } cases[] = {
        {"a < ab", Str("a"), Str("ab"), "1"},
        {"ab < a", Str("ab"), Str("a"), "0"},
        {"b < a", Str("b"), Str("a"), "0"},
        {"'10' < '9' (text order)", Str("10"), Str("9"), "1"},
        {"a < a", Str("a"), Str("a"), "0"},
        {"Cyrillic after Latin", Str("z"), Str("\xD0\x96"), "1"},
        {"1 < NaN", Real(1), Real(kNaN), "undefined"},
        {"NaN < 1", Real(kNaN), Real(1), "undefined"},
        {"undefined < 1", Undefined(), Real(1), "undefined"},
        {"-Infinity < 5", Real(-kInf), Real(5), "1"},
        {"5 < Infinity", Real(5), Real(kInf), "1"},
        {"Infinity < Infinity", Real(kInf), Real(kInf), "0"},
        {"-0 < 0", Real(-0.0), Real(0), "0"},
        {"'10' < 9 (number order)", Str("10"), Real(9), "0"},
        {"null < 1", Null(), Real(1), "1"},
        {"int32 1 < int32 2", ScriptValue::FromInt32(1), ScriptValue::FromInt32(2), "1"},
        {"int64 2^60 < 2^60+1", ScriptValue::FromInt64(int64_t(1) << 60),
         ScriptValue::FromInt64((int64_t(1) << 60) + 1), "1"},
        {"int32 3 < real 2.5", ScriptValue::FromInt32(3), Real(2.5), "0"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Less(c.x, c.y), c.less) << c.what;
        c.x.FreePayload();
        c.y.FreePayload();
    }
}

TEST_F(ScriptEqualityTest, ConversionsKeepStringReferences) {
    ScriptValue text = Str("1");
    ScriptValue out = Real(0);
    EXPECT_EQ(JS_AbstractEquality(out, text, Real(1)), 0);
    EXPECT_EQ(JS_AbstractRelationalComparison(out, text, Str("2"), false), 0);
    // Reading the text as a number and comparing it as text must neither keep an extra reference
    // nor drop the caller's own.
    EXPECT_EQ(RefCount(text), 1);
    text.FreePayload();
}

TEST_F(ScriptEqualityTest, ObjectWithoutPrimitiveThrowsTypeError) {
    QxObjectBase* bare = JS_NewObject();  // neither toString nor valueOf
    ScriptValue out = Real(0);
    // The number on the other side forces the object to be converted. With no method to call,
    // status 1 comes back and an exception is left pending.
    EXPECT_EQ(JS_AbstractEquality(out, Real(1), JS_ObjectValue(bare)), 1);
    EXPECT_TRUE(JS_ExceptionPending());
    // Without this reset the last check would pass on the first exception, even if the relational
    // comparison raised none.
    JS_ResetExceptionState();
    EXPECT_EQ(JS_AbstractRelationalComparison(out, JS_ObjectValue(bare), Real(1), true), 1);
    EXPECT_TRUE(JS_ExceptionPending());
}

}  // namespace
