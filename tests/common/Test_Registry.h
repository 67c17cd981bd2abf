// A builtin's entry in the registry, as the registration tests read it.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"

namespace qxtest {

struct BuiltinEntry {
    int32_t index = -1;  // -1: not registered
    int32_t argCount = -99;
    uint8_t flag = 99;
    BuiltinRoutine routine = nullptr;
};

inline BuiltinEntry FindBuiltin(const char* name) {
    BuiltinEntry entry;
    if (!Code_Function_Find(name, entry.index)) return entry;
    const char* found = nullptr;
    Code_Function_GetInfo(entry.index, found, entry.routine, entry.argCount, entry.flag);
    return entry;
}

}  // namespace qxtest
