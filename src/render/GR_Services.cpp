// STAND-IN for the window, the device and the drawing state; see the header.
#include "render/GR_Services.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Console.h"
#include "os/OS_Clock.h"
#include "os/OS_MessageBox.h"

bool GR_Window_MouseActive = true;
int32_t GR_DeviceResetCountdown = 0;

namespace {

struct FrameRates {
    bool windowExists = false;
    int64_t secondStart = -1;
    int32_t framesThisSecond = 0;
    std::vector<int32_t> perSecond;  // presented frames of each whole second
};
FrameRates g_rates;

}  // namespace

bool GR_Window_Create(int32_t, int32_t) {
    g_rates.windowExists = true;
    return true;
}
bool GR_Window_Exists() { return g_rates.windowExists; }
void GR_Window_Destroy() { g_rates.windowExists = false; }
void GR_Window_ResetState() {}
void GR_Window_SetCursor(int32_t) {}
bool GR_Window_IsActive() { return true; }
float GR_Window_GetMouseRoomX(int32_t) { return 0; }
float GR_Window_GetMouseRoomY(int32_t) { return 0; }

void GR_Display_SetMode(int32_t, int32_t, int32_t, int32_t) {}
bool GR_D3D_Init(int32_t, int32_t, uint32_t) { return true; }
void GR_D3D_Shutdown() {}
void GR_D3D_BeginFrame() {}

void GR_D3D_EndFrame(bool present) {
    if (!present) return;
    const int64_t now = OS_ClockMicros();
    if (g_rates.secondStart < 0) g_rates.secondStart = now;
    if (now - g_rates.secondStart >= 1000000) {
        g_rates.perSecond.push_back(g_rates.framesThisSecond);
        g_rates.framesThisSecond = 0;
        g_rates.secondStart = now;
    }
    ++g_rates.framesThisSecond;
}

void GR_D3D_PrepareReset() {}
void GR_Display_Reset() {}

void GR_Display_PrintFrameRates() {
    const std::vector<int32_t>& rates = g_rates.perSecond;
    int32_t low = 0, high = 0, average = 0;
    if (!rates.empty()) {
        low = *std::min_element(rates.begin(), rates.end());
        high = *std::max_element(rates.begin(), rates.end());
        int64_t sum = 0;
        for (int32_t rate : rates) sum += rate;
        average = int32_t(sum / int64_t(rates.size()));
    }
    dbg_printf("---------------------------------------------------------------\n");
    dbg_printf("minFPS, maxFPS, avgFPS\n");
    dbg_printf("%d, %d, %d\n", low, high, average);
    dbg_printf("---------------------------------------------------------------\n");
}

void GR_Draw_InitCirclePrecision() {}
void GR_State_SetInterpolation(bool) {}
void GR_Text_Reset() {}
void GPUState_Reset() {}
void GR_Texture_FreeAll() {}
void VertexFormat_FreeAll() {}
void VertexFormat_FreeTable() {}
void VertexBuffer_FreeAll() {}
void GR_ResetApplicationSurface() {}
int32_t GR_AntiAliasLevels() { return 0; }
int32_t GR_ApplicationSurfaceId() { return int32_t(0xFEEEDEADu); }
int32_t Shader_FindByName(const char*) { return -1; }

int32_t GR_ShowMessage(const char* text) {
    OS_ShowMessageBox("", text);
    return 0;
}

void GR_ResetState() {
    g_rates = FrameRates{};
    GR_Window_MouseActive = true;
    GR_DeviceResetCountdown = 0;
}

namespace {
std::string g_caption;
}  // namespace

void* GR_Window_Handle() { return nullptr; }
void* GR_Device_Handle() { return nullptr; }
void GR_Window_SetCaption(const char* text) { g_caption = text ? text : ""; }
const char* GR_Window_Caption() { return g_caption.c_str(); }

namespace {
bool g_fullscreen = false;
}  // namespace

void GR_Window_SetFullscreen(bool full) { g_fullscreen = full; }
bool GR_Window_GetFullscreen() { return g_fullscreen; }
void GR_Draw_SetColour(int32_t) {}
void GR_Draw_Line(float, float, float, float) {}
void GR_Draw_Arrow(float, float, float, float, float) {}
void GR_Draw_Rectangle(float, float, float, float, bool) {}
void GR_Draw_RectangleColour(float, float, float, float, int32_t, int32_t, int32_t, int32_t, bool) {}
void GR_Draw_Ellipse(float, float, float, float, bool) {}
void GR_Draw_EllipseColour(float, float, float, float, int32_t, int32_t, bool) {}
void GR_Draw_Healthbar(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, int32_t, bool, bool) {}
void GR_Text_Draw(float, float, const char*, int32_t, int32_t) {}
void GR_Text_DrawTransformed(float, float, const char*, int32_t, int32_t, float, float, float) {}
void GR_Text_SetFont(int32_t) {}
void GR_Text_SetHAlign(int32_t) {}
bool GR_Screen_SavePNG(const char*) { return false; }
