// What the runner uses of networking, the remote debugger and the debug overlay: the network
// poll, its shut-down, the network builtins, the debugger link (Debug_Link) and the overlay's
// markers (DebugOverlay_Markers).
#pragma once
#include <cstdint>

#include "net/Debug_Link.h"

// The frame's network stage, the shut-down of every socket (Net_Table) and the registration of
// the network builtins (Function_Network).
void Network_Poll();
void Network_Shutdown();
void InitNetworkingFunctions();
// Named, coloured timing markers of the overlay (DebugOverlay_Markers): each push is closed by a
// pop.
void DebugOverlay_PushMarker(uint32_t colour, const char* name);
void DebugOverlay_PopMarker();
