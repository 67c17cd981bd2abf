// What the runner uses of networking, the remote debugger and the debug overlay.
//
// STAND-IN for the built-in images and the overlay's markers: the overlay work brings them,
// keeping these names; until then the overlay draws no markers. The network poll, its shut-down,
// the network builtins and the debugger link (Debug_Link) are real.
#pragma once
#include <cstdint>

#include "net/Debug_Link.h"

void BuiltinImages_Register();

// The frame's network stage, the shut-down of every socket (Net_Table) and the registration of
// the network builtins (Function_Network).
void Network_Poll();
void Network_Shutdown();
void InitNetworkingFunctions();
// Named, coloured timing markers of the overlay: each push is closed by a pop.
void DebugOverlay_PushMarker(uint32_t colour, const char* name);
void DebugOverlay_PopMarker();
