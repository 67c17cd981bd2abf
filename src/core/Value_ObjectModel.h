// The operations of the script object model that the value layer calls.
//
// The object model sits above the core, so it installs these at start-up
// (ObjectModel_InstallServices). Until then, and in programs without it, they answer as for a
// value that is not an object: nothing is found, nothing is callable, nothing is called.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

// Looks `name` up on the object and its prototype chain; `out` (its old payload released) gets
// a copy of the first value found, references taken, or kind VALUE_UNSET when none has it.
void JS_GetProperty(QxObjectBase* object, ScriptValue& out, const char* name);

// True for a function object; false for reals, strings, undefined, unset, int32, int64, null and
// bools; any other kind is the runtime error "unhandled type for JS_IsCallable".
bool JS_IsCallable(const ScriptValue& value);

// Calls a function object (kind VALUE_OBJECT) with `self` as this-object and stores its return
// value in `result`. 0 after a call, 1 when the value is not an object, 2 when a script exception
// is propagating afterwards.
int32_t JS_CallValue(QxObjectBase* self, ScriptValue& result, const ScriptValue& function, int32_t argc,
                     ScriptValue* args);

// The text form's guard against printing an object twice in one conversion: true when the
// object's text-visit stamp is below `topStamp`, which then becomes `stamp`.
bool JS_ClaimTextVisit(QxObjectBase* object, int32_t topStamp, int32_t stamp);

// What the object model lends the core. A member left null keeps the answer of a runner
// without objects.
struct ObjectModelServices {
    void (*getProperty)(QxObjectBase* object, ScriptValue& out, const char* name);
    // Whether an object is a function object: what JS_IsCallable asks of objects.
    bool (*isFunctionObject)(QxObjectBase* object);
    int32_t (*callValue)(QxObjectBase* self, ScriptValue& result, const ScriptValue& function, int32_t argc,
                         ScriptValue* args);
    // An object's primitive for the number conversion: 0, 1 (none) or 2 (exception), as
    // JS_ToNumber answers.
    int32_t (*toPrimitive)(ScriptValue& out, const ScriptValue& object, int32_t hint);
    // Where the number grammar's white space at the start of `text` (not null) ends, read by
    // whole code points.
    const char* (*skipWhiteSpace)(const char* text);
};
void ObjectModel_InstallServices(const ObjectModelServices& services);

// How a table of services keeps its defaults: a member takes the replacement unless it is null.
template <typename F>
void Service_Keep(F& member, F replacement) {
    if (replacement) member = replacement;
}

const ObjectModelServices& ObjectModel_Services();
void ObjectModel_ResetServices();  // back to the answers of a runner without objects
