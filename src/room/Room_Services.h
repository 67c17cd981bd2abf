// What the runner uses of layers, cameras, paths, time lines and motion-planning grids, and room
// drawing (Room_Draw.h, included here for the runner, as are the cameras' headers).
//
// STAND-IN: the rooms work builds each of these in its own modules and replaces this file,
// keeping the names. Until then the game has no layers, paths or time lines; the
// operations below do the least the runner relies on, which is nothing except where noted.
#pragma once
#include <cstdint>
#include <vector>

#include "room/Function_Camera.h"
#include "room/Room_Camera.h"
#include "room/Room_Draw.h"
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

// ---- cameras: Room_Camera.h, and their builtins in Function_Camera.h ----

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

// ---- motion planning ----
void MotionGrid_FreeAll();

// ---- the window (Room_CameraViews.cpp) ----
// Sizes the window for the current room: the extent of its visible ports when its views are on,
// else the room, within the display.
void Room_UpdateWindowSize();

// ---- motion-planning grids ----
// STAND-IN: no grid is ever made (Grid_Create answers -1), so every index is outside the table:
// the operations do nothing, Grid_GetCell answers -1 and Grid_FindPath false. The rooms work
// brings the grids, keeping these names.
int32_t Grid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
void Grid_Destroy(int32_t index);
void Grid_ClearAll(int32_t index);
void Grid_ClearCell(int32_t index, int32_t h, int32_t v);
void Grid_AddCell(int32_t index, int32_t h, int32_t v);
int32_t Grid_GetCell(int32_t index, int32_t h, int32_t v);
void Grid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Grid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The instance's box blocks the cells it covers (its mask, when `precise`).
void Grid_AddInstances(int32_t index, CInstance* instance, bool precise);
bool Grid_FindPath(int32_t index, CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                   bool allowDiagonal);
void Grid_Draw(int32_t index);
void Grid_ToDsGrid(int32_t index, int32_t dsGrid);
