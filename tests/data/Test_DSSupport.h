// Shared fixture of the ds tests: a fresh builtin table holding the ds family, empty pools, and
// runtime errors captured so that fatal ones return.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Function_Lookup.h"
#include "core/Random_Well512.h"
#include "core/Value_Ops.h"
#include "data/DS_Pool.h"
#include "data/Function_Data_Structures.h"

namespace dstest {

// A value the test owns.
class Owned {
public:
    Owned() = default;
    explicit Owned(const ScriptValue& v) { value.Assign(v); }
    Owned(Owned&& o) noexcept : value(o.value) { o.value = ScriptValue{}; }
    Owned& operator=(Owned&& o) noexcept {
        std::swap(value, o.value);
        return *this;
    }
    ~Owned() { value.FreePayload(); }

    uint32_t Kind() const { return value.Kind(); }
    uint32_t KindWord() const { return value.kind; }
    double Real() const { return value.real; }
    std::string Text() const { return value.GetText() ? value.GetText() : ""; }
    bool IsUndefined() const { return value.kind == VALUE_UNDEFINED; }

    ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);
};

// An argument: a real, a text (made here, released after the call) or a value lent by the test.
struct Arg {
    Arg(double d) : v(ScriptValue::FromReal(d)) {}
    Arg(int d) : v(ScriptValue::FromReal(d)) {}
    Arg(const char* text) : v(ScriptValue::OfKind(VALUE_UNDEFINED)), madeHere(true) { v.InitString(text); }
    Arg(const std::string& text) : Arg(text.c_str()) {}
    Arg(const ScriptValue& value) : v(value) {}
    Arg(const Owned& value) : v(value.value) {}

    ScriptValue v;
    bool madeHere = false;
};

inline ScriptValue MakeString(const char* text) {
    ScriptValue v = ScriptValue::OfKind(VALUE_UNDEFINED);
    v.InitString(text);
    return v;
}

class DsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime_Error_Reset();
        Runtime_Error_SetCapture(true);
        Code_Function_Free();
        FunctionLookup_Reset();
        DS_RegisterFunctions();
        DS_SetGridAccessors(true);
        DS_ResetState();
        Random_Reset();
    }
    void TearDown() override {
        DS_ResetState();
        Code_Function_Free();
        Runtime_Error_Reset();
    }

    // Calls a ds builtin by name through the call gate.
    static Owned Call(const char* name, std::initializer_list<Arg> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, id)) << name;
        std::vector<ScriptValue*> pointers;
        for (const Arg& a : args) pointers.push_back(const_cast<ScriptValue*>(&a.v));
        Owned result;
        if (id >= 0) Code_CallBuiltin(nullptr, nullptr, result.value, int32_t(pointers.size()), id, pointers.data());
        for (const Arg& a : args)
            if (a.madeHere) const_cast<ScriptValue&>(a.v).FreePayload();
        return result;
    }
    static double Real(const char* name, std::initializer_list<Arg> args = {}) { return Call(name, args).Real(); }

    // What `f` prints on standard output (the consoles), with the non-fatal error it reported.
    template <typename F>
    static std::string Printed(F f) {
        Runtime_Error_ClearFlag();
        testing::internal::CaptureStdout();
        f();
        std::string text = testing::internal::GetCapturedStdout();
        if (Runtime_Error_Flag() && !Runtime_Error_CapturedFatal()) {
            text += "ERROR!!! :: " + Runtime_Error_Text() + "\n";
            Runtime_Error_ClearFlag();
        }
        return text;
    }
    static bool ReportsMissing(const std::string& printed) {
        return printed.find("Data structure with index does not exist.") != std::string::npos;
    }
};

}  // namespace dstest
