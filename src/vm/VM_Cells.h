// Reading and writing the cells of the value stack. Every cell but a value is one 8-byte slot;
// a value takes 16. Operands in the code are read byte-wise, as the image holds them.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/Value_Script.h"

// Cells and operands lie at any byte offset, so every read copies instead of dereferencing.
template <typename T>
T VM_LoadCell(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline uint32_t VM_OperandWord(const uint8_t* at) { return VM_LoadCell<uint32_t>(at); }
inline int32_t VM_IntCell(const uint8_t* cell) { return VM_LoadCell<int32_t>(cell); }
inline void VM_PutIntCell(uint8_t* cell, int32_t n) {
    std::memset(cell, 0, 8);
    std::memcpy(cell, &n, 4);
}
inline int64_t VM_LongCell(const uint8_t* cell) { return VM_LoadCell<int64_t>(cell); }
inline double VM_DoubleCell(const uint8_t* cell) { return VM_LoadCell<double>(cell); }
inline float VM_FloatCell(const uint8_t* cell) { return VM_LoadCell<float>(cell); }
inline ScriptString* VM_StringCell(const uint8_t* cell) { return VM_LoadCell<ScriptString*>(cell); }
inline void VM_PutStringCell(uint8_t* cell, ScriptString* s) { std::memcpy(cell, &s, sizeof s); }
inline ScriptValue& VM_ValueCell(uint8_t* cell) { return *reinterpret_cast<ScriptValue*>(cell); }
