// A fixture that calls the math, string and digest builtins the way compiled code does: looked
// up by name and called through the gate with an argument array.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Function_Lookup.h"
#include "core/Function_Math.h"
#include "core/Math_State.h"
#include "core/Random_Well512.h"
#include "data/Function_Digest.h"

class BuiltinCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Function_Free();
        FunctionLookup_Reset();
        Runtime_Error_Reset();
        Runtime_Error_SetCapture(true);
        Random_Reset();
        Math_Reset();
        Math_RegisterBuiltins();
        Function_Digest_Init();
        savedOutput_ = g_pOutputConsole;
        TakeReports();
    }

    void TearDown() override {
        g_pOutputConsole = savedOutput_;
        for (ScriptValue& v : owned_) v.FreePayload();
        Code_Function_Free();
        Runtime_Error_Reset();
        Random_Reset();
        Math_Reset();
    }

    // A string argument that lives until the end of the test; null makes a string without text.
    ScriptValue Str(const char* text) {
        ScriptValue v;
        v.InitString(text);
        return Keep(v);
    }
    static ScriptValue R(double d) { return ScriptValue::FromReal(d); }

    // Calls the builtin with bit copies of the arguments; the result lives until the end of the
    // test. A name that is not registered fails the test.
    ScriptValue Call(const char* name, std::initializer_list<ScriptValue> args) {
        int32_t id = FUNCTION_ID_NONE;
        if (!Code_Function_Find(name, id) || id >= FUNCTION_ID_SCRIPT) {
            ADD_FAILURE() << "no builtin " << name;
            return ScriptValue::OfKind(VALUE_UNDEFINED);
        }
        std::vector<ScriptValue> copies(args);
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& v : copies) pointers.push_back(&v);
        ScriptValue result;
        Code_CallBuiltin(nullptr, nullptr, result, int32_t(copies.size()), id, pointers.data());
        return Keep(result);
    }

    // The real a call gave; a result of another kind fails the test.
    static double RealOf(const ScriptValue& v) {
        EXPECT_EQ(v.kind, VALUE_REAL);
        return v.real;
    }
    // The text a call gave: "<no text>" for a string value without text, "<kind N>" otherwise.
    static std::string TextOf(const ScriptValue& v) {
        if (v.kind != VALUE_STRING) return "<kind " + std::to_string(v.kind) + ">";
        const char* text = v.GetText();
        return text ? text : "<no text>";
    }

    double CallReal(const char* name, std::initializer_list<ScriptValue> args) { return RealOf(Call(name, args)); }
    std::string CallText(const char* name, std::initializer_list<ScriptValue> args) {
        return TextOf(Call(name, args));
    }

    // What the non-fatal reports printed since the last call, then starts collecting anew.
    // What non-fatal reports said since the last call, as the output console would print them.
    std::string TakeReports() {
        std::string text = reports_ ? reports_->Text() : "";
        reports_ = std::make_unique<TErrStreamConsole>();
        g_pOutputConsole = reports_.get();
        if (Runtime_Error_Flag() && !Runtime_Error_CapturedFatal()) {
            text += "ERROR!!! :: " + Runtime_Error_Text() + "\n";
            Runtime_Error_ClearFlag();
        }
        return text;
    }
    // The message of the last fatal (captured) error, then clears it; "" when there was none.
    static std::string TakeFatal() {
        if (!Runtime_Error_Flag() || !Runtime_Error_CapturedFatal()) return "";
        Runtime_Error_ClearFlag();
        return Runtime_Error_Text();
    }

    ScriptValue Keep(const ScriptValue& v) {
        owned_.push_back(v);
        return v;
    }

private:
    std::vector<ScriptValue> owned_;
    std::unique_ptr<TErrStreamConsole> reports_;
    tagIConsole* savedOutput_ = nullptr;
};
