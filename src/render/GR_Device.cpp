// The device's life: creation with its fallbacks, reset, scenes, presentation and shut-down.
#include "render/GR_Device.h"

#include <algorithm>
#include <cstdint>

#include "core/Console.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"
#include "os/OS_Clock.h"
#include "os/OS_Display.h"
#include "os/OS_Exit.h"
#include "os/OS_Window.h"
#include "render/GR_Batch.h"
#include "render/GR_Clear.h"
#include "render/GR_Display.h"
#include "render/GR_FrameTimer.h"
#include "render/GR_Services.h"
#include "render/GR_State.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

// Keeps one Direct3D 9 device running for the program and brackets its frames in scenes. Start-up
// goes from GR_D3D_Init through GR_D3D_CreateDevice to the view, state and default texture, which
// need a live device. Settings reach the device through g_GRDevice.present: creation fills it, a
// reset updates it in place, and a failed attempt edits it before the next try. A new window size
// waits in requestedWidth and requestedHeight until a reset succeeds and clears them. sceneCount
// tells whether a scene is open, so a size change in mid-frame can close and reopen it around the
// reset.
GR_DeviceSettings g_GRDevice;
int32_t GR_DeviceResetCountdown = 0;

namespace {

constexpr const char* kDepthMessage =
    "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your display "
    "properties and run again.";
constexpr const char* kDeviceMessage =
    "Failed to create Direct3D Device. Please check that your drivers are up-to-date. Alternatively try switching "
    "your computer to a lower resolution to reduce graphics memory requirements.";
constexpr uint32_t kClearAll = GR_CLEAR_COLOUR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL;

// Null until a source is installed; PacePresent then works with 60 frames a second.
GR_FrameRateSource g_frameRateSource = nullptr;

// Direct3D result codes are signed: negative values are errors, while zero and positive values
// both count as success.
bool Failed(GfxResult result) { return result < 0; }

// The alternate sync method wins over the vsync flag: it presents at interval ONE even with vsync
// off, and vsync then only decides whether GR_D3D_Present does the paced wait.
uint32_t PresentInterval() {
    if (g_GRDevice.alternateSync) return GFX_PRESENT_INTERVAL_ONE;
    return g_GRDevice.vsync ? GFX_PRESENT_INTERVAL_DEFAULT : GFX_PRESENT_INTERVAL_IMMEDIATE;
}

// The alternate sync method off: one back buffer, presented as soon as asked (or at the blank
// with vertical sync).
void LeaveAlternateSync(GfxPresentParams& present, int32_t swapEffect) {
    // Cleared before PresentInterval is called, which would return ONE as long as the flag is set.
    // The flag stays off for later resets too, until GR_D3D_CreateDevice reads the option again.
    g_GRDevice.alternateSync = false;
    present.presentationInterval = PresentInterval();
    present.backBufferCount = 1;
    present.swapEffect = swapEffect;
}

// The attempt uses g_GRDevice.present as it stands at the call, so a fallback must edit that
// record first and then call this again.
GfxResult TryCreate(int32_t adapter, uint32_t behaviour) {
    return g_GRDevice.system->CreateDevice(adapter, GFX_DEVTYPE_HAL, behaviour, g_GRDevice.present, &g_GRDevice.device);
}

// Device creation with the first two fallbacks; the third attempt is the caller's.
GfxResult CreateWithFallbacks(int32_t adapter, uint32_t behaviour, bool software) {
    dbg_printf("Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, %s\n",
               software ? "Software vertex processing" : "Hardware vertex processing");
    GfxResult result = TryCreate(adapter, behaviour);
    // Without alternate sync this retry is skipped, since it would repeat the same parameters.
    if (Failed(result) && g_GRDevice.alternateSync) {
        LeaveAlternateSync(g_GRDevice.present, GFX_SWAPEFFECT_COPY);
        result = TryCreate(adapter, behaviour);
    }
    if (!Failed(result)) return result;
    // The last attempt takes a 16-bit depth buffer and software vertex processing, whatever the
    // caller asked for. GR_D3D_ResetDevice does not touch the depth format, so a device made here
    // keeps D16 through its resets.
    g_GRDevice.present.autoDepthStencilFormat = GFX_FMT_D16;
    g_GRDevice.present.swapEffect = GFX_SWAPEFFECT_DISCARD;
    dbg_printf("Creating D3D device - ARGB=32bit, D16, SwapEffect=Discard, Software Vertex Processing\n");
    return TryCreate(adapter, GFX_CREATE_SOFTWARE_VERTEXPROCESSING | GFX_CREATE_FPU_PRESERVE);
}

void ProbeMultisampling() {
    static const int32_t kCounts[] = {2, 4, 8, 16};
    g_GRDevice.multisampleSupport = 0;
    // Each count is a power of two and so serves as its own bit: a device that accepts 2, 4 and 8
    // samples gives 2 + 4 + 8 = 14.
    for (int32_t samples : kCounts)
        if (!Failed(g_GRDevice.system->CheckDeviceMultiSampleType(0, GFX_DEVTYPE_HAL, g_GRDevice.present.backBufferFormat,
                                                                  true, samples)))
            g_GRDevice.multisampleSupport |= samples;
}

// The window's client size, or nothing when there is no window.
bool ClientSize(int32_t& width, int32_t& height) { return OS_Window_GetClientSize(width, height); }

// The slot's device texture is made at once, also on demand, and the device settings hold a
// reference of their own, so a flush of the slot leaves the pointer valid.
void CreateDefaultTexture() {
    const uint32_t white = 0xFFFFFFFFu;
    g_GRDevice.defaultTextureSlot = GR_Texture_Create(1, 1, &white, 4);
    DeviceTexture* texture = GR_Texture_GetDevice(g_GRDevice.defaultTextureSlot);
    // On failure defaultTexture stays null while the slot number is already stored, so users of
    // the pointer have to allow for null.
    if (!GR_D3D_EnsureTexture(texture)) return;
    g_GRDevice.defaultTexture = texture->texture;
    g_GRDevice.defaultTexture->AddRef();
}

// The paced wait of the alternate sync method: sleep for most of the frame, poll the blank, and
// carry what the frame missed or gained into the next, never more than one period either way.
void PacePresent() {
    const double period = GR_D3D_PacingPeriod();
    const int64_t previous = g_GRDevice.lastPresentTime;
    const int64_t now = OS_ClockMicros();
    // The first paced present has no earlier one to measure from. Taking now makes the elapsed
    // time 0, and previous keeps the -1 so that no error is computed below.
    if (g_GRDevice.lastPresentTime == -1) g_GRDevice.lastPresentTime = now;
    // The lower bound of 1 keeps a source that returns 0 from causing a division by zero.
    const int32_t rate = std::max(g_frameRateSource ? g_frameRateSource() : 60, 1);
    const int64_t frameTime = 1000000 / rate;
    // The sleep ends about nine tenths of a refresh period early and leaves the rest to the
    // polling loop. At 30 frames a second on a 60 Hz display, 5000 microseconds after the last
    // present and with no carried error, it is 33333 - 15000 - 5000 = 13333 microseconds.
    const double wait = std::clamp(
        double(frameTime) - period * 0.9 - double(now - g_GRDevice.lastPresentTime) + g_GRDevice.pacingError, 0.0,
        1000000.0);
    OS_SleepMicros(int64_t(wait));
    GfxRasterStatus status;
    // Polls without sleeping until the blank starts. A failed query also ends the loop, so a lost
    // device cannot hold the program here.
    while (!Failed(g_GRDevice.device->GetRasterStatus(status)) && !status.inVBlank) {
    }
    g_GRDevice.lastPresentTime = OS_ClockMicros();
    // A late frame makes the error negative and shortens the next sleep: a 33333 microsecond frame
    // that took 35000 adds -1667. The clamp keeps one long stall from being made up over many
    // frames.
    if (previous != -1)
        g_GRDevice.pacingError = std::clamp(
            g_GRDevice.pacingError + double(frameTime - (g_GRDevice.lastPresentTime - previous)), -period, period);
}

}  // namespace

