// The global object of the object model and the standard built-in objects made at start-up: the
// shape every built-in function shares, the global functions parseInt and parseFloat, the
// builtin-names object ("vn") through which scripts reach the runner's own functions, constants
// and variables, and the routine of built-ins that are present but not implemented.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

// A new built-in function object: class "Function", the routine as "[[Call_Cpp]]", "length", and
// "[[Construct]]" (a new plain object) when `constructible`.
QxObjectBase* JS_MakeBuiltinFunction(BuiltinRoutine routine, int32_t length, bool constructible);

// Builds the standard objects on the game's global-variable object, which becomes the script
// global object: Function, the global properties and "vn", Object, Array, Math, Boolean and the
// error family, in that order. Objects whose constructors come later are not made yet.
void JS_InitBuiltinObjects();
// Gives `names` an accessor pair (flags enumerable) for every builtin variable that is a global
// name (the global object) or that is not (each new instance).
void JS_AddBuiltinAccessors(QxObjectBase* names, bool globals);
// A constructor over the routines whose prototype slot holds `prototype`, and the prototype's
// "constructor".
QxObjectBase* JS_MakeConstructor(BuiltinRoutine routine, BuiltinRoutine construct, int32_t length,
                                 QxObjectBase* prototype);

// A ReferenceError "unimplemented function": built-ins that are present but not implemented.
void JS_Unimplemented(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_ParseInt(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_ParseFloat(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// The array literal: a new Array of the arguments (flags 7).
void JS_NewArrayLiteral(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
