// The graphics device for the whole program: its creation with fallbacks, resets, the scene
// bracket of every frame, presentation with its pacing in the alternate sync method, and release
// at shut-down. Adapters, display modes and the display helpers are in GR_Display.h. Main thread
// only.
#pragma once
#include <cstdint>

#include "os/OS_Gfx.h"

// GR_D3D_Init's option flags (the game header's info flags).
inline constexpr uint32_t GR_OPTION_FULLSCREEN = 0x1;
inline constexpr uint32_t GR_OPTION_VSYNC = 0x2;
inline constexpr uint32_t GR_OPTION_SOFTWARE_VERTEX_PROCESSING = 0x4;
inline constexpr uint32_t GR_OPTION_INTERPOLATE = 0x8;
inline constexpr uint32_t GR_OPTION_KEEP_ASPECT = 0x10;

// Multisample support bits.
inline constexpr int32_t GR_MULTISAMPLE_2 = 0x2, GR_MULTISAMPLE_4 = 0x4, GR_MULTISAMPLE_8 = 0x8,
                         GR_MULTISAMPLE_16 = 0x10;

struct GR_DeviceSettings {
    IGfxSystem* system = nullptr;
    bool extended = false;
    IGfxDevice* device = nullptr;
    GfxPresentParams present;
    GfxCaps caps;
    int32_t multisampleSupport = 0;
    int32_t renderTargetCount = 0;
    int32_t sceneCount = 0;
    bool vsync = false;
    int32_t multisample = 0;  // requested sample count, 0 none
    int32_t defaultSwapEffect = GFX_SWAPEFFECT_COPY;
    bool alternateSync = false;
    bool fullscreen = false;
    int32_t requestedWidth = -1, requestedHeight = -1;
    int32_t restoreWidth = -1, restoreHeight = -1;
    int32_t width = 0, height = 0;  // the back-buffer size in use
    bool freshBufferPerBatch = false;  // the adapter workarounds
    bool manualClears = false;
    bool noComposition = true;
    bool keepAspect = false;
    GfxTexture* defaultTexture = nullptr;  // 1 x 1 opaque white, for untextured primitives
    int32_t defaultTextureSlot = -1;       // its texture slot
    int64_t lastPresentTime = -1;      // clock at the last paced present
    double pacingError = 0;            // carried from frame to frame, within one period
    int64_t lastPresentDuration = 0;   // microseconds the last present took
};
extern GR_DeviceSettings g_GRDevice;

// Above 1: the frame loop runs GR_D3D_PrepareReset and counts down; at 1: GR_Display_Reset.
extern int32_t GR_DeviceResetCountdown;

// The device; null before GR_D3D_Init and after shut-down.
IGfxDevice* GR_Device();
// The device as scripts receive it (os_get_info); null without one.
void* GR_Device_Handle();

bool GR_D3D_Init(int32_t width, int32_t height, uint32_t flags);
// Three attempts; when all fail the message box is shown and the process ends with -1.
bool GR_D3D_CreateDevice(int32_t width, int32_t height, uint32_t flags);
bool GR_D3D_ResetDevice();
bool GR_Display_Reset();
// True when a device exists.
bool GR_D3D_BeginFrame();
bool GR_D3D_EndFrame(bool present);
void GR_D3D_BeginScene();
void GR_D3D_EndScene();
bool GR_D3D_Present();
void GR_D3D_RestoreState();
void GR_D3D_Shutdown();
// Before a system dialog or message box: back to a window.
void GR_Display_ExitFullscreen();
// The window's client area and the back buffer take this size now, inside a frame or between
// frames, through the device reset; surfaces are kept. Without a device only the size in use is
// recorded.
void GR_Display_SetSizeNow(int32_t width, int32_t height);
void GR_Window_ApplyPendingSize();
// The frame loop's name for GR_Window_ApplyPendingSize.
void GR_D3D_PrepareReset();
void GR_Window_ShowPending();

// 1 table fog, 2 vertex fog only, 0 neither.
int32_t GR_D3D_FogCaps();
// The multisample counts the device accepts, as a sum of 2, 4, 8 and 16 (display_aa).
int32_t GR_AntiAliasLevels();
// The pacing period in microseconds from adapter 0's refresh rate.
double GR_D3D_PacingPeriod();

// The game's target frame rate for the paced present; the runner installs it (60 until then).
using GR_FrameRateSource = int32_t (*)();
void GR_Device_SetFrameRateSource(GR_FrameRateSource source);

// Releases whatever is left and returns every record to its start (tests, relaunch).
void GR_Device_ResetState();
