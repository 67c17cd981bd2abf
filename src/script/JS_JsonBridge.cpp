/*
 * Converts between script values and json-c trees. Writing collects an object's properties into
 * one json object and renders it as text. Reading recurses: JS_ValueFromJson chooses by json type,
 * and the object and array readers call it again for their members.
 */
#include "script/JS_JsonBridge.h"

#include <json-c/json.h>

#include "core/Object_Base.h"
#include "core/Value_ObjectModel.h"
#include "data/Json_Convert.h"
#include "script/JS_Array.h"
#include "script/JS_Object.h"
#include "script/JS_PropertyIterator.h"

namespace {

json_object* JsonOfObject(QxObjectBase* object) {
    json_object* json = json_object_new_object();
    PropertyIterator it;
    it.Init(object, PropertyIterator::MASK_ENUMERABLE);
    ScopedValue name;
    while (it.Next(*name)) {
        ScopedValue value;
        JS_GetProperty(object, *value, name->GetText());
        // json_object_object_add takes over the reference to the new value, so it is not released
        // here.
        json_object_object_add(json, name->GetText(), Json_FromValue(*value));
    }
    return json;
}

void ArrayFromJson(json_object* json, ScriptValue& out) {
    const size_t count = json_object_array_length(json);
    ScopedValue array;
    if (!JS_NewArrayObject(*array, 0)) return JS_SetKind(out, VALUE_UNDEFINED);
    QxObjectBase* storage = JS_ElementStorage(array->obj);
    for (size_t k = 0; k < count; ++k) {
        ScopedValue element;
        JS_ValueFromJson(json_object_array_get_idx(json, k), *element);
        if (!JS_ArrayStoreElement(storage, int64_t(k), *element)) break;
        storage->m_slots[k].flags = JS_FLAGS_ALL;
    }
    // The payload moves to `out` by plain assignment; setting the local to undefined afterwards
    // leaves the new array with one owner when the scope ends.
    out.FreePayload();
    out = *array;
    *array = ScriptValue::OfKind(VALUE_UNDEFINED);
}

}  // namespace

void JS_JSON_Stringify(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const ScriptValue value = argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNDEFINED);
    json_object* json =
        value.Kind() == VALUE_OBJECT && value.obj ? JsonOfObject(value.obj) : Json_FromValue(value);
    // The text belongs to the json object, so the result must be set before json_object_put frees
    // it.
    result.SetString(json_object_to_json_string_ext(json, JSON_C_TO_STRING_SPACED));
    json_object_put(json);
}

void JS_ObjectFromJson(json_object* json, ScriptValue& out) {
    QxObjectBase* object = JS_NewObject();
    out.FreePayload();
    out = JS_ObjectValue(object);
    json_object_object_foreach(json, key, member) {
        // json-c holds a json null as a null pointer, hence the first test; {"a":null,"b":1} gives
        // an object with b alone.
        if (!member || json_object_get_type(member) == json_type_null) continue;
        ScopedValue value;
        JS_ValueFromJson(member, *value);
        JS_PutValue(object, key, *value, JS_FLAGS_ALL);
    }
}

void JS_ValueFromJson(json_object* json, ScriptValue& out) {
    switch (json_object_get_type(json)) {
        case json_type_object: return JS_ObjectFromJson(json, out);
        case json_type_array: return ArrayFromJson(json, out);
        // A null that stands alone or in an array is the script's null; members that are null
        // are left out before this.
        case json_type_null: return JS_SetKind(out, VALUE_NULL);
        default:
            out.FreePayload();
            out = ScriptValue::OfKind(VALUE_UNDEFINED);
            Json_ToValue(json, out);
    }
}
