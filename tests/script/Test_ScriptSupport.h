// Shared fixture of the object model's tests: the model started on its own, with runtime errors
// captured, and fake interpreter hooks where a test needs frames.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Value_Script.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Interpreter.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

namespace scripttest {

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() {
        ResetAll();
        ObjectModel_SetOn(true);
        Runtime_Error_SetCapture(true);
        JS_StartUp();
    }
    ~ScriptTest() override { ResetAll(); }

    static void ResetAll() {
        JS_ResetState();
        JS_ResetInterpreterHooks();
        ObjectBase_ResetState();
        VariableList_ResetState();
        Runtime_Error_Reset();
    }

    static std::string ErrorText() { return Runtime_Error_Flag() ? Runtime_Error_Text() : std::string(); }
};

inline ScriptValue Str(const char* text) {
    ScriptValue v = ScriptValue::OfKind(VALUE_UNDEFINED);
    v.InitString(text);
    return v;
}

inline ScriptValue Real(double d) { return ScriptValue::FromReal(d); }
inline ScriptValue Undefined() { return ScriptValue::OfKind(VALUE_UNDEFINED); }
inline ScriptValue Null() { return ScriptValue::OfKind(VALUE_NULL); }
inline ScriptValue Unset() { return ScriptValue::OfKind(VALUE_UNSET); }

inline ScriptValue WithFlags(ScriptValue v, uint32_t flags) {
    v.flags = flags;
    return v;
}

inline std::string Text(const ScriptValue& v) {
    const char* t = v.GetText();
    return t ? t : "";
}

inline int32_t RefCount(const ScriptValue& v) { return v.Kind() == VALUE_STRING && v.str ? v.str->refCount : 0; }

// A function object whose call is a builtin routine.
inline QxObjectBase* NativeFunction(BuiltinRoutine routine) {
    QxObjectBase* f = JS_NewObject();
    f->AddStringProperty("[[Class]]", "Function", 0);
    f->AddPointerProperty("[[Call_Cpp]]", reinterpret_cast<void*>(routine), 0);
    return f;
}

// An accessor pair of two function objects (either may be null).
inline QxObjectBase* Pair(QxObjectBase* getter, QxObjectBase* setter) {
    QxObjectBase* pair = JS_NewAccessorPairObject();
    if (getter) {
        *pair->GetSlot(0) = JS_ObjectValue(getter);
        pair->GetSlot(0)->kind = VALUE_ACCESSOR;
    }
    if (setter) {
        *pair->GetSlot(1) = JS_ObjectValue(setter);
        pair->GetSlot(1)->kind = VALUE_ACCESSOR;
    }
    return pair;
}

}  // namespace scripttest
