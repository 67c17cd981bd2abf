// What the runner uses of the window, the graphics device and the drawing state.
//
// STAND-IN: the rendering work brings the window and the device. Until then frames run headless:
// "creating" the window and the device always succeeds and draws nothing, the frame rates of the
// presented frames are counted (so shut-down can print them), the mouse sits at (0, 0) over an
// active window, and message boxes go to the OS layer's box (stderr without a display). The
// rendering work replaces this file and keeps these names.
#pragma once
#include <cstdint>

// ---- window ----
bool GR_Window_Create(int32_t width, int32_t height);
bool GR_Window_Exists();
void GR_Window_Destroy();
void GR_Window_ResetState();
// The system cursor: 0 the default arrow, -1 none.
void GR_Window_SetCursor(int32_t cursor);
// Whether the main window is the active one.
bool GR_Window_IsActive();
extern bool GR_Window_MouseActive;
float GR_Window_GetMouseRoomX(int32_t device);
float GR_Window_GetMouseRoomY(int32_t device);

// ---- device ----
void GR_Display_SetMode(int32_t width, int32_t height, int32_t frequency, int32_t depth);
bool GR_D3D_Init(int32_t width, int32_t height, uint32_t infoFlags);
void GR_D3D_Shutdown();
void GR_D3D_BeginFrame();
void GR_D3D_EndFrame(bool present);
void GR_D3D_PrepareReset();
void GR_Display_Reset();
// Counted down by the frame loop after a lost device: above 1 prepare, at 1 reset.
extern int32_t GR_DeviceResetCountdown;
// The dashed lines, "minFPS, maxFPS, avgFPS" and the three rates of the whole seconds presented.
void GR_Display_PrintFrameRates();

// ---- drawing state ----
void GR_Draw_InitCirclePrecision();
void GR_State_SetInterpolation(bool on);
void GR_Text_Reset();
void GPUState_Reset();
void GR_Texture_FreeAll();
void VertexFormat_FreeAll();
void VertexFormat_FreeTable();
void VertexBuffer_FreeAll();
// The application surface's records back to "no surface yet".
void GR_ResetApplicationSurface();

// The multisample counts the device accepted, as a sum of 2, 4, 8 and 16 (display_aa). (Stand-in:
// none.)
int32_t GR_AntiAliasLevels();
// The application surface's id; the marker 0xFEEEDEAD while none exists. (Stand-in: none exists.)
int32_t GR_ApplicationSurfaceId();
// The shader of exactly that name; -1 when none. (Stand-in: there are no shaders.)
int32_t Shader_FindByName(const char* name);

// A synchronous message box with the game's caption.
int32_t GR_ShowMessage(const char* text);

// Every record of this module back to its start (the tests' reset).
void GR_ResetState();

// ---- handles and caption handed to scripts ----
// The window's and the device's handles as scripts receive them; null while there is none (the
// stand-in has neither).
void* GR_Window_Handle();
void* GR_Device_Handle();
// The main window's caption, UTF-8. The stand-in keeps it for the window that comes later.
void GR_Window_SetCaption(const char* text);
const char* GR_Window_Caption();