IGfxDevice* GR_Device() { return g_GRDevice.device; }
void* GR_Device_Handle() { return g_GRDevice.device; }

void GR_Device_SetFrameRateSource(GR_FrameRateSource source) { g_frameRateSource = source; }

bool GR_D3D_Init(int32_t width, int32_t height, uint32_t flags) {
    int32_t clientWidth, clientHeight;
    // The window can only lower the request: 1920 x 1080 in a 1280 x 720 client area becomes 1280
    // x 720, while 640 x 480 stays as it is. Fullscreen replaces the result with the desktop size
    // during creation.
    if (ClientSize(clientWidth, clientHeight)) {
        width = std::min(width, clientWidth);
        height = std::min(height, clientHeight);
    }
    // A desktop the window system cannot describe is left to device creation to judge.
    OS_DisplayMode desktop;
    if (OS_Display_GetDesktopMode(0, desktop) && desktop.bitsPerPixel != 16 && desktop.bitsPerPixel != 32) {
        GR_ShowMessage(kDepthMessage);
        return false;
    }
    if (!GR_D3D_CreateDevice(width, height, flags)) return false;
    GR_Batch_Init();
    GR_Matrix identity;
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, GR_Matrix_BuildIdentity(identity));
    // The view before the state reset, so that every state the device starts with is sent.
    GR_SetViewport(0, 0, g_GRDevice.width, g_GRDevice.height);
    GR_View_Set(0, 0, float(g_GRDevice.width), float(g_GRDevice.height), 0);
    // Has to come before CreateDefaultTexture, whose slot must still be in the table afterwards.
    GR_Texture_ClearTable();
    g_GPUState.Reset();
    GR_D3D_RestoreState();
    GR_Clear(0, 1.0f, 0, kClearAll);
    GR_FrameTimer_Start();
    CreateDefaultTexture();
    return true;
}

