// What the runner uses of networking, the remote debugger and the debug overlay.
//
// STAND-IN: the networking work brings sockets, the debugger and the overlay. Until then there is
// nothing to poll or serve and the overlay draws no markers. The networking work replaces this
// file and keeps these names.
#pragma once
#include <cstdint>

void BuiltinImages_Register();
void Debug_InitRemoteInterface();
void Debug_Tick();
void Network_Poll();
void Network_Shutdown();
void InitNetworkingFunctions();
// Named, coloured timing markers of the overlay: each push is closed by a pop.
void DebugOverlay_PushMarker(uint32_t colour, const char* name);
void DebugOverlay_PopMarker();
