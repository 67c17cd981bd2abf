// The operations of the script object model that the value layer calls.
//
// STAND-IN: the object model is off in this runner's games, so no value ever holds a live script
// object. These answer as for a value that is not an object; the object model replaces this file
// and keeps the interface.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

// Looks `name` up on the object and its prototype chain; `out` gets a copy of the first value
// found, or kind VALUE_UNSET when none has it. (Stand-in: never found.)
void JS_GetProperty(QxObjectBase* object, ScriptValue& out, const char* name);

// True for a function object; false for reals, strings, undefined, unset, int32, int64, null and
// bools; any other kind is the runtime error "unhandled type for JS_IsCallable".
bool JS_IsCallable(const ScriptValue& value);

// Calls a function object (kind VALUE_OBJECT) with `self` as this-object and stores its return
// value in `result`; for any other kind nothing happens. (Stand-in: nothing happens.)
void JS_CallValue(QxObjectBase* self, ScriptValue& result, const ScriptValue& function, int32_t argc,
                  ScriptValue* args);

// The text form's guard against printing an object twice in one conversion: true when the
// object's text-visit stamp is below `topStamp`, which then becomes `stamp`. (Stand-in: false,
// as there are no objects to print.)
bool JS_ClaimTextVisit(QxObjectBase* object, int32_t topStamp, int32_t stamp);
