// STAND-IN for the debugger and the overlay; see the header.
#include "net/Net_Services.h"

void BuiltinImages_Register() {}
void Debug_InitRemoteInterface() {}
void Debug_Tick() {}
void DebugOverlay_PushMarker(uint32_t, const char*) {}
void DebugOverlay_PopMarker() {}
