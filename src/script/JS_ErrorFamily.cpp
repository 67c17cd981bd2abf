#include "script/JS_ErrorFamily.h"

#include <string>

#include "core/Object_Base.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"

namespace {

constexpr uint32_t kHidden = 0;
constexpr uint32_t kMethod = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

void PutFunction(QxObjectBase* on, const char* name, BuiltinRoutine routine, int32_t length, uint32_t flags) {
    JS_PutValue(on, name, JS_ObjectValue(JS_MakeBuiltinFunction(routine, length, false)), flags);
}

// The text of a property read by [[Get]]; false with an exception propagating.
bool PropertyText(QxObjectBase* object, const char* name, std::string& out) {
    ScopedValue value(ScriptValue::OfKind(VALUE_UNDEFINED));
    JS_GetValue(object, *value, name);
    if (JS_ExceptionPending()) return false;
    ScopedValue text;
    const int32_t rc = JS_ToString(*text, *value);
    if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError("NoMessage");
    if (rc != JS_CONVERT_OK) return false;
    out = text->GetText() ? text->GetText() : "";
    return true;
}

}  // namespace

void JS_Error_ToString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    if (!object || !JS_HasClass(object, "Error")) return JS_ThrowTypeError("NoMessage");
    std::string name, message;
    if (!PropertyText(object, "name", name) || !PropertyText(object, "message", message)) return;
    const std::string text = name.empty() ? message : message.empty() ? name : name + ": " + message;
    result.SetString(text.c_str());
}

void JS_InstallErrorToString(QxObjectBase* prototype) {
    PutFunction(prototype, "toString", JS_Error_ToString, 0, kHidden);
}

void JS_InstallRegExp(QxObjectBase* global) {
    QxObjectBase* prototype = JS_NewObject();
    prototype->AddStringProperty("[[Class]]", "RegExp", kHidden);
    for (const char* name : {"toString", "exec", "test"}) PutFunction(prototype, name, JS_Unimplemented, 0, kMethod);
    QxObjectBase* constructor = JS_MakeConstructor(JS_Unimplemented, JS_Unimplemented, 0, prototype);
    JS_PutValue(global, "RegExp", JS_ObjectValue(constructor), kHidden);
}
