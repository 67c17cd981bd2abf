// STAND-IN for native library functions; see the header.
#include "platform/External_Functions.h"

#include "core/Console.h"

int32_t DLL_Define(const char* path, const char*, int32_t, int32_t, const int32_t*, bool) {
    dbg_printf("Cannot load %s: native libraries are not supported yet\n", path ? path : "");
    return -1;
}

void DLL_Call(int32_t, int32_t, ScriptValue*, ScriptValue& result) {
    result.FreePayload();
    result = ScriptValue::FromReal(0);
}

void External_Define(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    dbg_printf("Error defining an external function.\n");
    result = ScriptValue::FromReal(-1);
}

void External_Call(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result = ScriptValue::FromReal(0);
}

void External_Free(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}
