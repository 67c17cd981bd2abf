/*
 * Builds the Arguments object of a call and answers property reads on it. The argument values are
 * copied into a separate storage object in slot 1. A property name is first parsed as an element
 * index; names that give none, or one beyond the storage, go to the ordinary property lookup.
 */
#include "script/JS_Arguments.h"

#include <algorithm>
#include <climits>

#include "core/Object_Base.h"
#include "script/JS_Convert.h"
#include "script/JS_Object.h"

namespace {

constexpr uint32_t kLengthFlags = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// F's "length" as a count of elements: truncated, never negative, never beyond what a slot count holds.
int32_t DeclaredLength(QxObjectBase* function) {
    // With no function the storage is sized by the arguments alone.
    if (!function) return 0;
    ScopedValue length;
    JS_GetProperty(function, *length, "length");
    if (length->Kind() == VALUE_UNSET) return 0;
    const double n = JS_ToInteger(*length);
    return n > 0 ? int32_t(std::min(n, double(INT32_MAX / 64))) : 0;
}

}  // namespace

int64_t JS_ElementIndex(const char* name) {
    if (!*name) return -1;
    int64_t index = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        index = index * 10 + (*p - '0');
        // Tested after each digit, so a long name cannot overflow the 64-bit sum: "2147483647" is
        // accepted, "2147483648" gives -1.
        if (index > INT32_MAX) return -1;
    }
    return index;
}

void JS_CreateArgumentsObject(ScriptValue& out, QxObjectBase* function, int32_t argc, ScriptValue* args, bool strict) {
    argc = std::max(argc, 0);
    QxObjectBase* object = JS_NewObject();
    object->AddRealProperty("[[Extensible]]", 1, 0);
    object->AddPointerProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_Arguments_GetOwnProperty), 0);
    object->AddStringProperty("[[Class]]", "Arguments", 0);
    object->AddRealProperty("length", argc, kLengthFlags);
    // A function declaring three parameters and called with one argument gets three slots, the
    // last two undefined, while "length" stays 1.
    QxObjectBase* storage = QxObjectBase_Create(std::max(argc, DeclaredLength(function)), VALUE_UNDEFINED, false);
    *object->GetSlot(1) = JS_ObjectValue(storage);
    for (int32_t k = argc - 1; k >= 0; --k) {
        ScriptValue* element = storage->GetSlot(k);
        element->Assign(args[k]);
        element->flags = JS_FLAGS_ALL;
    }
    if (!strict && function) {
        ScriptValue callee = JS_ObjectValue(function);
        callee.flags = kLengthFlags;
        JS_DefineOwnProperty(object, "callee", callee, false);
    }
    out.FreePayload();
    out = JS_ObjectValue(object);
}

void JS_Arguments_GetOwnProperty(QxObjectBase* object, ScriptValue& out, const char* name) {
    const int64_t index = JS_ElementIndex(name);
    QxObjectBase* storage = JS_ObjectOf(*object->GetSlot(1));
    if (index < 0 || !storage || index >= storage->m_slotCount) return JS_GetOwnPropertyDefault(object, out, name);
    out.Assign(*storage->GetSlot(int32_t(index)));
}
