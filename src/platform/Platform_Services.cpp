// STAND-IN for the platform layer; see the header.
#include "platform/Platform_Services.h"

#include "core/Console.h"
#include "core/Function_Digest.h"

void Platform_Tick() {}
void Platform_Shutdown() {}
void Steam_Update() {}
void Steam_Shutdown() {}
bool Extension_Prepare() { return true; }
bool Extension_RunInitFunctions() { return true; }
bool Extension_RunFinalFunctions() { return true; }
void InitSteamFunctions() {}
void InitPushFunctions() {}
// The digest and Base64 builtins belong to the platform family and exist already.
void InitTarrowFunctions() { Function_Digest_Init(); }
void InitWin8Functions() {}

void External_Define(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    dbg_printf("Error defining an external function.\n");
    result = ScriptValue::FromReal(-1);
}

void External_Call(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result = ScriptValue::FromReal(0);
}

void External_Free(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}
