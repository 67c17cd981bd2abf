// STAND-IN for the built-in images and the overlay's markers; see the header.
#include "net/Net_Services.h"

void BuiltinImages_Register() {}

void DebugOverlay_PushMarker(uint32_t, const char*) {}
void DebugOverlay_PopMarker() {}