bool GR_D3D_CreateDevice(int32_t width, int32_t height, uint32_t flags) {
    GR_DeviceSettings& d = g_GRDevice;
    // Alternate sync survives this block only when noComposition is false, which is also what
    // selects the extended interface below. That pairing matters because the FLIPEX swap effect
    // exists only in Direct3D 9Ex.
    d.alternateSync = g_Options.manualSync;
    if (OS_Gfx_DesktopComposited()) {
        dbg_printf("Enable DwmEnableMMCSS\n");
        d.noComposition = false;
    } else if (d.noComposition) {
        d.alternateSync = false;
    }
    const bool software = (flags & GR_OPTION_SOFTWARE_VERTEX_PROCESSING) || g_Options.softwareVertexProcessing;
    // FPU_PRESERVE is part of both choices: without it Direct3D 9 may switch the x87 unit to
    // single precision, which would affect double arithmetic elsewhere on the thread.
    const uint32_t behaviour = software ? GFX_CREATE_SOFTWARE_VERTEXPROCESSING | GFX_CREATE_FPU_PRESERVE
                                        : GFX_CREATE_HARDWARE_VERTEXPROCESSING | GFX_CREATE_FPU_PRESERVE;
    std::fill(std::begin(g_GRState.interpolation), std::end(g_GRState.interpolation),
              (flags & GR_OPTION_INTERPOLATE) != 0);
    d.keepAspect = (flags & GR_OPTION_KEEP_ASPECT) != 0;
    d.vsync = (flags & GR_OPTION_VSYNC) != 0;

    d.extended = !d.noComposition;
    dbg_printf(d.extended ? "Create D3D9Ex interface\n" : "Create D3D9 interface\n");
    d.system = OS_Gfx_CreateSystem(d.extended);
    if (!d.system) {
        GR_Display_InfoBox(d.extended ? "Failed to create Direct3D 9ex device" : "Failed to create Direct3D 9 device");
        return false;
    }

    dbg_printf("Enumerate Adapters\n");
    // Needs d.system. The manual-clear check, the mode choice and the fullscreen size below all
    // read the table filled here.
    GR_Display_EnumerateAdapters();
    GR_Display_CheckManualClears();
    // Only the adapter number of this mode is used; the back buffer keeps the requested size, or
    // the desktop size in fullscreen.
    const DisplayMode mode = GR_Display_ChooseMode(width, height);
    d.fullscreen = (flags & GR_OPTION_FULLSCREEN) != 0;
    if (d.fullscreen && !g_Adapters.empty()) {
        width = g_Adapters[0].desktopWidth;
        height = g_Adapters[0].desktopHeight;
    }
    dbg_printf("Selected Resolution: %dx%d\n", width, height);
    dbg_printf("Prepare to create device\n");

    // Starts from a fresh record so that nothing from an earlier device, such as a D16 fallback,
    // carries over.
    d.present = GfxPresentParams{};
    d.present.backBufferWidth = width;
    d.present.backBufferHeight = height;
    d.present.backBufferCount = d.alternateSync ? 2 : 1;
    d.present.swapEffect = d.alternateSync ? GFX_SWAPEFFECT_FLIPEX : GFX_SWAPEFFECT_COPY;
    d.present.windowed = !d.fullscreen;
    d.present.presentationInterval = PresentInterval();
    d.defaultSwapEffect = d.present.swapEffect;
    d.multisample = 0;

    if (Failed(CreateWithFallbacks(mode.adapter, behaviour, software))) {
        d.device = nullptr;
        GR_ShowMessage(kDeviceMessage);
        OS_Exit(-1);
    }

    dbg_printf("Creating screen render target\n");
    d.width = d.present.backBufferWidth;
    d.height = d.present.backBufferHeight;
    dbg_printf("Get Device Caps\n");
    d.device->GetDeviceCaps(d.caps);
    ProbeMultisampling();
    // At most four targets are used: a device that reports 8 gives 4, one that reports 1 gives 1.
    d.renderTargetCount = std::min(d.caps.numSimultaneousRTs, 4);
    // A width of -1 marks that no size is waiting, and the reset code tests the width alone, so
    // both values are set and cleared together.
    d.requestedWidth = d.requestedHeight = -1;
    d.restoreWidth = d.restoreHeight = -1;
    dbg_printf("Graphics initialisation end...\n");
    return true;
}

