// Shared helpers of the value tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/Error_Runtime.h"
#include "core/Value_Ops.h"
#include "core/Value_Script.h"

namespace valuetest {

// Runtime errors are captured instead of ending the process, so each operation returns its
// fallback and the test can read the message.
class ValueTest : public ::testing::Test {
protected:
    ValueTest() {
        Runtime_Error_Reset();
        Runtime_Error_SetCapture(true);
        Value_ResetState();
    }
    ~ValueTest() override { Runtime_Error_Reset(); }

    static bool ErrorRaised() { return Runtime_Error_Flag(); }
    static std::string ErrorText() { return Runtime_Error_Flag() ? Runtime_Error_Text() : std::string(); }
    static void ClearError() { Runtime_Error_ClearFlag(); }
};

inline ScriptValue MakeString(const char* text) {
    ScriptValue v;
    v.InitString(text);
    return v;
}

inline std::string TextOf(const ScriptValue& v) {
    std::string out;
    ScriptValue_AppendText(out, v);
    return out;
}

// Makes `v` (in place: an array remembers its owner's address) a 1-row array holding copies of
// the items; the caller still releases the items it made.
inline void SetRow(ScriptValue& v, std::initializer_list<ScriptValue> items) {
    int32_t j = 0;
    for (const ScriptValue& item : items) ScriptValue_SetElement(v, item, j++);
}

inline int32_t Packed(int32_t i, int32_t j) { return i * ARRAY_ROW_STRIDE + j; }

}  // namespace valuetest
