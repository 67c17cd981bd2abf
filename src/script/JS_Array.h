// Array and Arguments objects: their elements live apart from their named properties, in an
// element-storage object held in slot 1 (slots 0..length-1 are the elements, the slot count is the
// length). This file holds that storage and the routines that reach elements through it.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

// Stop codes of sorting: an exception is propagating, or a conversion failed or the comparison
// function cannot be called.
enum : int32_t {
    JS_SORT_EXCEPTION = -4,
    JS_SORT_FAILED = -5,
};

// A new Array object with `count` missing elements (length and capacity `count`) into `result`;
// false (result untouched) after a RangeError when the storage cannot be had.
bool JS_NewArrayObject(ScriptValue& result, int32_t count);
// The element storage of an Array or Arguments object, or null.
QxObjectBase* JS_ElementStorage(QxObjectBase* object);
// Stores a copy of `value` (flags 6) at `index` of an Array's storage, growing it by half again as
// needed; false after a RangeError "Unable to resize array" when that size cannot be had.
bool JS_ArrayStoreElement(QxObjectBase* storage, int64_t index, const ScriptValue& value);
// A whole-number key from 0 to 2^31-1 on an Array stores the element; any other key (or a store
// that failed) keeps a copy of the value under the key itself.
void JS_ArrayPutByValue(const ScriptValue& objectValue, const ScriptValue& key, const ScriptValue& value);
// [[DefineOwnProperty]] and [[Put]] of Arrays: element names store elements, others go to the
// generic routines.
int32_t JS_Array_DefineOwnProperty(QxObjectBase* array, const char* name, const ScriptValue& desc, bool throwFlag);
void JS_Array_Put(QxObjectBase* array, const ScriptValue& value, const char* name);

void JS_Array_GetOwnProperty(QxObjectBase* array, ScriptValue& out, const char* name);
// The element or property a key names, into `out` (references taken): an Array answers every
// numeric key (undefined outside its length); other objects look for a property keyed by the
// value. False when nothing answers (non-objects, an Array asked by a non-numeric key).
bool JS_ArrayObjectAccess(const ScriptValue& objectValue, const ScriptValue& key, ScriptValue& out);
// An element name inside the storage writes the element; every other name, and an index at or
// beyond the storage's length, becomes a named property.
void JS_Arguments_PutElement(QxObjectBase* object, const ScriptValue& value, const char* name);

void JS_Array_GetLength(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_SetLength(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_IsArray(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_IndexOf(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_LastIndexOf(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_Unshift(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_ToString(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// A comparison of two values for sorting: below 0, 0, above 0, or a stop code.
using JS_SortCompare = int32_t (*)(const ScriptValue& context, const ScriptValue& a, const ScriptValue& b);
// Quicksorts values[first..last] (raw 16-byte moves, no reference counting); 0 or a stop code.
int32_t JS_SortRange(ScriptValue* values, int32_t first, int32_t last, const ScriptValue& context,
                     JS_SortCompare compare);
// By a script comparison function (the context): its result's sign, truncated (0.5 is equal).
int32_t JS_SortCompareWithFunction(const ScriptValue& comparefn, const ScriptValue& x, const ScriptValue& y);
// Undefined last, else by text, bytewise.
int32_t JS_SortCompareDefault(const ScriptValue& context, const ScriptValue& x, const ScriptValue& y);
// A conversion's code as a stop code: 1 gives -5, 2 gives -4, anything else 0.
int32_t JS_SortResultCode(int32_t code);
