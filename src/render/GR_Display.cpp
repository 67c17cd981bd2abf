// Adapters, display modes and the display helpers.
#include "render/GR_Display.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/Options_Runner.h"
#include "os/OS_Display.h"
#include "os/OS_MessageBox.h"
#include "render/GR_Device.h"
#include "render/GR_Services.h"

// Builds a table of the hardware adapters and answers questions about displays from it, from the
// device's capabilities or from the operating system. GR_Display_EnumerateAdapters needs
// g_GRDevice.system and has to run before the mode choice and the manual-clear check, which both
// look at the first entry only. The setters mostly record a wish in g_GRDevice or g_Options, which
// a later reset or device creation picks up, whereas the display mode and mouse calls go straight
// to the system.
std::vector<AdapterInfo> g_Adapters;

namespace {

// A listed mode's depth, 0 for formats that are not listed.
uint8_t ModeBits(int32_t format) {
    if (format == GFX_FMT_R5G6B5) return 16;
    if (format == GFX_FMT_X8R8G8B8 || format == GFX_FMT_A8R8G8B8) return 32;
    return 0;
}

void FillModes(IGfxSystem& system, AdapterInfo& adapter) {
    const int32_t count = system.GetAdapterModeCount(adapter.ordinal);
    for (int32_t index = 0; index < count; ++index) {
        GfxDisplayMode mode;
        // Modes that cannot be read or have an unlisted format are passed over, so a position in
        // adapter.modes may differ from modeNumber: if index 0 is skipped, modes[0] carries
        // modeNumber 1.
        if (!system.GetAdapterMode(adapter.ordinal, index, mode) || !ModeBits(mode.format)) continue;
        DisplayMode entry;
        entry.width = int16_t(mode.width);
        entry.height = int16_t(mode.height);
        entry.bitsPerPixel = ModeBits(mode.format);
        entry.refreshRate = uint8_t(mode.refreshRate);
        entry.modeNumber = uint16_t(index);
        entry.adapter = adapter.ordinal;
        adapter.modes.push_back(entry);
    }
}

void FillDesktop(IGfxSystem& system, AdapterInfo& adapter) {
    GfxDesktop desktop;
    // An unreadable desktop gets fixed values, so that the size and refresh rate read later are
    // not left unset.
    if (!system.GetAdapterDesktop(adapter.ordinal, desktop)) desktop = GfxDesktop{0, 0, 640, 480, 8, 60, false};
    adapter.desktopLeft = desktop.left;
    adapter.desktopTop = desktop.top;
    adapter.desktopWidth = desktop.width;
    adapter.desktopHeight = desktop.height;
    adapter.desktopBits = desktop.bitsPerPixel;
    adapter.desktopRefresh = desktop.refreshRate;
    adapter.interlaced = desktop.interlaced;
}

// Members of a group form a chain from their master's slave link, newest first.
void LinkGroups() {
    for (AdapterInfo& member : g_Adapters) {
        if (!(member.flags & ADAPTER_GROUP_MEMBER)) continue;
        for (AdapterInfo& master : g_Adapters) {
            if (&master == &member || master.ordinal != member.masterOrdinal) continue;
            member.master = &master;
            member.slave = master.slave;
            master.slave = &member;
            break;
        }
    }
}

// Distance from 60 Hz, used to break ties: 59 gives 1 and 75 gives 15.
int32_t RefreshDistance(const DisplayMode& mode) { return std::abs(int32_t(mode.refreshRate) - 60); }

}  // namespace

