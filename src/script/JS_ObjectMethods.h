// The methods of Function.prototype (toString, apply, call), Object.prototype.toLocaleString and
// the statics of the Object constructor. The global object's set-up installs them.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

// Puts toString, apply, call and bind on Function.prototype.
void JS_AddFunctionMethods(QxObjectBase* functionPrototype);
// Puts toLocaleString on Object.prototype and the thirteen statics on the Object constructor.
void JS_AddObjectMethods(QxObjectBase* objectConstructor, QxObjectBase* objectPrototype);

// A new Array of O's own property names (internal ones left out) in enumeration order, elements
// flags 7; `mask` 1 keeps the enumerable ones only. False after a thrown RangeError.
bool JS_OwnNamesArray(ScriptValue& result, QxObjectBase* object, uint32_t mask);

void JS_Function_ToString(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Function_Apply(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Function_Call(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_ToLocaleString(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

void JS_Object_GetPrototypeOf(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_GetOwnPropertyDescriptor(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc,
                                        ScriptValue* args);
void JS_Object_GetOwnPropertyNames(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc,
                                   ScriptValue* args);
void JS_Object_Keys(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_Create(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_DefineProperty(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_DefineProperties(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc,
                                ScriptValue* args);
void JS_Object_Seal(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_Freeze(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_PreventExtensions(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc,
                                 ScriptValue* args);
void JS_Object_IsSealed(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_IsFrozen(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_IsExtensible(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
