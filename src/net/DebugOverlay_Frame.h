// The debug overlay's end of frame, drawn over the finished frame before it is presented.
//
// STAND-IN until the overlay is built: its flag word is the runner options' overlay word
// (g_Options.debugOverlayFlags: "-audiodebug" sets the bit of value 16, audio_debug and
// audio_sync_group_debug replace the whole word), and of its views only the two audio views are
// drawn, the per-source view for bit 16 and the sync-group view for bit 32. There is no menu,
// banner or timing display yet.
#pragma once

void DebugOverlay_Draw();