bool GR_D3D_ResetDevice() {
    GR_DeviceSettings& d = g_GRDevice;
    // A stored window size becomes the request once the device is windowed, but a request already
    // made takes precedence. The stored size is dropped either way, so it applies once.
    if (!d.fullscreen && d.restoreWidth != -1) {
        if (d.requestedWidth == -1) {
            d.requestedWidth = d.restoreWidth;
            d.requestedHeight = d.restoreHeight;
        }
        d.restoreWidth = d.restoreHeight = -1;
    }
    GR_D3D_PopAllRenderTargets();
    GfxDisplayMode mode;
    if (!d.device || Failed(d.system->GetAdapterDisplayMode(0, mode))) return false;
    // The display format may have changed since the sample count was chosen, so it is checked
    // again. Without multisampling the COPY swap effect is possible again.
    if (d.multisample &&
        Failed(d.system->CheckDeviceMultiSampleType(0, GFX_DEVTYPE_HAL, mode.format, true, d.multisample))) {
        d.multisample = 0;
        d.defaultSwapEffect = GFX_SWAPEFFECT_COPY;
    }
    // Windowed, the size is the request or else the window's base size. Fullscreen takes the
    // desktop size when an adapter is known, even over a request.
    const bool requested = d.requestedWidth != -1;
    int32_t width = requested ? d.requestedWidth : d.width;
    int32_t height = requested ? d.requestedHeight : d.height;
    if (d.fullscreen) {
        if (!g_Adapters.empty()) {
            width = g_Adapters[0].desktopWidth;
            height = g_Adapters[0].desktopHeight;
        }
        d.width = width;
        d.height = height;
    } else if (!requested) {
        width = g_GRWindow.baseWidth;
        height = g_GRWindow.baseHeight;
    }

    GfxPresentParams& p = d.present;
    p.windowed = !d.fullscreen;
    p.presentationInterval = PresentInterval();
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferCount = d.alternateSync ? 2 : 1;
    p.swapEffect = d.alternateSync ? GFX_SWAPEFFECT_FLIPEX : d.defaultSwapEffect;
    p.multiSampleType = d.multisample;
    GfxResult result = d.device->Reset(p);
    // Each retry gives up more: first alternate sync, then multisampling together with the swap
    // effect. The changes are also written to the settings, so the next reset starts from what was
    // accepted.
    if (Failed(result)) {
        dbg_printf("Reset() Failed: %X\n", uint32_t(result));
        if (d.alternateSync) {
            LeaveAlternateSync(p, d.defaultSwapEffect);
            result = d.device->Reset(p);
        }
    }
    if (Failed(result)) {
        d.multisample = 0;
        d.defaultSwapEffect = GFX_SWAPEFFECT_DISCARD;
        p.multiSampleType = 0;
        p.swapEffect = GFX_SWAPEFFECT_DISCARD;
        dbg_printf("Change SWAP+Multisample type effect, try Reset() again\n");
        // Leaves the requested size in place, so a later reset tries it again.
        if (Failed(d.device->Reset(p))) return false;
    }

    if (requested && !d.fullscreen) GR_View_SetFullWindow(d.requestedWidth, d.requestedHeight);
    if (!d.fullscreen) {
        g_GRWindow.baseWidth = g_GRWindow.clientWidth = width;
        g_GRWindow.baseHeight = g_GRWindow.clientHeight = height;
        // With changed set, the window keeps its present size and position, and only the recorded
        // sizes follow the back buffer.
        if (!g_GRWindow.changed) {
            OS_Window_SetClientSize(width, height);
            OS_Window_Centre();
            GR_View_SetFullWindow(width, height);
        }
    } else if (requested) {
        // The desktop size is in use for now, but the request becomes the base size, which a later
        // windowed reset without a request takes.
        g_GRWindow.baseWidth = d.requestedWidth;
        g_GRWindow.baseHeight = d.requestedHeight;
    }
    g_GRWindow.changed = false;
    GR_Clear(0, 1.0f, 0, kClearAll);
    d.requestedWidth = d.requestedHeight = -1;
    // A Direct3D reset puts the device's states back to their defaults, so the wanted ones are
    // sent again before anything is drawn.
    GR_D3D_RestoreState();
    return true;
}