void GR_Display_EnumerateAdapters() {
    // Emptied before the system is checked, so a call without a system leaves no old adapters
    // behind.
    g_Adapters.clear();
    IGfxSystem* system = g_GRDevice.system;
    if (!system) return;
    const int32_t count = system->GetAdapterCount();
    g_Adapters.reserve(size_t(count > 0 ? count : 0));
    for (int32_t ordinal = 0; ordinal < count; ++ordinal) {
        GfxCaps caps;
        // Skipped adapters leave no gap in the table, so an index in g_Adapters is not an ordinal:
        // if ordinal 0 is skipped, g_Adapters[0] has ordinal 1.
        if (system->GetDeviceCaps(ordinal, GFX_DEVTYPE_HAL, caps) < 0 || caps.deviceType != GFX_DEVTYPE_HAL) continue;
        AdapterInfo& adapter = g_Adapters.emplace_back();
        adapter.caps = caps;
        adapter.groupSize = caps.numberOfAdaptersInGroup;
        adapter.ordinal = ordinal;
        GfxAdapterIdentifier identifier{};
        // When the identifier cannot be read, both names stay empty and the adapter is still
        // listed. Longer names are cut to fit their arrays.
        if (system->GetAdapterIdentifier(ordinal, identifier) >= 0) {
            std::snprintf(adapter.description, sizeof adapter.description, "%s", identifier.description);
            std::snprintf(adapter.deviceName, sizeof adapter.deviceName, "%s", identifier.deviceName);
        }
        FillDesktop(*system, adapter);
        adapter.monitor = system->GetAdapterMonitor(ordinal);
        FillModes(*system, adapter);
        if (adapter.desktopWidth < adapter.desktopHeight) adapter.flags |= ADAPTER_PORTRAIT;
        // Direct3D reports a group size of 0 for an adapter that is not the master of its group; a
        // master counts itself and reports at least 1.
        if (caps.numberOfAdaptersInGroup == 0) {
            adapter.flags |= ADAPTER_GROUP_MEMBER;
            adapter.masterOrdinal = caps.masterAdapterOrdinal;
        }
    }
    LinkGroups();
}

DisplayMode GR_Display_ChooseMode(int32_t width, int32_t height) {
    DisplayMode answer;
    if (g_Adapters.empty()) return answer;
    const std::vector<DisplayMode>& modes = g_Adapters[0].modes;
    // First: the modes that hold the request, the one with the least spare height and width.
    int32_t bestHeight = 999999999, bestWidth = 999999999;
    bool found = false;
    for (const DisplayMode& mode : modes) {
        const int32_t heightExcess = mode.height - height;
        // A mode lower than the request, or with no less spare height than the best so far, is
        // passed over. For 800 x 600 with modes 640 x 480, 800 x 600 and 1024 x 768, the first is
        // 120 too low, the second fits exactly, and the third, with 168 to spare, cannot replace
        // it.
        if (heightExcess < 0 || heightExcess >= bestHeight) continue;
        answer = mode;
        found = true;
        const int32_t widthExcess = mode.width - width;
        if (widthExcess >= 0 && widthExcess < bestWidth) {
            bestHeight = heightExcess;
            bestWidth = widthExcess;
        }
    }
    if (found) return answer;
    // Else the nearest area.
    double best = 99999999.0;
    // Reached only when every listed mode is lower than the request. For 1920 x 1200, a 1920 x
    // 1080 mode is off by 0.10 and a 1280 x 1024 mode by about 0.43, so the first is taken.
    const double area = double(width) * double(height);
    for (const DisplayMode& mode : modes) {
        const double ratio = std::fabs(1.0 - double(mode.width) * double(mode.height) / area);
        if (ratio < best) {
            best = ratio;
            answer = mode;
        } else if (ratio == best && mode.bitsPerPixel == 32 &&
                   (answer.bitsPerPixel != 32 || RefreshDistance(mode) < RefreshDistance(answer))) {
            answer = mode;
        }
    }
    return answer;
}

void GR_Display_CheckManualClears() {
    // This option acts before the vanillaGraphics test, so it switches the workarounds on even
    // when both are given.
    if (g_Options.intelWorkarounds) g_GRDevice.freshBufferPerBatch = g_GRDevice.manualClears = true;
    if (g_Options.vanillaGraphics || g_Adapters.empty()) return;
    std::string description = g_Adapters[0].description;
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // letters outside ASCII.
    for (char& c : description) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (description.find("intel") == std::string::npos) return;
    g_GRDevice.freshBufferPerBatch = g_GRDevice.manualClears = true;
    dbg_printf("Switching to manual clears\n");
}

// ---- helpers ----

namespace {
bool DesktopMode(OS_DisplayMode& mode) { return OS_Display_GetDesktopMode(0, mode); }

// Gives 0 when the bounds cannot be read, unlike the frequency and colour depth queries, which
// give -1.
int32_t DesktopSize(bool wantWidth) {
    int32_t x, y, width, height;
    if (!OS_Display_GetBounds(0, x, y, width, height)) return 0;
    return wantWidth ? width : height;
}
}  // namespace

