#include "script/JS_Put.h"

#include "core/Object_Base.h"
#include "script/JS_Array.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Object.h"

namespace {

// Stores by the object's class: elements of Arrays and Arguments objects live in their storage.
void StoreByClass(QxObjectBase* object, const ScriptValue& value, const char* name, bool throwFlag) {
    if (JS_HasClass(object, "Array")) return JS_Array_Put(object, value, name);
    if (JS_HasClass(object, "Arguments")) return JS_Arguments_PutElement(object, value, name);
    JS_DefineOwnProperty(object, name, value, throwFlag);
}

// The accessor pair stored under the name on the object or the nearest prototype that has the
// name. Property reads call getters, so pairs are looked up where they are stored.
const ScriptValue* StoredPair(QxObjectBase* object, const char* name) {
    constexpr int32_t kLongestChain = 100000;  // as the property reads bound a chain
    for (int32_t k = 0; object && k < kLongestChain; ++k, object = JS_PrototypeOf(object)) {
        const ScriptValue* stored = JS_OwnNamed(object, name);
        if (stored && stored->Kind() != VALUE_UNSET) return JS_IsAccessorPair(*stored) ? stored : nullptr;
    }
    return nullptr;
}

}  // namespace

void JS_Put(QxObjectBase* object, const ScriptValue& value, const char* name, bool throwFlag) {
    if (!object) return;
    if (const ScriptValue* stored = StoredPair(object, name)) {
        const ScriptValue pair = *stored;  // the setter may change the table the view points into
        if (JS_ObjectOf(pair)->GetSlot(1)->Kind() != VALUE_UNSET) return JS_CallSetter(object, value, pair);
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return;
    }
    if (!JS_CanPut(object, name)) {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return;
    }
    ScopedValue own;
    JS_GetOwnProperty(object, *own, name);
    const uint32_t kind = own->Kind();
    if (kind != VALUE_UNSET && kind != VALUE_UNDEFINED) {
        ScriptValue stored = value;  // a view with the property's flags
        stored.flags = own->flags;
        return StoreByClass(object, stored, name, throwFlag);
    }
    ScriptValue fresh = value;
    fresh.flags = JS_FLAGS_ALL;
    // An Arguments element that reads undefined is still a slot of its storage, so the store
    // goes there too, where reads look first.
    StoreByClass(object, fresh, name, throwFlag);
}
