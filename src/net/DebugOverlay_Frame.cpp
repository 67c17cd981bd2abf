/*
 * Closes the frame's timing, handles the frame's tap and then draws the debug views that the flag
 * word selects. The order matters: the bars and the rate line read the markers that closing the
 * frame has just completed, and a tap can change the flag word. The drawing sits between one begin
 * and one end call, which set up the overlay's own view and states and put the game's back.
 */
#include "net/DebugOverlay_Frame.h"

#include <cstdio>

#include "core/Options_Runner.h"
#include "image/Image_Data.h"
#include "net/DebugOverlay_Audio.h"
#include "net/DebugOverlay_Input.h"
#include "net/DebugOverlay_Markers.h"
#include "net/DebugOverlay_Primitives.h"
#include "net/Debug_Link.h"
#include "render/GR_Window.h"

namespace {

// In microseconds, four frames at 60 per second, so the quarter lines stand one such frame, about
// 16667, apart.
constexpr double kBarMicros = 66666.664;  // drawn across the window's width
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// The menu bit is left out because the menu is drawn only as part of the banner.
constexpr int32_t kDrawnFlags =
    DEBUG_OVERLAY_BANNER | DEBUG_OVERLAY_TIMING | DEBUG_OVERLAY_AUDIO | DEBUG_OVERLAY_AUDIO_SYNC;

// Markers keep 0xAABBGGRR; the batch takes 0xAARRGGBB.
uint32_t VertexColour(uint32_t abgr) {
    // Swaps the red and blue bytes and keeps alpha and green: 0xFF000080 becomes 0xFF800000.
    return (abgr & 0xFF00FF00u) | (abgr & 0xFF) << 16 | (abgr >> 16 & 0xFF);
}

void PrintCentred(float y, int32_t width, const char* text) {
    const int32_t x = (width + 1 - DebugOverlay_TextWidth(text, DEBUG_OVERLAY_NO_LIMIT)) / 2;
    DebugOverlay_PrintfOutlined(float(x), y, kBlack, kWhite, "%s", text);
}

}  // namespace

void DebugOverlay_DrawBars() {
    if (Debug_IsPaused()) return;
    const DebugOverlayFrame frame = DebugOverlay_CurrentFrame();
    const double w = GR_Window_GetBaseWidth();
    // Markers lie in the order they were opened, so a nested span is painted over the one around
    // it. At a base width of 1280, a span of 16666 microseconds is about 320 pixels wide.
    for (int32_t i = 0; i < frame.count; ++i) {
        const TimingMarker& m = frame.markers[i];
        const double x0 = double(m.start - frame.frameStart) / kBarMicros * w;
        const double x1 = double(m.end - frame.frameStart) / kBarMicros * w;
        DebugOverlay_DrawRect(float(x0), 10, float(x1 - x0), 10, VertexColour(m.colour));
    }
    const int32_t q = GR_Window_GetBaseWidth() / 4;
    for (int32_t i = 0; i <= 4; ++i) DebugOverlay_DrawRect(float(i * q), 8, 1, 12, kWhite);
}

void DebugOverlay_DrawBanner() {
    const int32_t w = GR_Window_GetBaseWidth();
    DebugOverlay_DrawRect(0, 0, float(w), 100, 0xC0000000);
    char line[256];
    std::snprintf(line, sizeof line, "Tarrow Games Runner v%d.%d(%d)[%s]%c", 1, 0, 999, "r32908", ' ');
    PrintCentred(40, w, line);
    const DataImage& image = Runner_Image();
    if (image.header.offset != 0) {
        std::snprintf(line, sizeof line, "Game : %s v%u.%d", image.header.displayName.c_str(),
                      image.header.majorVersion, 0);
        PrintCentred(54, w, line);
    }
    // The close area in DebugOverlay_HandleTap is placed to match this text, so the two must move
    // together.
    DebugOverlay_PrintfOutlined(float(w - 80), 80, kBlack, kWhite, "CLOSE");
    const int32_t flags = g_Options.debugOverlayFlags;
    if (!(flags & DEBUG_OVERLAY_MENU)) return;
    DebugOverlay_PrintfOutlined(10, 10, kBlack, kWhite, "%s", flags & DEBUG_OVERLAY_TIMING ? "FPS : ON" : "FPS : OFF");
    DebugOverlay_PrintfOutlined(10, 30, kBlack, kWhite, "%s", flags & DEBUG_OVERLAY_AUDIO ? "AUDIO : ON" : "AUDIO : OFF");
}

void DebugOverlay_Draw() {
    DebugOverlay_EndFrame();
    DebugOverlay_HandleInput();
    const int32_t flags = g_Options.debugOverlayFlags;
    if ((flags & kDrawnFlags) == 0) return;
    DebugOverlay_BeginDraw();
    if (flags & DEBUG_OVERLAY_TIMING) {
        DebugOverlay_DrawBars();
        const DebugOverlayFrame frame = DebugOverlay_CurrentFrame();
        DebugOverlay_PrintfOutlined(0, 0, kBlack, kWhite, "%dfps\t\t(%d)(%d)", DebugOverlay_WholeFrameRate(),
                                    int32_t(frame.textureSwaps), int32_t(frame.drawCalls));
    }
    if (flags & DEBUG_OVERLAY_BANNER) DebugOverlay_DrawBanner();
    if (flags & DEBUG_OVERLAY_AUDIO) Audio_DrawDebug();
    if (flags & DEBUG_OVERLAY_AUDIO_SYNC) Audio_DrawSyncDebug();
    DebugOverlay_EndDraw();
}
