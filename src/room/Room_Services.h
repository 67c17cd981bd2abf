// What the runner uses of layers, cameras, paths, time lines and motion-planning grids, and room
// drawing (Room_Draw.h, included here for the runner).
//
// STAND-IN: the rooms work builds each of these in its own modules and replaces this file,
// keeping the names. Until then the game has no layers, cameras, paths or time lines; the
// operations below do the least the runner relies on, which is nothing except where noted.
#pragma once
#include <cstdint>
#include <vector>

#include "room/Room_Draw.h"
#include "room/Room_MotionGrid.h"
#include "room/Room_Path.h"

class CEvent;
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

// ---- time lines ----
// One moment: its time and its entry, a CEvent or (odd value) 2 x script index + 1.
struct TimeLineMoment {
    int32_t time;
    uintptr_t entry;
};
class CTimeLine {
public:
    int32_t GetCount() const { return int32_t(moments.size()); }
    int32_t GetTime(int32_t i) const;       // 0 out of range
    uintptr_t GetEvent(int32_t i) const;    // 0 out of range
    // The first index whose time is >= t (the count when none).
    int32_t FindFirstAtOrAfter(double t) const;
    // The last index whose time is <= t (-1 when none).
    int32_t FindLastAtOrBefore(double t) const;

    std::vector<TimeLineMoment> moments;  // ascending time
};
CTimeLine* TimeLine_Data(int32_t index);  // null: no time lines yet
const char* TimeLine_Name(int32_t index);
int32_t TimeLine_Find(const char* name);  // -1: no time lines yet
bool TimeLine_PrepareAll();
void TimeLine_FreeAll();

// ---- the window ----
void Room_UpdateWindowSize();

