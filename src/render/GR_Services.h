// What the runner uses of the window, the graphics device and the drawing state. The device, the
// display modes, the render-state cache, the vertex batch, the textures, the shapes, the textured
// quads, the surfaces and the application surface, the window, the view-to-window mapping and
// text drawing are real (GR_Device.h, GR_Display.h, GR_State.h, GR_FrameTimer.h, GR_Batch.h,
// GR_Texture.h, GR_Primitive.h, GR_Quad.h, GR_Surface.h, GR_AppSurface.h, GR_Window.h,
// GR_ViewMapping.h, GR_Text.h, included here for the runner).
//
// Shaders (GR_Shader.h) and vertex formats and buffers are real too, and so are screen saves
// (GR_ScreenRead.h).
#pragma once
#include <cstdint>

#include "render/GR_AppSurface.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_FrameTimer.h"
#include "render/GR_Primitive.h"
#include "render/GR_Quad.h"
#include "render/GR_Shader.h"
#include "render/GR_State.h"
#include "render/GR_Surface.h"
#include "render/GR_TPage.h"
#include "render/GR_Text.h"
#include "render/GR_Texture.h"
#include "render/GR_VertexBuffer.h"
#include "render/GR_VertexFormat.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

// ---- drawing ----
// Shut-down: the formats' table, the vertex buffers, then the table's memory.
void VertexFormat_FreeAll();
void VertexFormat_FreeTable();
void VertexBuffer_FreeAll();

// Every record of this module back to its start (the tests' reset).
void GR_ResetState();

// ---- what the drag-and-drop actions write ----
// The whole back buffer as a PNG (alpha as read) under a script-level name in the save area;
// false when nothing was written (GR_ScreenRead.cpp).
bool GR_Screen_SavePNG(const char* name);
