// Fixture of the tests of the standard objects' methods: the global object with its standard
// objects, calls through the objects' own properties, and the message of a thrown error.
#pragma once
#include <string>
#include <vector>

#include "script/JS_Global.h"
#include "Test_ScriptSupport.h"

namespace scripttest {

class StandardObjectsTest : public ScriptTest {
protected:
    StandardObjectsTest() {
        GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
        JS_InitBuiltinObjects();
        global = GlobalVariableObject;
    }
    ~StandardObjectsTest() override {
        JS_ResetState();
        GlobalVariableObject = nullptr;
    }

    QxObjectBase* Member(QxObjectBase* on, const char* name) {
        ScriptValue out = Undefined();
        JS_GetValue(on, out, name);
        return JS_ObjectOf(out);
    }
    QxObjectBase* Global(const char* name) { return Member(global, name); }
    // Calls the method `name` found along `self`'s chain (or on `holder` when given); the
    // arguments are released afterwards.
    ScriptValue Call(QxObjectBase* self, const char* name, std::vector<ScriptValue> args = {},
                     QxObjectBase* holder = nullptr) {
        QxObjectBase* f = Member(holder ? holder : self, name);
        EXPECT_NE(f, nullptr) << name;
        ScriptValue result = Undefined();
        if (f) JS_Call(self, result, f, int32_t(args.size()), args.data());
        for (auto& a : args) a.FreePayload();
        return result;
    }
    ScriptValue Static(const char* ctor, const char* name, std::vector<ScriptValue> args) {
        return Call(Global(ctor), name, std::move(args));
    }
    // The pending exception's "message" (empty when none), the exception cleared.
    static std::string Thrown() {
        if (!JS_ExceptionPending()) return "";
        ScriptValue message = Undefined();
        JS_GetProperty(JS_ExceptionValue().obj, message, "message");
        std::string text = Text(message);
        message.FreePayload();
        JS_ResetExceptionState();
        return text;
    }
    static ScriptValue Obj(QxObjectBase* o) { return JS_ObjectValue(o); }

    QxObjectBase* global = nullptr;
};

}  // namespace scripttest
