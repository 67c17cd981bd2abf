// Where each view of the last drawn frame lies in the window, and mapping points between window
// pixels and room coordinates through it: the letterbox of the application surface, the views'
// scale and rotation, or their cameras in the newer data format. Room drawing fills the slots each
// frame; the mouse builtins and variables map through them. Main thread only.
#pragma once
#include <cstdint>

inline constexpr int32_t GR_VIEW_MAPPING_SLOTS = 32;

struct GR_ViewMappingSlot {
    bool active = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;  // room units
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;  // application-surface pixels
    float angle = 0;                                            // degrees
    int32_t surface = -1;                                       // the surface the view draws to, -1 none
    int32_t camera = -1;
};

// What room drawing says of the application surface each frame. While it is off (or has no size
// yet) the views are taken to draw straight into the back buffer.
struct GR_AppSurfaceLayout {
    bool enabled = false;
    int32_t width = 0, height = 0;
    float portScaleX = 1, portScaleY = 1;
};
extern GR_AppSurfaceLayout g_GRAppSurfaceLayout;

// What the mapping needs of the room, which sits above this layer; the runner installs it.
struct GR_MappingRoom {
    // False without a current room.
    bool (*room)(int32_t& width, int32_t& height) = nullptr;
    bool (*viewVisible)(int32_t view) = nullptr;
    // A camera's view-projection matrix, and its inverse, row-vector order; false without the camera.
    bool (*viewProjection)(int32_t camera, float matrix[16]) = nullptr;
    bool (*inverseViewProjection)(int32_t camera, float matrix[16]) = nullptr;
};
void GR_Window_InstallMappingRoom(const GR_MappingRoom& room);

// Slots 32 and above are ignored.
void GR_Window_SetViewMapping(int32_t slot, float portX, float portY, float portWidth, float portHeight, float viewX,
                              float viewY, float viewWidth, float viewHeight, float angle, int32_t surface,
                              int32_t camera);
void GR_Window_ClearViewMapping(int32_t slot);
// Every slot cleared, and the remembered answers (start-up, tests).
void GR_Window_ResetViewMappings();
const GR_ViewMappingSlot* GR_Window_ViewMapping(int32_t slot);

// The part of the back buffer that shows the application surface.
struct GR_DisplayRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
GR_DisplayRect GR_Window_GetDisplayRect();

// A point relative to the display rectangle mapped into the room through a slot; false, leaving
// the outputs as they were, for an inactive slot, one above 31, one without a port, or while the
// window has no size.
bool GR_Window_MapThroughView(int32_t slot, int32_t x, int32_t y, int32_t& roomX, int32_t& roomY);
// A window point in the room, through the view under it.
void GR_Window_MapMouseToRoom(int32_t x, int32_t y, int32_t& roomX, int32_t& roomY);
// Pointer device 0..9 in the room ((0, 0) beyond 9). While the window has no size (minimised) the
// previous answer stays.
void GR_Window_GetMouseRoom(int32_t device, int32_t& roomX, int32_t& roomY);
float GR_Window_GetMouseRoomX(int32_t device);
float GR_Window_GetMouseRoomY(int32_t device);
// Device 0 through one view, inside its port or not; an inactive view answers the display
// rectangle's left (and top) offset.
int32_t GR_Window_ViewMouseX(int32_t view);
int32_t GR_Window_ViewMouseY(int32_t view);
// A room point as a window pixel through a slot.
void GR_Window_RoomToWindow(int32_t slot, float x, float y, int32_t& windowX, int32_t& windowY);
