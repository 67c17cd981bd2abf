// What the runner uses of layers, and of room drawing, cameras, paths, time lines and
// motion-planning grids (their own headers, included here for the runner).
//
// The layer hooks are built in Layer_Room.cpp; they cost nothing while the image is not in the
// layer format.
#pragma once
#include <cstdint>
#include <vector>

#include "room/Function_Camera.h"
#include "room/Room_Camera.h"
#include "room/Room_Draw.h"
#include "room/Room_MotionGrid.h"
#include "room/Room_Path.h"
#include "room/Room_TimeLine.h"

class CInstance;
class CRoom;
struct CLayerInstanceElement;

// ---- layers ----
// In the layer format, puts an instance that is on no layer onto the layer of its layer id, or
// when it names none onto the first dynamic layer of its depth (truncated), made when missing.
// Null when the instance stays off every layer.
CLayerInstanceElement* Layer_AddInstance(CRoom* room, CInstance* instance);
// Takes the instance off its layer (a dynamic layer left empty goes); its layer id becomes -1.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
// Binds the room's elements (instance elements to their instances), puts every other instance
// on a layer and makes the instance that runs layer scripts.
void Layer_RoomStart(CRoom* room);
// Unbinds every element, so instances leave their layers, and deletes the script instance.
void Layer_RoomEnd(CRoom* room);
// Registers the layer, element, tilemap and tile builtins in their order (start-up).
void Layer_InitFunctions();

// ---- cameras: Room_Camera.h, and their builtins in Function_Camera.h ----

// ---- the window (Room_CameraViews.cpp) ----
// Sizes the window for the current room: the extent of its visible ports when its views are on,
// else the room, within the display.
void Room_UpdateWindowSize();

