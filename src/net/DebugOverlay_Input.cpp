/*
 * Turns mouse releases into changes of the overlay's flag word. A release is scaled from window to
 * base size, then tested against the sequence that opens the banner or, once that is open, against
 * its close area and the menu's sequence or lines. One progress counter serves both sequences and
 * lives between frames, with no time limit between taps.
 */
#include "net/DebugOverlay_Input.h"

#include "core/Options_Runner.h"
#include "input/IO_Main.h"
#include "render/GR_Window.h"

// Ours: the four corners and back for the banner, a cross through the centre for the menu.
const uint32_t DEBUG_OVERLAY_BANNER_SEQUENCE[7] = {
    DebugOverlay_TapEntry(0, 0, 1), DebugOverlay_TapEntry(9, 0, 1), DebugOverlay_TapEntry(9, 9, 1),
    DebugOverlay_TapEntry(0, 9, 1), DebugOverlay_TapEntry(0, 0, 1), DebugOverlay_TapEntry(9, 9, 1),
    DebugOverlay_TapEntry(0, 0, 1)};
const uint32_t DEBUG_OVERLAY_MENU_SEQUENCE[8] = {
    DebugOverlay_TapEntry(5, 1, 1), DebugOverlay_TapEntry(5, 8, 1), DebugOverlay_TapEntry(1, 5, 1),
    DebugOverlay_TapEntry(8, 5, 1), DebugOverlay_TapEntry(5, 5, 1), DebugOverlay_TapEntry(5, 1, 1),
    DebugOverlay_TapEntry(5, 8, 1), DebugOverlay_TapEntry(5, 5, 1)};

namespace {

struct InputState {
    int32_t progress = 0;  // shared by both sequences
};

InputState& State() {
    static InputState state;
    return state;
}

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

bool MouseInRect(int32_t mx, int32_t my, int32_t x, int32_t y, int32_t w, int32_t h) {
    return x < mx && mx < x + w && y < my && my < y + h;
}

}  // namespace

bool DebugOverlay_CheckTapSequence(const uint32_t* sequence, int32_t length, int32_t mx, int32_t my) {
    const int32_t width = GR_Window_GetBaseWidth(), height = GR_Window_GetBaseHeight();
    if (width <= 0 || height <= 0) return false;
    const double fx = double(mx) / width * 10, fy = double(my) / height * 10;
    // Tested as doubles, before the casts, so that a far-off position cannot overflow the
    // conversion. Values between -1 and 0 pass and truncate to cell 0.
    if (!(fx > -1 && fx < 10 && fy > -1 && fy < 10)) return false;
    const int32_t cx = int32_t(fx), cy = int32_t(fy);
    if (cx < 0 || cx > 9 || cy < 0 || cy > 9) return false;
    int32_t& progress = State().progress;
    // The counter is shared, so a 7 left by the eight-tap sequence would index past the end of the
    // seven-tap one.
    if (progress < 0 || progress >= length) progress = 0;
    const uint32_t e = sequence[progress];
    // With a tolerance of 1, the entry (5, 1) accepts columns 4 to 6 and rows 0 to 2.
    const int32_t tolerance = int32_t(e >> 16 & 0xFF);
    if (Distance(cx, int32_t(e & 0xFF)) > tolerance || Distance(cy, int32_t(e >> 8 & 0xFF)) > tolerance) {
        progress = 0;
        return false;
    }
    if (++progress < length) return false;
    progress = 0;
    return true;
}

void DebugOverlay_HandleTap(int32_t mx, int32_t my) {
    int32_t& flags = g_Options.debugOverlayFlags;
    if (!(flags & DEBUG_OVERLAY_BANNER)) {
        if (DebugOverlay_CheckTapSequence(DEBUG_OVERLAY_BANNER_SEQUENCE, 7, mx, my)) flags |= DEBUG_OVERLAY_BANNER;
        // The tap that opens the banner ends here and is not also tried against the banner's own
        // areas.
        return;
    }
    const int32_t w = GR_Window_GetBaseWidth();
    if (w - 80 < mx && mx < w - 16 && 81 <= my && my <= 95) flags &= ~(DEBUG_OVERLAY_BANNER | DEBUG_OVERLAY_MENU);
    if (!(flags & DEBUG_OVERLAY_MENU)) {
        if (DebugOverlay_CheckTapSequence(DEBUG_OVERLAY_MENU_SEQUENCE, 8, mx, my)) flags |= DEBUG_OVERLAY_MENU;
    } else if (11 <= mx && mx <= 73 && 11 <= my && my <= 25) {
        flags ^= DEBUG_OVERLAY_TIMING;
    } else if (MouseInRect(mx, my, 10, 30, 64, 16)) {
        flags ^= DEBUG_OVERLAY_AUDIO;
    }
}

void DebugOverlay_HandleInput() {
    if (!IO_MouseButtonReleased(1, 0)) return;
    int32_t x = 0, y = 0;
    IO_MousePosition(0, x, y);
    const int32_t w = GR_Window_GetWidth(), h = GR_Window_GetHeight();
    if (w <= 0 || h <= 0) return;
    // The product is taken in 64 bits before dividing: x = 960 in a window 1920 wide, with a base
    // width of 1280, gives 640.
    DebugOverlay_HandleTap(int32_t(int64_t(x) * GR_Window_GetBaseWidth() / w),
                           int32_t(int64_t(y) * GR_Window_GetBaseHeight() / h));
}

void DebugOverlay_ResetInput() { State() = InputState{}; }
