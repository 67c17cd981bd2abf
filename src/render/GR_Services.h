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

// ---- what the drag-and-drop actions draw and switch ----
// STAND-IN: nothing is drawn and no file is written until the rendering work lands; the full-screen
// state is kept so that toggling it behaves.
void GR_Window_SetFullscreen(bool full);
bool GR_Window_GetFullscreen();
// Colours are 0xBBGGRR.
void GR_Draw_SetColour(int32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float tipSize);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
// Corner colours top-left, top-right, bottom-right, bottom-left.
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t centre, int32_t edge, bool outline);
// Direction 0 fills from the left, 1 the right, 2 the top, 3 the bottom.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t back, int32_t colour0,
                       int32_t colour50, int32_t colour100, int32_t direction, bool showBack, bool showBorder);
// -1 for separation and width means the defaults.
void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                             float yscale, float angle);
void GR_Text_SetFont(int32_t font);
void GR_Text_SetHAlign(int32_t align);  // 0 left, 1 centre, 2 right
// The back buffer as a PNG at a real path; false when nothing was written.
bool GR_Screen_SavePNG(const char* path);
