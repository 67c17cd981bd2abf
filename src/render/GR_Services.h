// What the runner uses of the window, the graphics device and the drawing state. The device, the
// display modes, the render-state cache and the textures are real (GR_Device.h, GR_Display.h,
// GR_State.h, GR_FrameTimer.h, GR_Texture.h, included here for the runner).
//
// STAND-IN for the rest: the window is created hidden and shown at the first present, but it
// delivers no messages yet; the mouse sits at (0, 0) over an active window; nothing is drawn;
// message boxes go to the OS layer's box (stderr without a display). The window, batch, texture,
// text and drawing work replaces these and keeps their names.
#pragma once
#include <cstdint>

#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_FrameTimer.h"
#include "render/GR_State.h"
#include "render/GR_Texture.h"

// ---- window ----
// The records of the window that the device works with.
struct GR_WindowState {
    int32_t clientWidth = 0, clientHeight = 0;  // the client size known to the device
    int32_t baseWidth = 0, baseHeight = 0;      // the game header's window size
    bool changed = false;  // moved or sized by the user or a script since the last device reset
    bool shown = false;
};
extern GR_WindowState g_GRWindow;

// Creates the game window, hidden, its client size clamped to the desktop; logs "Failed to create
// mainwindow" when it cannot (the device creation that follows then fails).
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

// ---- drawing ----
// STAND-IN until the vertex batch: nothing is pending, so a flush only sends the pending state.
void GR_Batch_Flush();
void GR_Draw_InitCirclePrecision();
void GR_Text_Reset();
void VertexFormat_FreeAll();
void VertexFormat_FreeTable();
void VertexBuffer_FreeAll();
// The application surface's records back to "no surface yet".
void GR_ResetApplicationSurface();

// The application surface's id; the marker 0xFEEEDEAD while none exists. (Stand-in: none exists.)
int32_t GR_ApplicationSurfaceId();
// The shader of exactly that name; -1 when none. (Stand-in: there are no shaders.)
int32_t Shader_FindByName(const char* name);

// A synchronous message box with the game's caption.
int32_t GR_ShowMessage(const char* text);

// Every record of this module back to its start (the tests' reset).
void GR_ResetState();

// ---- handles and caption handed to scripts ----
// The window's handle as scripts receive it; null while there is none.
void* GR_Window_Handle();
// The main window's caption, UTF-8. The stand-in keeps it for the window that comes later.
void GR_Window_SetCaption(const char* text);
const char* GR_Window_Caption();

// ---- what the drag-and-drop actions draw and switch ----
// STAND-IN: nothing is drawn and no file is written until the rendering work lands. A change of
// full screen is applied by the device reset of the next frame.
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
