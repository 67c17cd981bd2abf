// The application surface: the surface each frame's room is drawn into before it is copied onto
// the window. It is made on the first frame that wants it, at the size the game header gave the
// window, made again after a display reset freed it, and resized between frames when asked; while
// it is switched off the room is drawn straight into the back buffer and its size follows the
// window's. Main thread only.
#pragma once
#include <cstdint>

// The id while no application surface exists (negative, so no surface has it).
inline constexpr int32_t GR_NO_APPLICATION_SURFACE = int32_t(0xFEEEDEADu);

struct GR_AppSurfaceState {
    int32_t id = GR_NO_APPLICATION_SURFACE;
    int32_t width = -1, height = -1;
    bool enabled = true;      // application_surface_enable
    bool drawEnabled = true;  // copied to the window at the end of the frame
    bool inUse = true;        // enabled as of the start of this frame
    int32_t restoreWidth = -1, restoreHeight = -1;  // the size it gets back when enabled again
    bool resizePending = false;
    int32_t pendingWidth = -1, pendingHeight = -1;
};
const GR_AppSurfaceState& GR_AppSurface();

int32_t GR_ApplicationSurfaceId();
// Every record back to "no surface yet" (start-up, game end).
void GR_ResetApplicationSurface();
// The size the header scan gives it: the window size of the game header.
void GR_AppSurface_SetSize(int32_t width, int32_t height);
// Switching it off keeps its current size for when it is switched on again.
void GR_AppSurface_Enable(bool on);
void GR_AppSurface_DrawEnable(bool on);
// surface_resize of the application surface: applied when the next frame prepares it.
void GR_AppSurface_RequestResize(int32_t width, int32_t height);

// The start of each frame's drawing, for a window back buffer of width x height: the surface made
// or resized as asked while in use, freed while switched off. The window's base size follows a
// surface that is made. Tells the view-to-window mapping what it shows.
void GR_AppSurface_Prepare(int32_t windowWidth, int32_t windowHeight);
// Copies the surface onto the window rectangle, centred at its own aspect ratio when `keepAspect`;
// `resetStates` draws with culling, depth, lighting, fog, blending, alpha test and stencil off and
// sends the cached state again afterwards, or, where the copy lands at the surface's own size on
// a plain view of the window, copies the pixels without drawing.
void DrawRoom_AppSurfaceToScreen(int32_t id, float x, float y, float width, float height, bool keepAspect,
                                 bool resetStates);

// ---- for the surface module ----
// A surface of this id was given a texture of this size (or 1 x 1 while it has none).
void GR_AppSurface_RecordSize(int32_t id, int32_t width, int32_t height);
// Every surface was freed.
void GR_AppSurface_Forget();