int32_t GR_Display_GetWidth() { return DesktopSize(true); }
int32_t GR_Display_GetHeight() { return DesktopSize(false); }

int32_t GR_Display_GetFrequency() {
    OS_DisplayMode mode;
    // Drivers that do not know the rate say 0.
    return DesktopMode(mode) && mode.refreshRate > 0 ? mode.refreshRate : -1;
}

int32_t GR_Display_GetColourDepth() {
    OS_DisplayMode mode;
    return DesktopMode(mode) ? mode.bitsPerPixel : -1;
}

bool GR_Display_TestMode(int32_t width, int32_t height, int32_t frequency, int32_t bitsPerPixel) {
    return OS_Display_SetMode(width, height, frequency, bitsPerPixel, false);
}

bool GR_Display_SetMode(int32_t width, int32_t height, int32_t frequency, int32_t bitsPerPixel) {
    return OS_Display_SetMode(width, height, frequency, bitsPerPixel, true);
}

// A zero stands for a value to leave alone, so these three setters each change one property of the
// desktop mode.
bool GR_Display_SetSize(int32_t width, int32_t height) { return GR_Display_SetMode(width, height, 0, 0); }
bool GR_Display_SetFrequency(int32_t frequency) { return GR_Display_SetMode(0, 0, frequency, 0); }
bool GR_Display_SetColourDepth(int32_t bitsPerPixel) { return GR_Display_SetMode(0, 0, 0, bitsPerPixel); }

int32_t GR_Display_GetMouseX() {
    int32_t x = 0, y = 0;
    OS_Display_GetCursor(x, y);
    return x;
}

int32_t GR_Display_GetMouseY() {
    int32_t x = 0, y = 0;
    OS_Display_GetCursor(x, y);
    return y;
}

void GR_Display_SetMouse(int32_t x, int32_t y) {
    if (GR_Window_IsActive()) OS_Display_SetCursor(x, y);
}

// Any level other than 2, 4, 8 or 16 turns multisampling off: 3 gives 0. The swap effect changes
// with it because Direct3D 9 allows a multisampled back buffer only with DISCARD.
void GR_Display_SetAA(int32_t level) {
    const bool valid = level == 2 || level == 4 || level == 8 || level == 16;
    g_GRDevice.multisample = valid ? level : 0;
    g_GRDevice.defaultSwapEffect = valid ? GFX_SWAPEFFECT_DISCARD : GFX_SWAPEFFECT_COPY;
}

void GR_Display_SetVSync(bool on) { g_GRDevice.vsync = on; }

int32_t GR_Display_GetVertexBufferMethod() {
    if (g_Options.noVertexBuffers) return 0;
    return g_Options.singleVertexBuffer ? 1 : 2;
}

// Method 0 sets only the first option, 1 only the second and 2 neither, so the getter returns the
// number that was set. The flush happens even for a number that is then ignored.
void GR_Display_SetVertexBufferMethod(int32_t method) {
    GR_Batch_Flush();
    if (method < 0 || method > 2) return;
    g_Options.noVertexBuffers = method == 0;
    g_Options.singleVertexBuffer = method == 1;
}

bool GR_Display_GetAlternateSync() { return g_Options.manualSync; }

void GR_Display_SetAlternateSync(bool on) {
    g_Options.manualSync = on;
    // A countdown of 1 also makes GR_D3D_Present skip its paced wait.
    GR_DeviceResetCountdown = 1;
}

// The low 16 bits of a version hold major and minor, and the high bits, which mark the shader
// type, are masked off. Vertex and pixel shaders 3.0 give 0x301; vertex 2.0 with pixel 1.4 gives
// 0x200.
int32_t GR_Display_ShaderSupport() {
    const uint32_t vertex = g_GRDevice.caps.vertexShaderVersion, pixel = g_GRDevice.caps.pixelShaderVersion;
    const int32_t major = int32_t((vertex >> 8) & 0xFF);
    const bool both2 = (vertex & 0xFFFF) >= 0x200 && (pixel & 0xFFFF) >= 0x200;
    return major << 8 | (both2 ? 1 : 0);
}

void GR_Display_InfoBox(const char* text) { OS_ShowMessageBox(GR_Window_Caption(), text); }

// Pointers to table entries, the master and slave links among them, are invalid after this.
void GR_Display_ResetState() { g_Adapters.clear(); }
