// Function objects, calls and construction.
//
// A function is a script object carrying one of three call properties: "[[Call_Script]]" (a
// script run by the interpreter), "[[Call_Cpp]]" (a builtin routine) or "[[Call_Cpp_Builtin]]"
// (the getter or setter of a builtin variable, reached only through accessor pairs).
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

bool JS_IsFunctionObject(QxObjectBase* object);
// The core's JS_CallValue while the model is installed.
int32_t JS_CallFunctionValue(QxObjectBase* self, ScriptValue& result, const ScriptValue& function, int32_t argc,
                             ScriptValue* args);
// Calls F with this = `self`: 0, or 2 when a script exception is propagating afterwards.
int32_t JS_Call(QxObjectBase* self, ScriptValue& result, QxObjectBase* function, int32_t argc, ScriptValue* args);

// The getter of an accessor pair, with this = `self`, into `out`; the setter with the value.
void JS_CallGetter(QxObjectBase* self, ScriptValue& out, const ScriptValue& pair);
void JS_CallSetter(QxObjectBase* self, const ScriptValue& value, const ScriptValue& pair);

// Builtins: "@@script_ref@@" (argument 0 the script's function id), the [[Construct]] of script
// functions, the Boolean constructor and its call, Function.prototype's call and the Function
// constructor's.
void JS_CreateScriptFunction(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_ConstructScriptObject(ScriptValue& result, CInstance* function, CInstance* other, int32_t argc,
                              ScriptValue* args);
void JS_CreateBooleanObject(ScriptValue& result, CInstance* function, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Boolean_Call(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_ReturnUndefined(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_NoOperation(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// [[HasInstance]]: 0 false, 1 true, 2 when F's prototype slot holds no object.
enum : int32_t { JS_INSTANCE_NO = 0, JS_INSTANCE_YES = 1, JS_INSTANCE_NO_PROTOTYPE = 2 };
int32_t JS_HasInstance(QxObjectBase* function, const ScriptValue& value);

// A function object for a builtin variable's getter (length 0) or setter (length 1).
QxObjectBase* JS_CreateBuiltinFunction(void* routine, int32_t length);
// An accessor pair of such functions; a missing routine leaves its half unset.
QxObjectBase* JS_NewAccessorPair(void* getter, void* setter);

// Slot 0 of a function (or of an object its constructor built): a fresh object whose
// "constructor" is the owner and whose "[[Prototype]]" is Object.prototype.
void JS_MakePrototypeSlot(QxObjectBase* owner);