// Surfaces do not survive a reset: scripts and room drawing make them again.
bool GR_Display_Reset() {
    GR_Surface_FreeAll();
    return GR_D3D_ResetDevice();
}

// Rebuilds the device's state from what g_GRState and g_GRProjection record, which is why a reset
// does not lose a script's filtering or repeat settings. FlushAll comes last so that it covers the
// states set by the steps before it.
void GR_D3D_RestoreState() {
    IGfxDevice* device = g_GRDevice.device;
    if (!device) return;
    device->SetRenderState(GFX_RS_NORMALIZENORMALS, 1);
    g_GPUState.SetRenderState(GPU_RS_ALPHABLENDENABLE, 1);
    // Depth testing needs both a 3D projection and a request for it; a request made under a 2D
    // projection has no effect here.
    g_GPUState.SetRenderState(GPU_RS_ZENABLE, g_GRProjection.mode3D && g_GRState.depthTestRequested ? 1 : 0);
    GR_State_ApplyFog();
    device->SetTexture(0, nullptr);
    for (int32_t stage = 0; stage < GPU_SAMPLER_STAGES; ++stage)
        GR_State_SetInterpolationExt(stage, g_GRState.interpolation[stage]);
    GR_Batch_Flush();
    GR_State_SetTextureBlending(true);
    for (int32_t stage = 0; stage < GPU_SAMPLER_STAGES; ++stage) GR_State_SetRepeatExt(stage, g_GRState.repeat[stage]);
    g_GPUState.FlushAll();
}

void GR_D3D_BeginScene() {
    GR_DeviceSettings& d = g_GRDevice;
    // Scenes do not nest: a second call while one is open does nothing, so sceneCount is only ever
    // 0 or 1.
    if (!d.device || d.sceneCount > 0) return;
    const GfxResult level = d.device->TestCooperativeLevel();
    // Goes through GR_Display_Reset, so surfaces are freed here, unlike in the resets made by
    // ResetNow.
    if (level == GFXERR_DEVICENOTRESET || (level == GFXERR_DEVICELOST && d.extended)) GR_Display_Reset();
    d.device->BeginScene();
    GR_D3D_PopAllRenderTargets();
    ClientSize(g_GRWindow.clientWidth, g_GRWindow.clientHeight);
    ++d.sceneCount;
}

void GR_D3D_EndScene() {
    GR_DeviceSettings& d = g_GRDevice;
    if (!d.device || d.sceneCount != 1) return;
    GR_Batch_Flush();
    GR_FrameTimer_Advance();
    // The scene already counts as closed for the calls below, although the device's own EndScene
    // comes only after the last batch is flushed.
    --d.sceneCount;
    GR_Batch_Flush();
    // A target a script set and never reset must not outlive the frame: the window would show
    // nothing drawn after it.
    GR_Surface_SettleStack();
    GR_Batch_Flush();
    GR_Batch_EndFrame();
    d.device->EndScene();
    GR_D3D_PopAllRenderTargets();
}

bool GR_D3D_Present() {
    GR_Window_ShowPending();
    if (!g_GRDevice.device) return false;
    // The wait is left out when the countdown stands at 1, because a display reset is due and
    // pacing this frame would gain nothing.
    if (g_GRDevice.alternateSync && g_GRDevice.vsync && GR_DeviceResetCountdown != 1) PacePresent();
    return !Failed(g_GRDevice.device->Present());
}

double GR_D3D_PacingPeriod() {
    if (g_Adapters.empty() || g_Adapters[0].desktopRefresh <= 0) return 16666.666;
    const double period = 1000000.0 / double(g_Adapters[0].desktopRefresh);
    return g_Adapters[0].interlaced ? period / 2.0 : period;
}

