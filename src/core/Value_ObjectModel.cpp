/*
 * Routes the value layer's object operations through a replaceable table of function pointers. The
 * table starts as the defaults defined here, and installing services overlays the members
 * supplied; the JS_ functions for property lookup and calls forward straight to it. JS_IsCallable
 * asks it only about objects and settles other kinds itself, while JS_ClaimTextVisit works on the
 * object's stamp without the table.
 */
#include "core/Value_ObjectModel.h"

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"

namespace {

void NoProperty(QxObjectBase*, ScriptValue& out, const char*) {
    // The old payload goes first: once the kind is overwritten, nothing tells that a reference was
    // held.
    out.FreePayload();
    out = ScriptValue::OfKind(VALUE_UNSET);
}

bool NoFunctions(QxObjectBase*) { return false; }

int32_t CallNothing(QxObjectBase*, ScriptValue&, const ScriptValue& function, int32_t, ScriptValue*) {
    // An object answers 0, as after a completed call, though nothing ran and the result was not
    // written.
    return function.Kind() == VALUE_OBJECT ? 0 : 1;
}

int32_t NoPrimitive(ScriptValue&, const ScriptValue&, int32_t) { return 1; }

// The ASCII white space of the C library, the answer without the model's Unicode tables.
const char* SkipAsciiWhiteSpace(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    return text;
}

// Initialized by position, so the order must follow the members of ObjectModelServices.
constexpr ObjectModelServices kDefaults{NoProperty, NoFunctions, CallNothing, NoPrimitive, SkipAsciiWhiteSpace};

ObjectModelServices g_services = kDefaults;

}  // namespace

void JS_GetProperty(QxObjectBase* object, ScriptValue& out, const char* name) {
    g_services.getProperty(object, out, name);
}

bool JS_IsCallable(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_OBJECT:
            // A null object is answered here, so the service is asked only about a real one.
            return value.obj && g_services.isFunctionObject(value.obj);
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

int32_t JS_CallValue(QxObjectBase* self, ScriptValue& result, const ScriptValue& function, int32_t argc,
                     ScriptValue* args) {
    return g_services.callValue(self, result, function, argc, args);
}

bool JS_ClaimTextVisit(QxObjectBase* object, int32_t topStamp, int32_t stamp) {
    // With a stored stamp of 3, topStamp 5 and stamp 7, the first claim succeeds and stores 7; a
    // second with the same topStamp fails because 7 is not below 5. This needs a stamp no lower
    // than topStamp.
    if (!object || object->m_textVisitStamp >= topStamp) return false;
    object->m_textVisitStamp = stamp;
    return true;
}

void ObjectModel_InstallServices(const ObjectModelServices& services) {
    // Starting from the defaults keeps a second installation from inheriting members of the first.
    g_services = kDefaults;
    Service_Keep(g_services.getProperty, services.getProperty);
    Service_Keep(g_services.isFunctionObject, services.isFunctionObject);
    Service_Keep(g_services.callValue, services.callValue);
    Service_Keep(g_services.toPrimitive, services.toPrimitive);
    Service_Keep(g_services.skipWhiteSpace, services.skipWhiteSpace);
}

const ObjectModelServices& ObjectModel_Services() { return g_services; }

void ObjectModel_ResetServices() { g_services = kDefaults; }
