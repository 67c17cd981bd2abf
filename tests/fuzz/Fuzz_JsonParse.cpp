// Arbitrary text handed to the script's own JSON.parse (as a script string, so it ends at its
// first NUL byte), and whatever that built written again by JSON.stringify. Syntax errors are
// thrown as script exceptions, which are dropped before the next step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

namespace {

// JSON's member `name`, held by the global object.
QxObjectBase* JsonMember(const char* name) {
    ScopedValue json, member;
    JS_GetValue(GlobalVariableObject, *json, "JSON");
    if (QxObjectBase* object = JS_ObjectOf(*json)) JS_GetValue(object, *member, name);
    return JS_ObjectOf(*member);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjectModel_SetOn(true);
    Runtime_Error_SetCapture(true);
    JS_StartUp();
    GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
    JS_InitBuiltinObjects();

    ScriptValue text = ScriptValue::OfKind(VALUE_UNDEFINED);
    text.InitString(std::string(reinterpret_cast<const char*>(data), size).c_str());
    ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_Call(GlobalVariableObject, value, JsonMember("parse"), 1, &text);
    const bool parsed = !JS_ExceptionPending();
    JS_ResetExceptionState();
    if (parsed) {
        ScriptValue written = ScriptValue::OfKind(VALUE_UNDEFINED);
        JS_Call(GlobalVariableObject, written, JsonMember("stringify"), 1, &value);
        JS_ResetExceptionState();
        written.FreePayload();
    }
    value.FreePayload();
    text.FreePayload();

    JS_ResetState();
    GlobalVariableObject = nullptr;
    ObjectBase_ResetState();
    VariableList_ResetState();
    Runtime_Error_Reset();
    return 0;
}
