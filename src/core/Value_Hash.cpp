// The value hash behind the named-property table's value keys.
#include "core/Crc32.h"
#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"
#include "core/Value_Ops.h"

namespace {
uint32_t LowWord(const ScriptValue& v) { return uint32_t(uint64_t(v.i64)); }
}  // namespace

uint32_t ScriptValue_Hash(const ScriptValue& v) {
    switch (v.Kind()) {
        case VALUE_REAL:
            return uint32_t(Value_RealToInt32(v.real));
        case VALUE_STRING:
            if (!v.str) return 0;
            return Crc32_String(v.str->text);
        case VALUE_ARRAY:
            return v.arr ? uint32_t(uintptr_t(v.arr->rows)) : 0;
        case VALUE_UNDEFINED:
            // Undefined carries no payload worth reading: every undefined key hashes alike.
            return 0;
        case VALUE_UNSET:
            Runtime_Error("HASH argument is unset");
            return LowWord(v);
        default:
            return LowWord(v);
    }
}
