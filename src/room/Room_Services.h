// What the runner uses of layers and cameras, and of room drawing, paths, time lines and
// motion-planning grids (their own headers, included here for the runner).
//
// STAND-IN: the rooms work builds each of these in its own modules and replaces this file,
// keeping the names. Until then the game has no layers or cameras; the
// operations below do the least the runner relies on, which is nothing except where noted.
#pragma once
#include <cstdint>
#include <vector>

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

// ---- cameras ----
void Camera_InitFunctions();
void CCameraManager_CreateScriptInstance();
void CCameraManager_FreeScriptInstance();
// The inverse view-projection matrix (row-major) of a camera; false when the camera does not
// exist (no camera exists yet).
bool Camera_GetInvViewProjMat(int32_t camera, float matrix[16]);

// ---- the window ----
void Room_UpdateWindowSize();

