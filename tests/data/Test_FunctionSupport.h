// Calling builtins by name through the builtin table, as compiled code does, inside the file
// layer's sandbox (Test_FileFixture.h). The output console is captured too, since runtime error
// reports print there, and fatal errors are captured instead of ending the test.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "data/Test_FileFixture.h"

// One argument: a real, a string (copied) or any prepared value.
class Arg {
public:
    Arg(double real) : value_(ScriptValue::FromReal(real)) {}  // NOLINT: arguments read naturally
    Arg(int real) : value_(ScriptValue::FromReal(real)) {}     // NOLINT
    Arg(const char* text) { value_.InitString(text); }         // NOLINT
    Arg(const std::string& text) { value_.InitString(text.c_str()); }  // NOLINT
    static Arg Of(const ScriptValue& plain) { return Arg(plain, 0); }
    Arg(const Arg& other) { value_.Assign(other.value_); }
    Arg& operator=(const Arg&) = delete;
    ~Arg() { value_.FreePayload(); }
    const ScriptValue& Value() const { return value_; }

private:
    Arg(const ScriptValue& plain, int) : value_(plain) {}
    ScriptValue value_;
};

// A builtin's result, released with the object.
class Result {
public:
    Result() = default;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { value.FreePayload(); }
    uint32_t Kind() const { return value.Kind(); }
    bool IsUndefined() const { return value.Kind() == VALUE_UNDEFINED; }
    double Real() const {
        EXPECT_EQ(value.Kind(), VALUE_REAL);
        return value.real;
    }
    std::string Text() const {
        EXPECT_EQ(value.Kind(), VALUE_STRING);
        const char* text = value.GetText();
        return text ? text : "";
    }
    ScriptValue value;
};

class BuiltinTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        Code_Function_Free();
        Runtime_Error_Reset();
        Runtime_Error_SetCapture(true);
        oldOutput_ = g_pOutputConsole;
        g_pOutputConsole = &output_;
    }
    void TearDown() override {
        g_pOutputConsole = oldOutput_;
        Runtime_Error_Reset();
        Code_Function_Free();
        FileLayerTest::TearDown();
    }

    // Calls the builtin `name` with `args` into `out`, which becomes what the call left there.
    void Call(Result& out, const char* name, std::initializer_list<Arg> args = {}) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, id)) << name;
        std::vector<ScriptValue*> pointers;
        for (const Arg& a : args) pointers.push_back(const_cast<ScriptValue*>(&a.Value()));
        Code_CallBuiltin(nullptr, nullptr, out.value, int32_t(pointers.size()), id, pointers.data());
    }
    double CallReal(const char* name, std::initializer_list<Arg> args = {}) {
        Result r;
        Call(r, name, args);
        return r.Real();
    }
    std::string CallText(const char* name, std::initializer_list<Arg> args = {}) {
        Result r;
        Call(r, name, args);
        return r.Text();
    }

    // The error reports printed so far ("ERROR!!! :: <text>" lines), and forgetting them.
    std::string Reported() const { return output_.Text(); }
    int CountReported(const std::string& text) const {
        int n = 0;
        const std::string line = "ERROR!!! :: " + text + "\n";
        for (size_t at = Reported().find(line); at != std::string::npos; at = Reported().find(line, at + 1)) ++n;
        return n;
    }

private:
    tagIConsole* oldOutput_ = nullptr;
    TErrStreamConsole output_;
};
