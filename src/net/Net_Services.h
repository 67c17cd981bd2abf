// What the runner uses of networking, the remote debugger and the debug overlay.
//
// STAND-IN for the debugger and the overlay: the debugger work brings them, keeping these names;
// until then the overlay draws no markers. The network poll, its shut-down and the network
// builtins are real (Net_Table, Function_Network).
#pragma once
#include <cstdint>

void BuiltinImages_Register();
void Debug_InitRemoteInterface();
void Debug_Tick();
// The frame's network stage, the shut-down of every socket (Net_Table) and the registration of
// the network builtins (Function_Network).
void Network_Poll();
void Network_Shutdown();
void InitNetworkingFunctions();
// Named, coloured timing markers of the overlay: each push is closed by a pop.
void DebugOverlay_PushMarker(uint32_t colour, const char* name);
void DebugOverlay_PopMarker();
