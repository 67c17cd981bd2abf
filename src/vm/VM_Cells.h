// Reading and writing the cells of the value stack. Every cell but a value is one 8-byte slot;
// a value takes 16. Operands in the code are read byte-wise, as the image holds them.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/Value_Script.h"

inline uint32_t VM_OperandWord(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

inline int32_t VM_IntCell(const uint8_t* cell) {
    int32_t n;
    std::memcpy(&n, cell, 4);
    return n;
}
inline void VM_PutIntCell(uint8_t* cell, int32_t n) {
    std::memset(cell, 0, 8);
    std::memcpy(cell, &n, 4);
}
inline int64_t VM_LongCell(const uint8_t* cell) {
    int64_t n;
    std::memcpy(&n, cell, 8);
    return n;
}
inline double VM_DoubleCell(const uint8_t* cell) {
    double d;
    std::memcpy(&d, cell, 8);
    return d;
}
inline float VM_FloatCell(const uint8_t* cell) {
    float f;
    std::memcpy(&f, cell, 4);
    return f;
}
inline ScriptString* VM_StringCell(const uint8_t* cell) {
    ScriptString* s;
    std::memcpy(&s, cell, sizeof s);
    return s;
}
inline void VM_PutStringCell(uint8_t* cell, ScriptString* s) { std::memcpy(cell, &s, sizeof s); }
inline ScriptValue& VM_ValueCell(uint8_t* cell) { return *reinterpret_cast<ScriptValue*>(cell); }
