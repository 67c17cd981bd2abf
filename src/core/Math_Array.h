// The array accessors that compiled code reaches through builtins. They work on the array that
// a value refers to, shared with the caller's variable: stores go into that array in place, with
// no copy-on-write, and reads never claim it.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

// True when the whole kind word is the array kind and an array is behind it.
bool Math_IsArray(const ScriptValue& v);

// The packed index of element (i, j) in 32-bit arithmetic (wrapping, as compiled code packs).
int32_t Math_PackIndex(int32_t i, int32_t j);

// Row 0's length; 0 for anything but an array and for an array without rows.
int32_t Math_ArrayLength1D(const ScriptValue& v);
// Row n's length; 0 for anything but an array and for n outside its rows.
int32_t Math_ArrayLength2D(const ScriptValue& v, int32_t n);
// The number of rows; 0 for anything but an array.
int32_t Math_ArrayHeight(const ScriptValue& v);

// Where an element read missed: the indices asked for and the bounds met.
struct MathArrayMiss {
    int32_t i;
    int32_t j;
    int32_t rowCount;
    int32_t rowLength;  // -1 when the row does not exist
};

// dest (holding nothing) becomes a copy of the element at the packed index of array `v`, which
// must satisfy Math_IsArray. Out of range: false, dest real 0 and `miss` says where.
bool Math_ArrayGet(ScriptValue& dest, const ScriptValue& v, int32_t index, MathArrayMiss& miss);
// Stores a copy of x at the packed index, growing the array; a negative index stores nothing.
void Math_ArraySet(const ScriptValue& v, const ScriptValue& x, int32_t index);
