// STAND-IN for layers, cameras, paths, time lines, grids and room drawing; see the header.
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

void Camera_InitFunctions() {}
void CCameraManager_CreateScriptInstance() {}
void CCameraManager_FreeScriptInstance() {}
bool Camera_GetInvViewProjMat(int32_t, float*) { return false; }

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

void Room_UpdateWindowSize() {}
