// STAND-IN for layers, paths, time lines and grids; see the header.
#include "room/Room_Services.h"

#include "instance/Instance_Core.h"

void Layer_AddInstance(CRoom*, CInstance*) {}

void Layer_RemoveInstance(CRoom*, CInstance* instance) {
    instance->layer = -1;
    instance->on_layer = false;
}

void Layer_RoomStart(CRoom*) {}
void Layer_RoomEnd(CRoom*) {}
void Layer_InitFunctions() {}

void Path_ClearList() {}
void Path_FreeAll() {}
int32_t Path_Find(const char*) { return -1; }

int32_t CTimeLine::GetTime(int32_t i) const { return i >= 0 && i < GetCount() ? moments[size_t(i)].time : 0; }

uintptr_t CTimeLine::GetEvent(int32_t i) const { return i >= 0 && i < GetCount() ? moments[size_t(i)].entry : 0; }

int32_t CTimeLine::FindFirstAtOrAfter(double t) const {
    int32_t i = 0;
    while (i < GetCount() && double(moments[size_t(i)].time) < t) ++i;
    return i;
}

int32_t CTimeLine::FindLastAtOrBefore(double t) const {
    int32_t i = GetCount() - 1;
    while (i >= 0 && double(moments[size_t(i)].time) > t) --i;
    return i;
}

CTimeLine* TimeLine_Data(int32_t) { return nullptr; }
const char* TimeLine_Name(int32_t) { return "<undefined>"; }
int32_t TimeLine_Find(const char*) { return -1; }
bool TimeLine_PrepareAll() { return true; }
void TimeLine_FreeAll() {}

void MotionGrid_FreeAll() {}

// ---- paths (stand-in: straight paths) ----

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::vector<std::unique_ptr<CPath>> g_paths;

float SegmentLength(const PathPoint& a, const PathPoint& b) {
    return float(std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y)));
}

}  // namespace

float CPath::GetLength() const {
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += SegmentLength(points[i - 1], points[i]);
    if (closed && points.size() > 1) length += SegmentLength(points.back(), points.front());
    return length;
}

void CPath::GetPosition(float t, float& x, float& y, float& speed) const {
    x = y = 0;
    speed = 100;
    if (points.empty()) return;
    std::vector<PathPoint> route = points;
    if (closed && route.size() > 1) route.push_back(route.front());
    float left = std::clamp(t, 0.0f, 1.0f) * GetLength();
    for (size_t i = 1; i < route.size(); ++i) {
        const float length = SegmentLength(route[i - 1], route[i]);
        if (left <= length && length > 0) {
            const float f = left / length;
            const PathPoint &a = route[i - 1], &b = route[i];
            x = a.x + (b.x - a.x) * f;
            y = a.y + (b.y - a.y) * f;
            speed = a.speed + (b.speed - a.speed) * f;
            return;
        }
        left -= length;
    }
    x = route.back().x;
    y = route.back().y;
    speed = route.back().speed;
}

float CPath::GetX(float t) const {
    float x, y, speed;
    GetPosition(t, x, y, speed);
    return x;
}

float CPath::GetY(float t) const {
    float x, y, speed;
    GetPosition(t, x, y, speed);
    return y;
}

bool Path_Exists(int32_t index) { return Path_Data(index) != nullptr; }

CPath* Path_Data(int32_t index) {
    return index >= 0 && size_t(index) < g_paths.size() ? g_paths[size_t(index)].get() : nullptr;
}

int32_t Path_StandInAdd() {
    g_paths.push_back(std::make_unique<CPath>());
    return int32_t(g_paths.size() - 1);
}

void Path_StandInReset() { g_paths.clear(); }

// ---- motion-planning grids (stand-in: none is made) ----

int32_t Grid_Create(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
void Grid_Destroy(int32_t) {}
void Grid_ClearAll(int32_t) {}
void Grid_ClearCell(int32_t, int32_t, int32_t) {}
void Grid_AddCell(int32_t, int32_t, int32_t) {}
int32_t Grid_GetCell(int32_t, int32_t, int32_t) { return -1; }
void Grid_ClearRectangle(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void Grid_AddRectangle(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void Grid_AddInstances(int32_t, CInstance*, bool) {}
bool Grid_FindPath(int32_t, CPath*, int32_t, int32_t, int32_t, int32_t, bool) { return false; }
void Grid_Draw(int32_t) {}
void Grid_ToDsGrid(int32_t, int32_t) {}
