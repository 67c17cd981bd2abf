// The methods of Array.prototype that work on any object through [[Get]], [[Put]] and [[Delete]]
// (join, toLocaleString, pop, push, reverse, shift, slice, splice, concat), the ones that read an
// Array's element storage directly (sort and the callback methods), and the Array constructor.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

// Puts the methods on Array.prototype.
void JS_AddArrayMethods(QxObjectBase* arrayPrototype);

// Called or constructed alike: one number argument is a length, anything else the elements.
void JS_Array_Construct(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

void JS_Array_Join(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_ToLocaleString(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Pop(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Push(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Reverse(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Shift(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Slice(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Splice(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Concat(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Sort(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Every(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Some(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_ForEach(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Map(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Filter(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Reduce(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_ReduceRight(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
