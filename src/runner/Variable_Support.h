// What the builtin-variable lists share: reading a written value by the lists' conventions, writing
// results, the slot rule, and a table form for registering a list in its order.
//
// Conventions: "rounded" is the nearest integer with halves to even (2.5 gives 2, 3.5 gives 4);
// "flag" is rounded and then at least 1; "single" narrows to a 32-bit float first. Every result
// reads back as a real.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>

#include "core/Value_Convert.h"
#include "core/Value_Script.h"
#include "core/Variable_BuiltIn.h"

class CInstance;

// The one rounding of every setter that stores an integer; out-of-range values and NaN give
// INT32_MIN like every other conversion of ours.
inline int32_t Variable_Round(double value) { return Value_RealToInt32(std::nearbyint(value)); }
// Rounded to 64 bits for fields kept as unsigned 32-bit numbers (colours): the low 32 bits.
inline uint32_t Variable_RoundU32(double value) {
    return uint32_t(uint64_t(Value_RealToInt64(std::nearbyint(value))));
}
inline bool Variable_Flag(double value) { return Variable_Round(value) >= 1; }
// Narrowed to single precision, then rounded.
inline int32_t Variable_RoundSingle(double value) { return Variable_Round(double(Value_RealToFloat(value))); }

// Slot arguments outside [0, count) (the no-index value among them) address slot 0.
inline int32_t Variable_Slot(int32_t arrayIndex, int32_t count) {
    return arrayIndex >= 0 && arrayIndex < count ? arrayIndex : 0;
}

// A field as it reads back: byte flags as 0 or 1, integers and floats widened.
inline double Variable_FieldReal(bool field) { return field ? 1.0 : 0.0; }
inline double Variable_FieldReal(int32_t field) { return field; }
inline double Variable_FieldReal(uint32_t field) { return field; }
inline double Variable_FieldReal(float field) { return field; }

// The written value as a real.
inline double Variable_Real(ScriptValue* value) { return value->AsReal(); }

// Results: the output's old payload is released first.
inline bool Variable_PutReal(ScriptValue* out, double value) {
    out->FreePayload();
    *out = ScriptValue::FromReal(value);
    return true;
}
inline bool Variable_PutValue(ScriptValue* out, const ScriptValue& value) {
    out->FreePayload();
    *out = value;
    return true;
}
inline bool Variable_PutText(ScriptValue* out, const char* text) {
    out->SetString(text ? text : "");
    return true;
}

// One row of a list: registered in table order, so the row's position fixes the variable's id.
struct VariableRow {
    const char* name;
    BuiltinVariableGetter get;
    BuiltinVariableSetter set;  // null: read-only
};
inline void Variable_AddRows(std::span<const VariableRow> rows) {
    for (const VariableRow& row : rows) Variable_BuiltIn_Add(row.name, row.get, row.set);
}
