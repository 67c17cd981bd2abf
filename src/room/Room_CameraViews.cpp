// The window the current room's views need, made that size at room entry and after a load.
#include <algorithm>
#include <cstdint>

#include "render/GR_AppSurface.h"
#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_Window.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"

namespace {

// Below this a window is too small to be handled.
constexpr int64_t kSmallestPortExtent = 8;

// Without a display to ask, the size stands.
int32_t WithinDisplay(int64_t size, int32_t display) {
    return int32_t(std::clamp<int64_t>(size, INT32_MIN, display > 0 ? display : INT32_MAX));
}

}  // namespace

// Ports come from scripts: their sums are formed in 64 bits.
void Room_UpdateWindowSize() {
    const CRoom* room = Room_Current();
    if (!room) return;
    int64_t width = room->width, height = room->height;
    if (room->viewsEnabled) {
        width = height = kSmallestPortExtent;
        for (const RoomView& view : room->views) {
            if (!view.visible) continue;
            width = std::max(width, int64_t(view.xport) + view.wport);
            height = std::max(height, int64_t(view.yport) + view.hport);
        }
    }
    const int32_t w = WithinDisplay(width, GR_Display_GetWidth()), h = WithinDisplay(height, GR_Display_GetHeight());
    if (w == GR_Window_GetBaseWidth() && h == GR_Window_GetBaseHeight()) return;
    // The room is drawn into the application surface at the size it is shown: a surface left at
    // the old size would scale every port into it.
    GR_AppSurface_RequestResize(w, h);
    GR_Display_SetSizeNow(w, h);
}
