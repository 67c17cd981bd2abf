// The overlay's taps: two sequences of taps on a 10 x 10 grid over the window open the banner
// and then the menu; taps on the banner's CLOSE and on the menu's lines switch views.
// Positions are in the window's base size, from its top left.
#pragma once
#include <cstdint>

inline constexpr int32_t DEBUG_OVERLAY_BANNER = 0x1;
inline constexpr int32_t DEBUG_OVERLAY_MENU = 0x8;

// An entry: bits 0-7 cell x, 8-15 cell y, 16-23 tolerance in cells.
inline constexpr uint32_t DebugOverlay_TapEntry(uint32_t x, uint32_t y, uint32_t tolerance) {
    return x | y << 8 | tolerance << 16;
}
extern const uint32_t DEBUG_OVERLAY_BANNER_SEQUENCE[7];
extern const uint32_t DEBUG_OVERLAY_MENU_SEQUENCE[8];

// One tap at (mx, my) against the sequence: true when it completes it. A tap off the grid
// neither advances nor resets the progress; a tap on a wrong cell resets it.
bool DebugOverlay_CheckTapSequence(const uint32_t* sequence, int32_t length, int32_t mx, int32_t my);
// One tap against the flag word (the banner, the menu and the views it switches).
void DebugOverlay_HandleTap(int32_t mx, int32_t my);
// Reads the mouse of the frame and handles its tap, if any.
void DebugOverlay_HandleInput();
void DebugOverlay_ResetInput();
