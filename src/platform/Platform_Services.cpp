// STAND-IN for the platform layer; see the header.
#include "platform/Platform_Services.h"

void Platform_Tick() {}
void Platform_Shutdown() {}
void Steam_Update() {}
void Steam_Shutdown() {}
bool Extension_Prepare() { return true; }
bool Extension_RunInitFunctions() { return true; }
bool Extension_RunFinalFunctions() { return true; }
void InitSteamFunctions() {}
void InitPushFunctions() {}
void InitTarrowFunctions() {}
void InitWin8Functions() {}
