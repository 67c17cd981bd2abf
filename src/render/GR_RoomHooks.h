// What the rendering core asks of room drawing and the cameras, which sit above it. Room drawing
// installs the hooks at start-up; a hook left null answers as a game without layers, cameras or
// a GUI pass would: views are set through GR_View_Set.
#pragma once

struct GR_RoomHooks {
    // Sets the view of the default camera (the layer format's way of setting a view rectangle).
    void (*applyViewRect)(float x, float y, float width, float height, float angle) = nullptr;
    // True while a camera whose projection is not orthographic is being drawn.
    bool (*perspectiveCameraDrawing)() = nullptr;
    // True while the GUI pass runs.
    bool (*inGUIPass)() = nullptr;
    // Sets the GUI pass's viewport and projection again.
    void (*restoreGUIProjection)() = nullptr;
};
void GR_InstallRoomHooks(const GR_RoomHooks& hooks);
const GR_RoomHooks& GR_GetRoomHooks();

// A view rectangle applied through the camera layer in the layer format, else through GR_View_Set.
void GR_ApplyViewRect(float x, float y, float width, float height, float angle);
