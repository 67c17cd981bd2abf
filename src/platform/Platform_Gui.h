// The GUI size that scripts set, and pointer positions in GUI coordinates. The settings belong to
// room drawing, above this layer: the runner installs the calls that reach them. Until it does,
// no GUI size is set and setting one does nothing. Main thread only.
#pragma once
#include <cstdint>

struct PlatformGuiServices {
    void (*setSize)(int32_t width, int32_t height) = nullptr;
    void (*setMaximise)(float xScale, float yScale, float xOffset, float yOffset) = nullptr;
    // The width and height set, -1 for unset.
    void (*size)(int32_t& width, int32_t& height) = nullptr;
};
void Platform_InstallGuiServices(const PlatformGuiServices& services);

inline constexpr float PLATFORM_GUI_OFFSET_UNSET = 2147483648.0f;

void Platform_SetGuiSize(int32_t width, int32_t height);
void Platform_SetGuiMaximise(float xScale, float yScale, float xOffset, float yOffset);
// The GUI size set, else the display's.
double Platform_GuiWidth();
double Platform_GuiHeight();

// A window pixel of pointer device 0..9 in GUI coordinates, rounded down: the letterbox margin
// taken off and the drawn part of the window scaled to the GUI size when one is set.
double Platform_PointerToGuiX(int32_t device);
double Platform_PointerToGuiY(int32_t device);
