/*
 * Exercises error objects, the RegExp routines that throw, and JSON.parse against a freshly built
 * global object. The fixture creates the global, lets the builtin setup fill it, and the tests
 * then look up constructors and functions on it by name. Failures are read from the shared
 * exception state: ThrownMessage checks the pending error's prototype, copies its message out and
 * resets the state, so the next check in the same test starts with nothing pending. Strings and
 * objects handed back by the helpers are released by the test that asked for them.
 */
#include <string>
#include <vector>

#include "script/JS_CompilerSupport.h"
#include "script/JS_ErrorFamily.h"
#include "script/JS_Global.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

class ScriptErrorFamilyTest : public ScriptTest {
protected:
    ScriptErrorFamilyTest() {
        // The global has to exist before the builtin setup runs, because the setup puts the
        // constructors and JSON on it as own properties.
        GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
        JS_InitBuiltinObjects();
        global = GlobalVariableObject;
    }
    // The script state is reset while the global pointer is still set; clearing the pointer last
    // leaves no stale global for the next test.
    ~ScriptErrorFamilyTest() override {
        JS_ResetState();
        GlobalVariableObject = nullptr;
    }
    ScriptValue Get(QxObjectBase* on, const char* name) {
        ScriptValue out = Undefined();
        JS_GetValue(on, out, name);
        return out;
    }
    // Calls the construct routine directly, passing the constructor found on the global as the
    // self instance. The argument's reference is dropped before returning, so the error must hold
    // its own reference to the message.
    ScriptValue NewError(JS_ErrorKind kind, const char* message) {
        ScriptValue out = Undefined();
        ScriptValue arg = Str(message);
        QxObjectBase* constructor = JS_ObjectOf(*JS_OwnNamed(global, kKindNames[kind]));
        JS_ConstructError(kind, out, JS_AsInstance(constructor), nullptr, 1, &arg);
        arg.FreePayload();
        return out;
    }
    std::string ToString(QxObjectBase* object) {
        ScriptValue f = Get(object, "toString");
        ScriptValue result = Undefined();
        JS_Call(object, result, JS_ObjectOf(f), 0, nullptr);
        std::string text = Text(result);
        result.FreePayload();
        return text;
    }
    // Reads and clears the pending exception. The message is copied into a std::string before the
    // reset, since the exception state may be the last holder of the error. The marker text makes
    // a missing throw show up as a plain mismatch instead of a read of a stale value.
    std::string ThrownMessage(JS_ErrorKind kind) {
        if (!JS_ExceptionPending()) return "<nothing thrown>";
        QxObjectBase* error = JS_ObjectOf(JS_ExceptionValue());
        EXPECT_EQ(JS_PrototypeOf(error), JS_Standard().errorPrototypes[kind]);
        ScriptValue message = Get(error, "message");
        std::string text = Text(message);
        message.FreePayload();
        JS_ResetExceptionState();
        return text;
    }

    // Indexed by JS_ErrorKind, so the order must follow that enum: index 0 is Error itself and the
    // derived kinds start at 1.
    static constexpr const char* kKindNames[JS_ERROR_KIND_COUNT] = {
        "Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError"};
    QxObjectBase* global = nullptr;
};

TEST_F(ScriptErrorFamilyTest, ToStringForms) {
    ScriptValue withMessage = NewError(JS_TYPE_ERROR, "x");
    EXPECT_EQ(ToString(withMessage.obj), "TypeError: x");
    ScriptValue empty = NewError(JS_TYPE_ERROR, "");
    EXPECT_EQ(ToString(empty.obj), "TypeError");
    ScriptValue nameless = NewError(JS_ERROR, "m");
    JS_PutValue(nameless.obj, "name", Str(""), JS_FLAGS_ALL);
    EXPECT_EQ(ToString(nameless.obj), "m");
    for (ScriptValue* v : {&withMessage, &empty, &nameless}) v->FreePayload();
    // Not an error: a TypeError from the shared routine.
    QxObjectBase* plain = JS_NewObject();
    // The routine is borrowed from Error.prototype and called with a plain object as its this
    // value, which reaches the type check that a real error would pass.
    ScriptValue f = Get(JS_Standard().errorPrototypes[JS_ERROR], "toString");
    ScriptValue result = Undefined();
    JS_Call(plain, result, JS_ObjectOf(f), 0, nullptr);
    EXPECT_EQ(ThrownMessage(JS_TYPE_ERROR), "NoMessage");
}

TEST_F(ScriptErrorFamilyTest, PrototypeChains) {
    QxObjectBase** prototypes = JS_Standard().errorPrototypes;
    EXPECT_EQ(JS_PrototypeOf(prototypes[JS_ERROR]), JS_Standard().objectPrototype);
    // Starts at 1 because index 0 is Error's own prototype, which hangs from Object.prototype and
    // was checked just above.
    for (int32_t kind = 1; kind < JS_ERROR_KIND_COUNT; ++kind) {
        EXPECT_EQ(JS_PrototypeOf(prototypes[kind]), prototypes[JS_ERROR]) << kKindNames[kind];
        // Looks for an own property, so a toString merely inherited from Error.prototype would not
        // satisfy it.
        EXPECT_NE(JS_OwnNamed(prototypes[kind], "toString"), nullptr) << kKindNames[kind];
    }
    // A prototype can itself be printed as an error: it supplies its name and adds no message
    // part.
    EXPECT_EQ(ToString(prototypes[JS_RANGE_ERROR]), "RangeError");
}

