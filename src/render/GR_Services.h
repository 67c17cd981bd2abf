// What the runner uses of the window, the graphics device and the drawing state. The device, the
// display modes, the render-state cache, the vertex batch, the textures, the window and the
// view-to-window mapping are real (GR_Device.h, GR_Display.h, GR_State.h, GR_FrameTimer.h,
// GR_Batch.h, GR_Texture.h, GR_Window.h, GR_ViewMapping.h, included here for the runner).
//
// STAND-IN for the rest: nothing is drawn. The batch, texture, text and drawing work replaces
// these and keeps their names.
#pragma once
#include <cstdint>

#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_FrameTimer.h"
#include "render/GR_State.h"
#include "render/GR_Texture.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

// ---- drawing ----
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

// Every record of this module back to its start (the tests' reset).
void GR_ResetState();

// ---- what the drag-and-drop actions draw and switch ----
// STAND-IN: nothing is drawn and no file is written until the rendering work lands.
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