bool GR_D3D_BeginFrame() {
    if (!g_GRDevice.device) return false;
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_Start_Frame);
    GR_D3D_BeginScene();
    return true;
}

// The result tells only that a device exists; a failed present does not change it. The measured
// duration includes the paced wait, and keeps its old value when nothing is presented.
bool GR_D3D_EndFrame(bool present) {
    if (!g_GRDevice.device) return false;
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_End_Frame);
    GR_D3D_EndScene();
    if (present) {
        const int64_t start = OS_ClockMicros();
        GR_D3D_Present();
        g_GRDevice.lastPresentDuration = OS_ClockMicros() - start;
    }
    return true;
}

void GR_Window_ShowPending() {
    if (g_GRWindow.shown) return;
    OS_Window_Show();
    g_GRWindow.shown = true;
}

void GR_Window_ApplyPendingSize() {
    // The request is not cleared here, because GR_D3D_ResetDevice still needs it for the back
    // buffer.
    if (g_GRDevice.fullscreen || g_GRDevice.requestedWidth == -1 || !OS_Window_Exists()) return;
    OS_Window_SetClientSize(g_GRDevice.requestedWidth, g_GRDevice.requestedHeight);
    GR_View_SetFullWindow(g_GRDevice.requestedWidth, g_GRDevice.requestedHeight);
}

void GR_D3D_PrepareReset() { GR_Window_ApplyPendingSize(); }

namespace {
// A device is not reset inside a scene: an open one is closed unshown and opened again.
void ResetNow() {
    if (g_GRDevice.sceneCount > 0) {
        GR_D3D_EndFrame(false);
        GR_D3D_ResetDevice();
        GR_D3D_BeginFrame();
    } else {
        GR_D3D_ResetDevice();
    }
}
}  // namespace

void GR_Display_ExitFullscreen() {
    GR_Window_ShowPending();
    if (!g_GRDevice.fullscreen) return;
    // Has to change before ResetNow, since the reset reads it to choose between the desktop size
    // and the window size.
    g_GRDevice.fullscreen = false;
    ResetNow();
}

// Our device keeps every texture over a reset, so a room that sizes the window loses none of the
// surfaces its scripts made.
void GR_Display_SetSizeNow(int32_t width, int32_t height) {
    // The view takes the size even when there is no device or the size is not positive; such a
    // call ends here without a reset.
    GR_View_SetFullWindow(width, height);
    if (!g_GRDevice.device || width <= 0 || height <= 0) return;
    g_GRDevice.requestedWidth = width;
    g_GRDevice.requestedHeight = height;
    GR_Window_ApplyPendingSize();
    ResetNow();
}

int32_t GR_D3D_FogCaps() {
    // Table fog is preferred: a device with both kinds reports 1.
    if (g_GRDevice.caps.rasterCaps & GFX_PRASTERCAPS_FOGTABLE) return 1;
    return g_GRDevice.caps.rasterCaps & GFX_PRASTERCAPS_FOGVERTEX ? 2 : 0;
}

int32_t GR_AntiAliasLevels() { return g_GRDevice.multisampleSupport; }

void GR_D3D_Shutdown() {
    GR_DeviceSettings& d = g_GRDevice;
    GR_Surface_FreeAll();
    // Gives back the reference taken in CreateDefaultTexture; the slot's own is dealt with by
    // GR_Texture_Free below.
    if (d.defaultTexture) d.defaultTexture->Release();
    d.defaultTexture = nullptr;
    GR_Batch_FreeBuffers();
    GR_Texture_Free(d.defaultTextureSlot);
    d.defaultTextureSlot = -1;
    GR_D3D_PopAllRenderTargets();
    // Everything made from the device is let go first, then the device, and last the system that
    // created it. The pointers are set to null so that GR_Device and the checks in this code see
    // that no device is left.
    delete d.device;
    d.device = nullptr;
    delete d.system;
    d.system = nullptr;
    d.restoreWidth = d.restoreHeight = -1;
    d.sceneCount = 0;
}

void GR_Device_ResetState() {
    GR_Surface_ResetState();
    GR_Texture_ResetState();
    // Must come before the settings are overwritten, since it finds the device, system and default
    // texture through them.
    GR_D3D_Shutdown();
    g_GRDevice = GR_DeviceSettings{};
    GR_DeviceResetCountdown = 0;
    g_GRFrameTimer = GR_FrameTimer{};
    GR_Display_ResetState();
    GR_Batch_ResetState();
    GR_View_ResetState();
    GR_Transform_ResetState();
}