TEST_F(ScriptErrorFamilyTest, RegExpIsUnimplemented) {
    QxObjectBase* regexp = JS_ObjectOf(*JS_OwnNamed(global, "RegExp"));
    ASSERT_NE(regexp, nullptr);
    ScriptValue arg = Str("a");
    ScriptValue result = Undefined();
    JS_Call(global, result, regexp, 1, &arg);
    EXPECT_EQ(ThrownMessage(JS_REFERENCE_ERROR), "unimplemented function");
    // JS_New takes the constructor as its first argument and the constructor's arguments after it,
    // hence a count of 2 for a single pattern.
    ScriptValue construct[] = {JS_ObjectValue(regexp), arg};
    JS_New(result, nullptr, nullptr, 2, construct);
    EXPECT_EQ(ThrownMessage(JS_REFERENCE_ERROR), "unimplemented function");
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    // Slot 0 of a function object holds its prototype object, so this reaches RegExp.prototype
    // without a lookup by name.
    QxObjectBase* proto = JS_ObjectOf(*regexp->GetSlot(0));
    ASSERT_NE(proto, nullptr);
    EXPECT_TRUE(JS_HasClass(proto, "RegExp"));
    ScriptValue exec = Get(proto, "exec");
    JS_Call(proto, result, JS_ObjectOf(exec), 0, nullptr);
    EXPECT_EQ(ThrownMessage(JS_REFERENCE_ERROR), "unimplemented function");
    arg.FreePayload();
}

TEST_F(ScriptErrorFamilyTest, JsonParseReadsWholeTexts) {
    QxObjectBase* json = JS_ObjectOf(*JS_OwnNamed(global, "JSON"));
    ASSERT_NE(json, nullptr);
    ScriptValue parse = Get(json, "parse");
    // Releases its argument before returning, so the caller owns just the result, and a parsed
    // string must not depend on the input's payload.
    const auto Parse = [&](const char* text) {
        ScriptValue arg = Str(text);
        ScriptValue result = Undefined();
        JS_Call(global, result, JS_ObjectOf(parse), 1, &arg);
        arg.FreePayload();
        return result;
    };
    // The trailing space is part of the case: white space after the closing bracket is not an
    // unexpected character.
    ScriptValue array = Parse("[1,2] ");
    ASSERT_EQ(array.kind, VALUE_OBJECT);
    EXPECT_TRUE(JS_HasClass(array.obj, "Array"));
    array.FreePayload();
    ScriptValue object = Parse("{\"a\": \"x\"}");
    ASSERT_EQ(object.kind, VALUE_OBJECT);
    ScriptValue a = Get(object.obj, "a");
    EXPECT_EQ(Text(a), "x");
    a.FreePayload();
    object.FreePayload();
    // A number or literal that closes the text is complete there; the bridge makes booleans reals
    // and null stays null, alone or as an element.
    const struct {
        const char* text;
        uint32_t kind;
        double number;
    } scalars[] = {{"3", VALUE_REAL, 3},     {" -1.5e3", VALUE_REAL, -1500},  {"true", VALUE_REAL, 1},
                   {"false", VALUE_REAL, 0}, {"null", VALUE_NULL, 0}, {" null ", VALUE_NULL, 0}, {"\"s\"", VALUE_STRING, 0}};
    for (const auto& c : scalars) {
        ScriptValue result = Parse(c.text);
        EXPECT_FALSE(JS_ExceptionPending()) << c.text;
        // Keeps one failing case from leaving an exception behind that would also fail the cases
        // after it.
        JS_ResetExceptionState();
        EXPECT_EQ(result.Kind(), c.kind) << c.text;
        // The number column counts for reals alone; for the null and string rows it is filler.
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.real, c.number) << c.text;
        }
        result.FreePayload();
    }
    // Positions count from zero: in the first text the object takes up indexes 0 to 6, so the
    // stray x is at 7, and in "3 x" it is at 2. Text that breaks off early gets the message
    // without a position.
    const struct {
        const char* text;
        const char* message;
    } errors[] = {
        {"{\"a\":1}x", "JSON.parse - unexpected non-whitespace character at pos 7 of input"},
        {"{\"a\":1", "JSON.parse - error parsing input data"},
        {"", "JSON.parse - error parsing input data"},
        {"3 x", "JSON.parse - unexpected non-whitespace character at pos 2 of input"},
        {"tru", "JSON.parse - error parsing input data"},
    };
    for (const auto& c : errors) {
        ScriptValue result = Parse(c.text);
        EXPECT_EQ(ThrownMessage(JS_SYNTAX_ERROR), c.message) << c.text;
        result.FreePayload();
    }
    // The inner object has a key without a value. Just the fact that an exception is pending is
    // checked here, not its wording.
    ScriptValue nested = Parse("{\"a\":{\"b\"}}");
    EXPECT_TRUE(JS_ExceptionPending());
    JS_ResetExceptionState();
    nested.FreePayload();
}

}  // namespace
