/*
 * Connects the platform layer to a GUI through callbacks that are copied in when installed. Until
 * then the setters do nothing and the size queries fall back to the display's size. Pointer
 * positions are turned from window into GUI coordinates one axis at a time, by scaling and taking
 * off the margin.
 */
#include "platform/Platform_Gui.h"

#include <cmath>

#include "input/IO_Main.h"
#include "platform/Platform_Layer.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

namespace {

PlatformGuiServices g_gui;

void GuiSize(int32_t& width, int32_t& height) {
    // Stays -1 when no size callback is installed; callers take a negative size as unknown.
    width = height = -1;
    if (g_gui.size) g_gui.size(width, height);
}

// One axis, in single precision: ratio = gui / (window - 2 * margin), or 1 without a GUI size.
// A window with nothing drawn (minimised) has no scale either: the ratio stays 1 rather than
// becoming infinite.
double ToGui(int32_t raw, int32_t margin, int32_t gui, int32_t window) {
    const int32_t drawn = window - 2 * margin;
    const float ratio = gui >= 0 && drawn > 0 ? float(gui) / float(drawn) : 1.0f;
    // With a window of 1000, a margin of 100 and a GUI of 400, the ratio is 400 / 800 = 0.5, so
    // raw 300 gives 100. Positions inside the margin come out negative.
    return std::floor(float(raw) * ratio - float(margin) * ratio);
}

}  // namespace

void Platform_InstallGuiServices(const PlatformGuiServices& services) { g_gui = services; }

void Platform_SetGuiSize(int32_t width, int32_t height) {
    if (g_gui.setSize) g_gui.setSize(width, height);
}

void Platform_SetGuiMaximise(float xScale, float yScale, float xOffset, float yOffset) {
    if (g_gui.setMaximise) g_gui.setMaximise(xScale, yScale, xOffset, yOffset);
}

double Platform_GuiWidth() {
    int32_t width, height;
    GuiSize(width, height);
    return width >= 0 ? width : Platform_GetDisplayWidth();
}

double Platform_GuiHeight() {
    int32_t width, height;
    GuiSize(width, height);
    return height >= 0 ? height : Platform_GetDisplayHeight();
}

double Platform_PointerToGuiX(int32_t device) {
    int32_t width, height, x, y;
    GuiSize(width, height);
    IO_MousePosition(device, x, y);
    return ToGui(x, GR_Window_GetDisplayRect().left, width, GR_Window_GetWidth());
}

double Platform_PointerToGuiY(int32_t device) {
    int32_t width, height, x, y;
    GuiSize(width, height);
    IO_MousePosition(device, x, y);
    return ToGui(y, GR_Window_GetDisplayRect().top, height, GR_Window_GetHeight());
}
