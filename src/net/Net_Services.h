// What the runner uses of networking, the remote debugger and the debug overlay.
//
// STAND-IN for the debugger and the overlay: the debugger work brings them, keeping these names;
// until then the overlay draws no markers. The network poll, its shut-down and the network
// builtins are real (Net_Table, Function_Network).
#pragma once
#include <cstdint>

class IBuffer;
class qxSocket;

void BuiltinImages_Register();
void Debug_InitRemoteInterface();
void Debug_Tick();

// The debugger link's entry points that a debugger server calls. STAND-IN: no request is acted
// on and nothing is answered. A debugger's handshake marks the link connected and its leaving
// marks it disconnected and running (Debug_IsConnected, Debug_IsPaused); the stand-in keeps a
// record of the requests handed to it so that the server's routing can be seen.
void ProcessDebugPacket(qxSocket* client, IBuffer* reply, const uint8_t* packet, int32_t length);
void DebuggerDestroyIPSocket();
void Debug_ClearAllBreakpoints();
void Debug_SetPaused(bool paused);
bool Debug_IsPaused();
struct DebugLinkRecord {
    int32_t packets = 0;         // requests handed to ProcessDebugPacket
    qxSocket* client = nullptr;  // ... the last one's client,
    int32_t length = 0;          // its length
    int32_t replyPosition = -1;  // and its reply buffer's cursor at the call
    int32_t breakpointClears = 0;
    int32_t announcementStops = 0;  // DebuggerDestroyIPSocket calls
};
const DebugLinkRecord& Debug_LinkRecord();
// Not paused, nothing recorded.
void Debug_ResetLink();

// The frame's network stage, the shut-down of every socket (Net_Table) and the registration of
// the network builtins (Function_Network).
void Network_Poll();
void Network_Shutdown();
void InitNetworkingFunctions();
// Named, coloured timing markers of the overlay: each push is closed by a pop.
void DebugOverlay_PushMarker(uint32_t colour, const char* name);
void DebugOverlay_PopMarker();
