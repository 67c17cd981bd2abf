// Adapters and their display modes, the choice of mode for the device, the adapter check that
// switches the workarounds on, and the small display queries and changes behind the display_*
// builtins. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "os/OS_Gfx.h"

// One entry of an adapter's mode list; only 16- and 32-bit modes are listed.
struct DisplayMode {
    int16_t width = 0;
    int16_t height = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t refreshRate = 0;
    uint16_t modeNumber = 0;  // index in the window system's list
    int32_t adapter = 0;
};

inline constexpr uint32_t ADAPTER_PORTRAIT = 0x1;      // desktop narrower than tall
inline constexpr uint32_t ADAPTER_GROUP_MEMBER = 0x2;  // not its group's master

struct AdapterInfo {
    uint32_t flags = 0;
    int32_t groupSize = 0;
    std::vector<DisplayMode> modes;
    GfxCaps caps;
    char description[512] = {};
    char deviceName[512] = {};
    int32_t desktopLeft = 0, desktopTop = 0, desktopWidth = 0, desktopHeight = 0;
    int32_t desktopBits = 0, desktopRefresh = 0;
    bool interlaced = false;
    intptr_t monitor = 0;
    int32_t ordinal = 0;
    int32_t masterOrdinal = 0;
    AdapterInfo* master = nullptr;  // for a group member, its master
    AdapterInfo* slave = nullptr;   // the chain of a master's members
};

// The adapters that answered as hardware devices, filled by GR_Display_EnumerateAdapters.
extern std::vector<AdapterInfo> g_Adapters;

void GR_Display_EnumerateAdapters();
// The mode of adapter 0 closest to width x height (first the smallest that holds it, else the
// nearest area, ties to 32 bits and to 60 Hz); a zero mode of adapter 0 when none is listed.
DisplayMode GR_Display_ChooseMode(int32_t width, int32_t height);
// Adapters named "intel" (any case) get both workarounds unless "-vanillaGFX" was given.
void GR_Display_CheckManualClears();

// ---- helpers of the display builtins ----
int32_t GR_Display_GetWidth();
int32_t GR_Display_GetHeight();
// -1 when unreadable or unknown.
int32_t GR_Display_GetFrequency();
int32_t GR_Display_GetColourDepth();
// Each value is applied only when above 0; true when the system says the mode exists (test) or
// was taken (set).
bool GR_Display_TestMode(int32_t width, int32_t height, int32_t frequency, int32_t bitsPerPixel);
bool GR_Display_SetMode(int32_t width, int32_t height, int32_t frequency, int32_t bitsPerPixel);
bool GR_Display_SetSize(int32_t width, int32_t height);
bool GR_Display_SetFrequency(int32_t frequency);
bool GR_Display_SetColourDepth(int32_t bitsPerPixel);
// The mouse in desktop coordinates; setting it works only while the game window is active.
int32_t GR_Display_GetMouseX();
int32_t GR_Display_GetMouseY();
void GR_Display_SetMouse(int32_t x, int32_t y);
// Both take effect at the next device reset.
void GR_Display_SetAA(int32_t level);
void GR_Display_SetVSync(bool on);
// The vertex-buffer method as scripts number it (0 plain memory, 1 one dynamic buffer, 2 a pool
// of buffers) and the alternate sync: both are kept in the options, which the next device start
// reads; setting them changes nothing on the running device. Other methods are ignored.
int32_t GR_Display_GetVertexBufferMethod();
void GR_Display_SetVertexBufferMethod(int32_t method);
bool GR_Display_GetAlternateSync();
// Schedules a display reset for the start of the next frame.
void GR_Display_SetAlternateSync(bool on);
// The vertex-shader major version in bits 8-15; bit 0 when both shader versions are 2.0 or more.
int32_t GR_Display_ShaderSupport();
// An information box titled with the game's caption.
void GR_Display_InfoBox(const char* text);

// The adapter table back to empty.
void GR_Display_ResetState();
