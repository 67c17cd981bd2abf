// STAND-IN for the object model's services; see the header.
#include "core/Value_ObjectModel.h"

#include "core/Error_Runtime.h"

void JS_GetProperty(QxObjectBase*, ScriptValue& out, const char*) {
    out.FreePayload();
    out.kind = VALUE_UNSET;
}

bool JS_IsCallable(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_OBJECT:  // only function objects are callable, and none exist
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
            return false;
        default:
            Runtime_Error("unhandled type for JS_IsCallable");
            return false;
    }
}

void JS_CallValue(QxObjectBase*, ScriptValue&, const ScriptValue&, int32_t, ScriptValue*) {}

bool JS_ClaimTextVisit(QxObjectBase*, int32_t, int32_t) { return false; }
