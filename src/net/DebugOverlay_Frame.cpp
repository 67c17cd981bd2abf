// STAND-IN; see the header for what it leaves undone.
#include "net/DebugOverlay_Frame.h"

#include "core/Options_Runner.h"
#include "net/DebugOverlay_Audio.h"
#include "net/DebugOverlay_Primitives.h"

void DebugOverlay_Draw() {
    const int32_t flags = g_Options.debugOverlayFlags;
    if ((flags & (DEBUG_OVERLAY_AUDIO | DEBUG_OVERLAY_AUDIO_SYNC)) == 0) return;
    DebugOverlay_BeginDraw();
    if (flags & DEBUG_OVERLAY_AUDIO) Audio_DrawDebug();
    if (flags & DEBUG_OVERLAY_AUDIO_SYNC) Audio_DrawSyncDebug();
    DebugOverlay_EndDraw();
}
