// Reference and growth primitives shared by the value files; not for other modules, which go
// through Assign, FreePayload and the element operations.
#pragma once
#include "core/Value_Script.h"

// Adds the reference a copy of `v` holds (string or array), without claiming an array.
void Value_AddRef(const ScriptValue& v);
// Drops the reference `v` holds; `self` is the address the array owner is compared with, which
// differs from &v when `v` is a bit copy of the value that owned the reference.
void Value_Release(ScriptValue& v, const ScriptValue* self);

// Grow to `count` rows or `length` items; new rows are empty and new items real 0. The storage
// grows geometrically, so stores that lengthen an array one element at a time copy it a number of
// times that is logarithmic in its length, not linear.
void Array_GrowRows(ScriptArray* array, int32_t count);
void Array_GrowRow(ScriptArrayRow& row, int32_t length);
