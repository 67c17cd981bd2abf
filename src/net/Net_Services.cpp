// STAND-IN for the debugger and the overlay; see the header.
#include "net/Net_Services.h"

#include "data/Buffer_Core.h"

namespace {

struct DebugLinkState {
    bool paused = false;
    DebugLinkRecord record;
};

DebugLinkState& Link() {
    static DebugLinkState state;
    return state;
}

}  // namespace

void BuiltinImages_Register() {}
void Debug_InitRemoteInterface() {}
void Debug_Tick() {}

void ProcessDebugPacket(qxSocket* client, IBuffer* reply, const uint8_t*, int32_t length) {
    DebugLinkRecord& r = Link().record;
    ++r.packets;
    r.client = client;
    r.length = length;
    r.replyPosition = reply ? reply->m_cursor : -1;
}

void DebuggerDestroyIPSocket() { ++Link().record.announcementStops; }
void Debug_ClearAllBreakpoints() { ++Link().record.breakpointClears; }
void Debug_SetPaused(bool paused) { Link().paused = paused; }
bool Debug_IsPaused() { return Link().paused; }
const DebugLinkRecord& Debug_LinkRecord() { return Link().record; }
void Debug_ResetLink() { Link() = DebugLinkState{}; }

void DebugOverlay_PushMarker(uint32_t, const char*) {}
void DebugOverlay_PopMarker() {}
