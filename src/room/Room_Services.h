// What the runner uses of layers, and of room drawing, cameras, paths, time lines and
// motion-planning grids (their own headers, included here for the runner).
//
// STAND-IN: the rooms work builds layers in their own modules and replaces this file,
// keeping the names. Until then the game has no layers; the
// operations below do the least the runner relies on, which is nothing except where noted.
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

// ---- layers ----
void Layer_AddInstance(CRoom* room, CInstance* instance);
// The instance's layer id becomes -1 and it is marked off any layer.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_RoomStart(CRoom* room);
void Layer_RoomEnd(CRoom* room);
void Layer_InitFunctions();

// ---- cameras: Room_Camera.h, and their builtins in Function_Camera.h ----

// ---- the window (Room_CameraViews.cpp) ----
// Sizes the window for the current room: the extent of its visible ports when its views are on,
// else the room, within the display.
void Room_UpdateWindowSize();

