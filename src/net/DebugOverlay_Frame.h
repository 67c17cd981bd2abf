// The debug overlay's end of frame, drawn over the finished frame before it is presented: the
// frame's rate is measured every frame; by the flag word (g_Options.debugOverlayFlags) it draws
// the timing bars with the rate line (bit 1), the banner (bit 0) with its menu (bit 3), and the
// two audio views (bits 4 and 5). Taps open the banner and the menu (DebugOverlay_Input).
#pragma once

void DebugOverlay_Draw();
// The timing bars of the frame's markers across the window's base width, with quarter lines.
void DebugOverlay_DrawBars();
void DebugOverlay_DrawBanner();
