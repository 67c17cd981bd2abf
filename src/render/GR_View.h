// The three device matrices (view, projection, world) with their combinations, the viewport, the
// 2D view of a room rectangle, and the view rectangle and visible area that sprite drawing culls
// against. Main thread only.
//
// The projection's half-pixel correction is applied on the way to the device only: the matrices
// kept here, and handed back by GR_D3D_GetMatrix, are the ones callers set, so a get and set round
// trip (matrix_get then matrix_set, a saved and restored camera) leaves the picture where it was.
#pragma once
#include <cstdint>

#include "render/GR_Matrix.h"

inline constexpr int32_t GR_MATRIX_VIEW = 0, GR_MATRIX_PROJECTION = 1, GR_MATRIX_WORLD = 2;

struct GR_IntRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct GR_ViewState {
    GR_Matrix matrices[3];        // as set: view, projection, world
    GR_Matrix deviceProjection;   // the projection as the device has it, with the correction
    GR_Matrix worldView;          // world x view
    GR_Matrix worldViewProjection;  // world x view x the device's projection
    bool halfPixel = true;        // off only inside a manual clear
    float primitiveOffsetX = 1.0f, primitiveOffsetY = 1.0f;
    int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;  // as last set
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0, viewAngle = 0;   // as last set
    GR_IntRect viewRect;     // the room area the view shows
    GR_IntRect visibleArea;  // the view rectangle in the space of the world matrix
    bool visibleStale = true;
};
extern GR_ViewState g_GRView;

// Index 0..2; other indices do nothing.
void GR_D3D_GetMatrix(int32_t index, GR_Matrix& out);
// Nothing without a device. Flushes the batch, keeps the matrix and sends it to the device.
void GR_D3D_SetMatrix(int32_t index, const GR_Matrix& matrix);

// Nothing without a device; flushes the batch first.
void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// The back-buffer size the device draws at.
void GR_GetBackbufferSize(int32_t& width, int32_t& height);
// A new size in use (clamped to the desktop): the viewport and view cover it.
void GR_View_SetFullWindow(int32_t width, int32_t height);
// The 2D view of a room rectangle, rotated by `angle` degrees: orthographic with y growing
// downwards, or, in 3D mode with the perspective flag, a perspective whose plane z = 0 shows
// exactly the rectangle.
void GR_View_Set(float x, float y, float width, float height, float angle);
// The current view's rectangle and angle, with the visible area computed from them; the matrices
// are left as they are.
void GR_View_SetRectangle(float x, float y, float width, float height, float angle);
void GR_View_ComputeVisibleArea(float x, float y, float width, float height, float angle);
void GR_View_MarkDirty();
void GR_View_UpdateVisibleArea();

// Every record back to its start (device start, tests).
void GR_View_ResetState();
