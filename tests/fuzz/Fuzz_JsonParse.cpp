// Arbitrary text parsed as JSON, made into script values and written again.
#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "script/JS_Global.h"
#include "script/JS_JsonBridge.h"
#include "script/JS_Standard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjectModel_SetOn(true);
    Runtime_Error_SetCapture(true);
    JS_StartUp();
    GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
    JS_InitBuiltinObjects();

    json_tokener* tokener = json_tokener_new();
    json_object* json = json_tokener_parse_ex(tokener, reinterpret_cast<const char*>(data), int(size));
    json_tokener_free(tokener);
    if (json) {
        ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);
        JS_ValueFromJson(json, value);
        json_object_put(json);
        ScriptValue text = ScriptValue::OfKind(VALUE_UNDEFINED);
        JS_JSON_Stringify(text, nullptr, nullptr, 1, &value);
        text.FreePayload();
        value.FreePayload();
    }

    JS_ResetState();
    GlobalVariableObject = nullptr;
    ObjectBase_ResetState();
    VariableList_ResetState();
    Runtime_Error_Reset();
    return 0;
}
