// Calling a builtin through the call gate with owned arguments, as compiled code does.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

namespace calltest {

inline ScriptValue Num(double value) { return ScriptValue::FromReal(value); }
// The text is set through InitString, and the finished value is meant to be handed to a Call,
// which releases it with FreePayload.
inline ScriptValue Str(const char* text) {
    ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);
    value.InitString(text);
    return value;
}

// One call: the arguments and the result are released when it goes.
class Call {
public:
    // The call runs here, with `self` passed as both self and other. The pointers lead into args_,
    // so args_ must not grow once they are taken.
    Call(const char* name, std::vector<ScriptValue> args, CInstance* self = nullptr) : args_(std::move(args)) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, id)) << name;
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& arg : args_) pointers.push_back(&arg);
        // A name that is not found only records a test failure: id stays -1, nothing is called and
        // the result stays undefined.
        if (id >= 0) Code_CallBuiltin(self, self, result_, int32_t(pointers.size()), id, pointers.data());
    }
    ~Call() {
        for (ScriptValue& arg : args_) arg.FreePayload();
        result_.FreePayload();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    const ScriptValue& Result() const { return result_; }
    uint32_t Kind() const { return result_.Kind(); }
    // Any other kind gives -12345, so a wrong kind shows up as a wrong number in the test's
    // comparison.
    double Real() const { return result_.Kind() == VALUE_REAL ? result_.real : -12345; }
    std::string Text() const { return result_.GetText() ? result_.GetText() : ""; }

private:
    std::vector<ScriptValue> args_;
    ScriptValue result_ = ScriptValue::OfKind(VALUE_UNDEFINED);
};

}  // namespace calltest

#include "core/Console.h"

namespace calltest {

// Both consoles into one text while alive.
class ConsoleText {
public:
    // The old pointers are saved before both are redirected. Nested captures must end in reverse
    // order, or a console pointer would be put back to a text already gone.
    ConsoleText() : debug_(g_pDebugConsole), output_(g_pOutputConsole) { g_pDebugConsole = g_pOutputConsole = &text_; }
    ~ConsoleText() {
        g_pDebugConsole = debug_;
        g_pOutputConsole = output_;
    }
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;
    std::string Text() const { return text_.Text(); }

private:
    TErrStreamConsole text_;
    tagIConsole* debug_;
    tagIConsole* output_;
};

}  // namespace calltest
