// STAND-IN for the window half and the drawing; see the header.
#include "render/GR_Services.h"

#include <algorithm>
#include <string>

#include "core/Console.h"
#include "os/OS_Display.h"
#include "os/OS_MessageBox.h"
#include "os/OS_Window.h"

bool GR_Window_MouseActive = true;
GR_WindowState g_GRWindow;

namespace {
std::string g_caption;
}  // namespace

bool GR_Window_Create(int32_t width, int32_t height) {
    int32_t x, y, desktopWidth, desktopHeight;
    if (OS_Display_Init() && OS_Display_GetBounds(0, x, y, desktopWidth, desktopHeight)) {
        width = std::min(width, desktopWidth);
        height = std::min(height, desktopHeight);
    }
    g_GRWindow.clientWidth = width;
    g_GRWindow.clientHeight = height;
    g_GRWindow.baseWidth = width;
    g_GRWindow.baseHeight = height;
    if (OS_Window_Create(width, height, 0)) return true;
    out_printf("Failed to create mainwindow\n");
    return false;
}

bool GR_Window_Exists() { return OS_Window_Exists(); }
void GR_Window_Destroy() { OS_Window_Destroy(); }
void GR_Window_ResetState() { g_GRWindow = GR_WindowState{}; }
void GR_Window_SetCursor(int32_t) {}
bool GR_Window_IsActive() { return true; }
float GR_Window_GetMouseRoomX(int32_t) { return 0; }
float GR_Window_GetMouseRoomY(int32_t) { return 0; }

void GR_Batch_Flush() { g_GPUState.Flush(); }
void GR_Draw_InitCirclePrecision() {}
void GR_Text_Reset() {}
void VertexFormat_FreeAll() {}
void VertexFormat_FreeTable() {}
void VertexBuffer_FreeAll() {}
void GR_ResetApplicationSurface() {}
int32_t GR_ApplicationSurfaceId() { return int32_t(0xFEEEDEADu); }
int32_t Shader_FindByName(const char*) { return -1; }

int32_t GR_ShowMessage(const char* text) {
    GR_Display_ExitFullscreen();
    OS_ShowMessageBox(g_caption.c_str(), text);
    return 0;
}

void GR_ResetState() {
    GR_Device_ResetState();
    GR_Window_Destroy();
    GR_Window_ResetState();
    g_GPUState.Reset();
    g_GRProjection = GR_ProjectionRecord{};
    GR_Window_MouseActive = true;
    g_caption.clear();
}

void* GR_Window_Handle() { return OS_Window_Sdl(); }
void GR_Window_SetCaption(const char* text) { g_caption = text ? text : ""; }
const char* GR_Window_Caption() { return g_caption.c_str(); }

void GR_Window_SetFullscreen(bool full) {
    if (full == g_GRDevice.fullscreen) return;
    if (full) {
        g_GRDevice.restoreWidth = g_GRDevice.width;
        g_GRDevice.restoreHeight = g_GRDevice.height;
    }
    g_GRDevice.fullscreen = full;
    GR_DeviceResetCountdown = 1;
}

bool GR_Window_GetFullscreen() { return g_GRDevice.fullscreen; }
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
