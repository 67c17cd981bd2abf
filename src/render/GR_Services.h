// What the runner uses of the window, the graphics device and the drawing state. The device, the
// display modes, the render-state cache, the vertex batch, the textures, the shapes, the textured
// quads, the surfaces and the application surface, the window and the view-to-window mapping are
// real (GR_Device.h, GR_Display.h, GR_State.h, GR_FrameTimer.h, GR_Batch.h, GR_Texture.h,
// GR_Primitive.h, GR_Quad.h, GR_Surface.h, GR_AppSurface.h, GR_Window.h, GR_ViewMapping.h,
// included here for the runner).
//
// STAND-IN for the rest: no text is drawn, no vertex format or shader exists and no screen is
// saved. The text, shader and screen work replaces these and keeps their names.
#pragma once
#include <cstdint>

#include "render/GR_AppSurface.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_FrameTimer.h"
#include "render/GR_Primitive.h"
#include "render/GR_Quad.h"
#include "render/GR_State.h"
#include "render/GR_Surface.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

// ---- drawing ----
void GR_Text_Reset();
void VertexFormat_FreeAll();
void VertexFormat_FreeTable();
void VertexBuffer_FreeAll();
// The shader of exactly that name; -1 when none. (Stand-in: there are no shaders.)
int32_t Shader_FindByName(const char* name);

// Every record of this module back to its start (the tests' reset).
void GR_ResetState();

// ---- what the drag-and-drop actions write and switch ----
// STAND-IN: no text is drawn and no file is written until the text and screen work lands.
// -1 for separation and width means the defaults.
void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                             float yscale, float angle);
void GR_Text_SetFont(int32_t font);
void GR_Text_SetHAlign(int32_t align);  // 0 left, 1 centre, 2 right
// The back buffer as a PNG at a real path; false when nothing was written.
bool GR_Screen_SavePNG(const char* path);
