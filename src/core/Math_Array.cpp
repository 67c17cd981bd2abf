/*
 * Reads and stores script array elements through one packed index, row times ARRAY_ROW_STRIDE plus
 * column. The length and height readers check the kind first, while get and set dereference the
 * array at once, so their callers must check.
 */
#include "core/Math_Array.h"

bool Math_IsArray(const ScriptValue& v) { return v.kind == VALUE_ARRAY && v.arr; }

int32_t Math_PackIndex(int32_t i, int32_t j) {
    // Unsigned arithmetic, because overflow in a signed product would be undefined.
    return int32_t(uint32_t(i) * uint32_t(ARRAY_ROW_STRIDE) + uint32_t(j));
}

int32_t Math_ArrayLength1D(const ScriptValue& v) { return Math_ArrayLength2D(v, 0); }

int32_t Math_ArrayLength2D(const ScriptValue& v, int32_t n) {
    if (!Math_IsArray(v) || n < 0 || n >= v.arr->rowCount) return 0;
    return v.arr->rows[n].length;
}

int32_t Math_ArrayHeight(const ScriptValue& v) { return Math_IsArray(v) ? v.arr->rowCount : 0; }

bool Math_ArrayGet(ScriptValue& dest, const ScriptValue& v, int32_t index, MathArrayMiss& miss) {
    // Division truncates toward zero, so index -1 unpacks to row 0, column -1; that is why j is
    // also tested against 0.
    const int32_t i = index / ARRAY_ROW_STRIDE;
    const int32_t j = index % ARRAY_ROW_STRIDE;
    const ScriptArray& array = *v.arr;
    const bool rowExists = i >= 0 && i < array.rowCount;
    const int32_t rowLength = rowExists ? array.rows[i].length : -1;
    if (rowExists && j >= 0 && j < rowLength) {
        dest.Assign(array.rows[i].items[j]);
        return true;
    }
    miss = MathArrayMiss{i, j, array.rowCount, rowLength};
    dest = ScriptValue::FromReal(0.0);
    return false;
}

void Math_ArraySet(const ScriptValue& v, const ScriptValue& x, int32_t index) { v.arr->SetElement(x, index); }
