// Calling builtins by name through the builtin table, as compiled code does, inside the file
// layer's sandbox (Test_FileFixture.h). Runtime errors are captured instead of being shown (and,
// when fatal, ending the test); each call keeps the report it made, if any.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "data/Function_File.h"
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
    }
    void TearDown() override {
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
        KeepReport();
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

    // The last error a call reported (a call that reports twice keeps the later one).
    void KeepReport() {
        if (!Runtime_Error_Flag()) return;
        reports_.push_back(Runtime_Error_Text());
        Runtime_Error_ClearFlag();
    }
    // Every report so far, one after the other; empty when there was none.
    std::string Reported() {
        KeepReport();
        std::string all;
        for (const std::string& r : reports_) all += r + "\n";
        return all;
    }
    // How many reports carried `text` as their message: a framed report holds it on lines of its
    // own after the location, a fatal error of the value layer is the text itself.
    int CountReported(const std::string& text) {
        KeepReport();
        int n = 0;
        for (const std::string& r : reports_) {
            if (r == text || r.find(":\n\n\n" + text + "\n") != std::string::npos) ++n;
        }
        return n;
    }

    // Calls for the effect only.
    void Do(const char* name, std::initializer_list<Arg> args = {}) {
        Result ignored;
        Call(ignored, name, args);
    }

private:
    std::vector<std::string> reports_;
};

// The file family registered, and its open files closed after each test.
class FileFamilyTest : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        File_RegisterFunctions();
    }
    void TearDown() override {
        File_ResetState();
        BuiltinTest::TearDown();
    }
};
