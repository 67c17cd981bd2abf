#include "net/Debug_Values.h"

#include "core/Value_Script.h"
#include "net/Debug_Wire.h"

void Debug_WriteValue(DebugReply& reply, const ScriptValue& value) {
    reply.U32(value.kind);
    switch (value.kind & 0x0FFFFFFFu) {
    case VALUE_REAL:
    case VALUE_BOOL: reply.F64(value.real); return;
    case VALUE_STRING: reply.Text(value.GetText()); return;
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT: reply.U64(0); return;
    case VALUE_INT32: reply.S32(value.i32); return;
    case VALUE_INT64: reply.U64(uint64_t(value.i64)); return;
    default: return;
    }
}
